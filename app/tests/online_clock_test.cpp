// The server's word at the table, end to end: real app windows offscreen
// against a real tolvan-server with a short turn clock. A person who never
// answers while another plays on sees the server's match trick for trick, a
// click after the computer answered plays nothing, and a player whose node
// dies comes back to the table through the server the app is told to use.
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <map>
#include <set>

#include "app_test_support.h"
#include "net/network_driver.h"
#include "online_support.h"
#include "screens/multiplayer_page.h"
#include "screens/multiplayer_widgets.h"

namespace tolvan::testing {
namespace {

CardList cardsAt(const Tolvan& game, int place) {
  CardList out;
  for (const CardComponent* c : game.table()->cards()) {
    if (c->seat == place) out.push_back(c->card);
  }
  return out;
}

CardList sorted(CardList cards) {
  std::sort(cards.begin(), cards.end(), [](Card a, Card b) { return a.number() < b.number(); });
  return cards;
}

void removeCard(CardList& cards, Card card) {
  if (auto at = std::find(cards.begin(), cards.end(), card); at != cards.end()) cards.erase(at);
}

QString noticeText(QWidget& page) {
  const auto notices = page.window()->findChildren<QLabel*>("Notice", Qt::FindDirectChildrenOnly);
  return notices.isEmpty() ? QString() : notices.last()->text();
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

// What the server told one window, in server seats: every card played and
// the hand it holds now.
class ServerRecord : public QObject {
 public:
  explicit ServerRecord(MultiplayerPage& page) : _page(page) {
    QObject::connect(&page.client(), &GameClient::messageArrived, this, [this](const ServerMessage& m) { _note(m); });
  }
  const std::vector<PlayedCard>& played() const { return _played; }
  const CardList& hand() const { return _hand; }
  int rounds() const { return _rounds; }

 private:
  void _note(const ServerMessage& message) {
    const auto* event = std::get_if<GameEventMsg>(&message);
    if (!event) return;
    const int me = _page.mySeat();
    if (const auto* deal = std::get_if<DealEvent>(&event->event)) {
      _hand = deal->hand;
      _widow.clear();
    } else if (const auto* owner = std::get_if<WidowOwnerEvent>(&event->event)) {
      if (owner->seat == me && owner->widow) _widow = *owner->widow;
    } else if (const auto* decision = std::get_if<WidowDecisionEvent>(&event->event)) {
      if (decision->seat == me && decision->taken) {
        for (Card card : _widow) _hand.push_back(card);
      }
    } else if (const auto* discard = std::get_if<DiscardEvent>(&event->event)) {
      if (discard->seat == me && discard->cards) {
        for (Card card : *discard->cards) removeCard(_hand, card);
      }
    } else if (const auto* played = std::get_if<CardPlayedEvent>(&event->event)) {
      _played.push_back({played->seat, played->card});
      if (played->seat == me) removeCard(_hand, played->card);
    } else if (std::holds_alternative<RoundScoredEvent>(event->event)) {
      ++_rounds;
    }
  }

  MultiplayerPage& _page;
  std::vector<PlayedCard> _played;
  CardList _hand;
  CardList _widow;
  int _rounds = 0;
};

// The cards a window has shown, in server seats.
std::vector<PlayedCard> shownInServerSeats(MultiplayerPage& page) {
  std::vector<PlayedCard> out;
  for (PlayedCard p : page.driver()->played()) out.push_back({(p.seat + page.mySeat()) % 3, p.card});
  return out;
}

class OnlineClock : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    playShortOnlineMatches();
  }

  // Ann opens a table, Bo joins it, Ann deals.
  void seatTwo(const QString& annUrl, const QString& boUrl) {
    ASSERT_TRUE(seatAnnAndBo(ann, bo, annUrl, boUrl));
    annRecord = std::make_unique<ServerRecord>(*ann);
    boRecord = std::make_unique<ServerRecord>(*bo);
    ann->deal();
    ASSERT_TRUE(waitFor([&] { return ann->game() && bo->game() && ann->game()->loaded() && bo->game()->loaded(); }));
  }

  // What must hold in a window at every moment: no seat has two cards in the
  // trick, and once the window has shown all it was told, the person's hand
  // is the one the server says they hold.
  static void checkWindow(MultiplayerPage& page, const ServerRecord& record) {
    const Tolvan& game = *page.game();
    std::vector<int> seats;
    for (const CardComponent* c : game.table()->cards()) {
      if (c->seat == place::kTrick && c->playedBy >= 0) seats.push_back(c->playedBy);
    }
    std::sort(seats.begin(), seats.end());
    ASSERT_EQ(std::adjacent_find(seats.begin(), seats.end()), seats.end()) << "one seat shows two cards in a trick";
    if (!page.driver()->idle() || game.result() || page.driver()->catchingUp()) return;
    if (!game.discardPicks().empty()) return;  // the person is choosing the put-back
    // Cards the person sent ahead of the server's echo are on the felt.
    CardList expected = record.hand();
    if (const auto own = game.observer()->ownCardShown()) removeCard(expected, *own);
    for (Card picked : cardsAt(game, place::kPicked)) removeCard(expected, picked);
    ASSERT_EQ(sorted(cardsAt(game, 0)), sorted(expected)) << "the hand on the table is not the server's";
  }

  // Bo answers what he is asked; Ann never does. Every window is checked
  // between steps until both show the end of the match.
  void playOnWithoutAnn() {
    for (int steps = 0; !(ann->game()->result() && bo->game()->result()); ++steps) {
      ASSERT_LT(steps, 200000) << "the match did not end";
      QCoreApplication::processEvents();
      ASSERT_NE(currentQuestion(*ann), Question::acknowledge) << "an online notice waits for a tap";
      if (const QString notice = noticeText(*ann); notice.startsWith("Time ran out — the computer ")) {
        annTimeNotices.insert(notice);
      }
      checkWindow(*ann, *annRecord);
      checkWindow(*bo, *boRecord);
      if (HasFatalFailure()) return;
      const Question q = currentQuestion(*bo);
      ASSERT_NE(q, Question::acknowledge) << "an online notice waits for a tap";
      if (q != Question::none && q != Question::gameOver) answer(*bo, q);
      QTest::qWait(1);
    }
  }

  void reportLag(const char* what) {
    std::vector<double> lags = ann->driver()->lags();
    lags.insert(lags.end(), bo->driver()->lags().begin(), bo->driver()->lags().end());
    std::printf("[ figure ] %s: server message to window, p50 %.1f ms, p99 %.1f ms, max %.1f ms over %zu\n", what,
                percentile(lags, 0.5), percentile(lags, 0.99), percentile(lags, 1.0), lags.size());
  }

  std::unique_ptr<MultiplayerPage> ann;
  std::unique_ptr<MultiplayerPage> bo;
  std::unique_ptr<ServerRecord> annRecord;
  std::unique_ptr<ServerRecord> boRecord;
  std::set<QString> annTimeNotices;  // what Ann's window said the clock did for her
};

TEST_F(OnlineClock, APersonWhoNeverAnswersSeesTheServersMatchWithTapToClearOnAndOff) {
  for (const bool tapToClear : {true, false}) {
    SCOPED_TRACE(tapToClear ? "tap to clear on" : "tap to clear off");
    GameSettings::instance().setTapToClear(tapToClear);
    // The pace of a person's table, not the tests' instant one: the window
    // must keep up with the server by itself.
    GameSettings::instance().setAnimationSpeed(AnimationSpeed::fast);
    ServerProcess server({"--turn-ms", "300"});
    seatTwo(server.url(), server.url());
    if (HasFatalFailure()) return;
    playOnWithoutAnn();
    if (HasFatalFailure()) return;

    // Every window showed the server's tricks, card for card, seat for seat.
    EXPECT_FALSE(annRecord->played().empty());
    EXPECT_EQ(shownInServerSeats(*ann), annRecord->played());
    EXPECT_EQ(shownInServerSeats(*bo), boRecord->played());
    EXPECT_EQ(annRecord->played(), boRecord->played());
    EXPECT_EQ(static_cast<int>(ann->driver()->history().size()), annRecord->rounds());
    // The server's clock answered for Ann, and her window said so.
    EXPECT_TRUE(server.log().contains("ran out of time"));
    EXPECT_TRUE(std::any_of(annTimeNotices.begin(), annTimeNotices.end(), [](const QString& notice) {
      return notice.startsWith("Time ran out — the computer played ") && notice.endsWith(" for you");
    })) << annTimeNotices.size() << " notices of the clock in Ann's window";
    // Ann's window never sent an answer to a question that was no longer open.
    EXPECT_FALSE(server.log().contains(QString("seat %1 answered").arg(ann->mySeat())));
    reportLag(tapToClear ? "tap to clear on, 300 ms clock" : "tap to clear off, 300 ms clock");
    ann.reset();
    bo.reset();
    annRecord.reset();
    boRecord.reset();
    annTimeNotices.clear();
  }
}

TEST_F(OnlineClock, AClickAfterTheComputerAnsweredPlaysNothing) {
  // Ann runs out of time three times and counts as away; the computer then
  // answers for her after the short clock while her window still shows each
  // question until the answer arrives.
  ServerProcess server({"--turn-ms", "300"});
  seatTwo(server.url(), server.url());
  if (HasFatalFailure()) return;
  int lateClicks = 0;
  for (int steps = 0; lateClicks < 3 && !ann->game()->result(); ++steps) {
    ASSERT_LT(steps, 200000);
    QCoreApplication::processEvents();
    if (currentQuestion(*ann) == Question::play) {
      // Wait for the server's answer, then click the card a person would.
      const std::size_t shown = ann->driver()->played().size();
      const CardList asHeld = cardsAt(*ann->game(), 0);
      ASSERT_TRUE(waitFor([&] { return currentQuestion(*ann) != Question::play; }, 5000));
      const CardList hand = cardsAt(*ann->game(), 0);
      if (hand.empty()) continue;
      const Card clicked = hand.front();
      tapCard(*ann, clicked);
      QCoreApplication::processEvents();
      ++lateClicks;
      ASSERT_TRUE(waitFor([&] { return ann->driver()->played().size() > shown && ann->driver()->idle(); }, 5000));
      // The computer's card is the one shown for Ann, with a notice; her click moved nothing.
      const PlayedCard mine = ann->driver()->played()[shown];
      EXPECT_EQ(mine.seat, 0);
      EXPECT_NE(std::find(asHeld.begin(), asHeld.end(), mine.card), asHeld.end());
      // The clicked card stays in the hand unless the computer played it for her since.
      bool playedForHer = false;
      for (std::size_t i = shown; i < ann->driver()->played().size(); ++i) {
        playedForHer |= ann->driver()->played()[i].card == clicked;
      }
      const CardList now = cardsAt(*ann->game(), 0);
      if (!playedForHer) {
        EXPECT_NE(std::find(now.begin(), now.end(), clicked), now.end()) << "the late click took a card from the hand";
      }
      EXPECT_TRUE(noticeText(*ann).startsWith("Time ran out — the computer played ")) << noticeText(*ann).toStdString();
      continue;
    }
    checkWindow(*ann, *annRecord);
    if (HasFatalFailure()) return;
    const Question q = currentQuestion(*bo);
    if (q != Question::none && q != Question::gameOver) answer(*bo, q);
    QTest::qWait(1);
  }
  EXPECT_GT(lateClicks, 0);
  EXPECT_FALSE(server.log().contains(QString("seat %1 answered").arg(ann->mySeat()))) << "a late click reached the server";
}

TEST_F(OnlineClock, APlayerWhoseNodeDiesIsBackAtTheTableThroughTheOtherNode) {
  RedisProcess redis;
  if (redis.port() == 0) GTEST_SKIP() << "redis-server is not installed: scripts/install-deps installs it";
  QTemporaryDir folder;
  const QString secretPath = folder.filePath("node-secret");
  QFile secret(secretPath);
  ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
  secret.write("a-test-secret-of-the-node-group-0123456789\n");
  secret.close();
  secret.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  const QStringList nodeArgs = {"--directory", redis.url(), "--node-secret-file", secretPath, "--node-ttl-ms", "3000"};
  ServerProcess holding(nodeArgs);
  auto relaying = std::make_unique<ServerProcess>(nodeArgs);
  ASSERT_NE(holding.port(), 0);
  ASSERT_NE(relaying->port(), 0);
  // Bo's app is told to use an address in front of the nodes; it reaches
  // the node that dies, which relays him to the table on the other.
  TcpRelay front(relaying->port());
  seatTwo(holding.url(), front.url());
  if (HasFatalFailure()) return;

  int played = 0;
  for (int steps = 0; played < 4; ++steps) {
    ASSERT_LT(steps, 200000);
    QCoreApplication::processEvents();
    for (MultiplayerPage* page : {ann.get(), bo.get()}) {
      const Question q = currentQuestion(*page);
      if (q == Question::none || q == Question::gameOver) continue;
      answer(*page, q);
      played += page == bo.get() && q == Question::play;
    }
    QTest::qWait(1);
  }

  relaying->kill();
  front.setTarget(holding.port());
  ASSERT_TRUE(waitFor([&] { return bo->banner()->isVisible(); }));
  ASSERT_TRUE(waitFor([&] { return bo->driver()->catchUps() == 1 && !bo->driver()->catchingUp(); }, 30000))
      << "the player never came back to the table";
  EXPECT_FALSE(bo->banner()->isVisible());
  for (int steps = 0; !(ann->game()->result() && bo->game()->result()); ++steps) {
    ASSERT_LT(steps, 200000) << "the match did not end";
    QCoreApplication::processEvents();
    checkWindow(*bo, *boRecord);
    if (HasFatalFailure()) return;
    for (MultiplayerPage* page : {ann.get(), bo.get()}) {
      const Question q = currentQuestion(*page);
      if (q != Question::none && q != Question::gameOver) answer(*page, q);
    }
    QTest::qWait(1);
  }
  // Both windows end on the server's result.
  EXPECT_EQ(bo->driver()->history().size(), ann->driver()->history().size());
  EXPECT_EQ(ann->game()->result()->marks[0], bo->game()->result()->marks[(3 + ann->mySeat() - bo->mySeat()) % 3]);
}

}  // namespace
}  // namespace tolvan::testing
