// The "Fair deal" check on the client: a real match at a real tolvan-server
// checks out, and a reveal that does not fit what was dealt is reported.
#include "app_test_support.h"
#include "core/texts.h"
#include "fairness/fair_deal.h"
#include "game/tolvan.h"
#include "net/network_driver.h"
#include "online_support.h"
#include "screens/fair_deal_panel.h"
#include "screens/multiplayer_page.h"

namespace tolvan::testing {
namespace {

// Checks the client's verdict on a server's deals from both sides. One test plays a match at a
// real server, keeps the reveal that arrives and then feeds altered copies of the seed, salt and
// seen rounds to dealsMatch. The other scripts a plain peer whose reveal fits its commitment but
// whose dealt hand does not. In both, the commitment must reach the page before the cards, and the
// verdict settles only after the reveal.
class OnlineFairDeal : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    playShortOnlineMatches();
  }
  static std::unique_ptr<MultiplayerPage> open(const QString& url) { return openOnlinePage(url); }
};

TEST_F(OnlineFairDeal, ARealMatchIsVerifiedAndEveryTamperedRevealIsAMismatch) {
  ServerProcess server;
  auto page = open(server.url());
  std::optional<SeedRevealMsg> reveal;
  QObject::connect(&page->client(), &GameClient::messageArrived, [&](const ServerMessage& m) {
    if (const auto* r = std::get_if<SeedRevealMsg>(&m)) reveal = *r;
  });
  page->createRoom();
  ASSERT_TRUE(waitFor([&] { return page->inRoom(); }));
  page->deal();
  ASSERT_TRUE(waitFor([&] { return page->game() != nullptr; }));
  EXPECT_EQ(page->fairDeal().commitment().size(), 64u);
  EXPECT_EQ(FairDealPanel({page->fairDeal().commitment(), page->fairDeal().verdict()}).verdictText(), "");
  // Ends when the reveal arrives, even between questions; the step limit turns an endless match
  // into a failure.
  for (int steps = 0; !reveal; ++steps) {
    ASSERT_LT(steps, 5000);
    const Question q = nextQuestion(*page);
    if (q == Question::gameOver) {
      // The game-over question can show before the reveal has been read, so wait for it here.
      ASSERT_TRUE(waitFor([&] { return reveal.has_value(); }));
      break;
    }
    ASSERT_NE(q, Question::none) << "the match stalled";
    answer(*page, q);
  }
  const FairDealLog& log = page->fairDeal();
  EXPECT_EQ(log.verdict(), FairDealVerdict::verified);
  // Ties the verdict to the whole match: a log that missed rounds could still verify the ones it
  // saw.
  EXPECT_EQ(log.roundsSeen(), static_cast<int>(page->driver()->history().size()));
  EXPECT_EQ(FairDealPanel({log.commitment(), log.verdict()}).verdictText(), "verified");

  // The same match against reveals and deals that do not fit.
  const int me = page->mySeat();
  const std::string& commitment = log.commitment();
  std::string otherSalt = reveal->salt;
  // Always changes the character and keeps the length: '0' becomes '1', anything else becomes '0'.
  otherSalt[5] = otherSalt[5] == '0' ? '1' : '0';
  auto swappedHand = log.rounds();
  // x & (~x + 1) isolates the lowest set bit and the XOR clears it: 1100 gives 0100, leaving 1000.
  // The hand is one card short of the one dealt.
  swappedHand.begin()->second.hand ^= swappedHand.begin()->second.hand & (~swappedHand.begin()->second.hand + 1);
  auto foreignPlay = log.rounds();
  const Deal first = *fairDeal(reveal->salt, foreignPlay.begin()->first);
  const int other = (me + 1) % 3;
  // Credits the next seat (2 wraps to 0) with cards that the same secret dealt to this one.
  foreignPlay.begin()->second.plays[other] |= cardMask(first.hands[me]) & ~cardMask(first.hands[other]);
  struct Case {
    const char* what;
    std::string commitment;
    std::int64_t seed;
    std::string salt;
    std::map<int, SeenRound> rounds;
    bool ok;
  };
  // The "xyz" row seals its own salt, so commitment, seed and salt agree there and the refusal
  // must come from the salt itself.
  const Case cases[] = {
      {"the real reveal", commitment, reveal->seed, reveal->salt, log.rounds(), true},
      {"another secret", commitment, reveal->seed, otherSalt, log.rounds(), false},
      {"another seed", commitment, reveal->seed + 1, reveal->salt, log.rounds(), false},
      {"a salt that is no secret", seedCommitment(reveal->seed, "xyz"), reveal->seed, "xyz", log.rounds(), false},
      {"an honest seal over another hand", commitment, reveal->seed, reveal->salt, swappedHand, false},
      {"a card from another seat's hand", commitment, reveal->seed, reveal->salt, foreignPlay, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dealsMatch(c.commitment, c.seed, c.salt, me, c.rounds), c.ok) << c.what;
  }
}

// A dishonest server seals one secret and deals from another: the page says so.
TEST_F(OnlineFairDeal, ATamperedRevealShowsMismatchInThePanel) {
  FramePeer peer;
  auto page = open(peer.url());
  page->createRoom();
  ASSERT_TRUE(waitFor([&] { return peer.frames().size() == 1; }));
  const std::string salt(64, '7');
  const std::int64_t seed = computerSeedOf(salt);
  peer.say(RoomStateMsg{"QWE234", {{0, "Player", false, true}}, 0, 0, false});
  peer.say(GameStartedMsg{GameRules{}, seedCommitment(seed, salt)});
  ASSERT_TRUE(waitFor([&] { return page->game() && page->game()->loaded(); }));
  const Deal honest = *fairDeal(salt, 0);
  const Deal dealt = *fairDeal(std::string(64, '8'), 0);
  // If both secrets gave seat 0 the same cards, the deal below would be honest and prove nothing.
  ASSERT_NE(cardMask(honest.hands[0]), cardMask(dealt.hands[0]));
  peer.say(GameEventMsg{DealEvent{dealt.hands[0], 0}});
  // Seed and salt are those sealed at the start, so only the dealt hand can cause the mismatch.
  peer.say(SeedRevealMsg{seed, salt});
  // Waits for any verdict, so a wrong "verified" fails the comparison below instead of timing out.
  ASSERT_TRUE(waitFor([&] { return page->fairDeal().verdict() != FairDealVerdict::pending; }));
  EXPECT_EQ(page->fairDeal().verdict(), FairDealVerdict::mismatch);
  EXPECT_EQ(FairDealPanel({page->fairDeal().commitment(), page->fairDeal().verdict()}).verdictText(), "mismatch");
}

}  // namespace
}  // namespace tolvan::testing
