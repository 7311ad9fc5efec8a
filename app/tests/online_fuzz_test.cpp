// A real server's frames, mutated with fixed seeds, through the real client,
// online screen, network match driver and table offscreen: no frame may crash
// the app or stall the table, and afterwards the table still deals, asks and
// answers. The frames in data/online_transcript.jsonl were recorded from a
// tolvan-server match (one person who takes the widow, puts back the first
// cards and plays the first legal card, against two Easy computers).
#include <QFile>
#include <random>

#include "app_test_support.h"
#include "net/network_driver.h"
#include "online_support.h"
#include "screens/multiplayer_page.h"

namespace tolvan::testing {
namespace {

std::vector<std::string> transcript() {
  QFile file(QStringLiteral(TOLVAN_TEST_DATA "/online_transcript.jsonl"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  std::vector<std::string> frames;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (!line.isEmpty()) frames.push_back(line.toStdString());
  }
  return frames;
}

// Mutations of a frame stream: values replaced by edge numbers or other
// types, keys and list elements removed or repeated, frames dropped,
// repeated, swapped, cut short, and cards played where none fit.
class FrameMutator {
 public:
  explicit FrameMutator(std::uint32_t seed) : _random(seed) {}

  std::vector<std::string> mutate(const std::vector<std::string>& frames) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      const std::string& frame = frames[i];
      switch (_pick(60)) {
        case 0:
          break;  // dropped
        case 1:
          out.push_back(frame);
          out.push_back(frame);
          break;
        case 2:
          if (i + 1 < frames.size()) out.push_back(frames[++i]);
          out.push_back(frame);
          break;
        case 3:
          out.push_back(frame.substr(0, _pick(static_cast<std::uint32_t>(frame.size()))));
          break;
        case 4:
          out.push_back(frame);
          out.push_back(_strayCard());
          break;
        case 5:
        case 6:
        case 7:
          out.push_back(_mutateValue(frame));
          break;
        default:
          out.push_back(frame);
      }
    }
    return out;
  }

 private:
  std::uint32_t _pick(std::uint32_t n) { return n == 0 ? 0 : _random() % n; }

  std::string _strayCard() {
    Json event = {{"kind", "cardPlayed"}, {"seat", _pick(3)}, {"card", 1 + _pick(24)}};
    Json frame = {{"v", 2}, {"type", "event"}, {"event", event}};
    return frame.dump();
  }

  std::string _mutateValue(const std::string& text) {
    Json frame = Json::parse(text);
    std::vector<Json*> values;
    collect(frame, values);
    Json& target = *values[_pick(static_cast<std::uint32_t>(values.size()))];
    static const std::vector<Json> numbers = {-1, 0, 1, 2, 3, 4, 7, 23, 24, 25, 2147483647LL, -2147483648LL,
                                              4294967296LL};
    static const std::vector<Json> others = {nullptr, "x", true, Json::array(), Json::object(), 1.5};
    if (target.is_number_integer() && _pick(3) != 0) {
      target = numbers[_pick(static_cast<std::uint32_t>(numbers.size()))];
    } else if (target.is_array() && !target.empty() && _pick(2) == 0) {
      const std::size_t at = _pick(static_cast<std::uint32_t>(target.size()));
      if (_pick(2) == 0) target.erase(at);
      else target.push_back(target[at]);
    } else if (target.is_object() && !target.empty()) {
      auto it = target.begin();
      std::advance(it, _pick(static_cast<std::uint32_t>(target.size())));
      target.erase(it);
    } else {
      target = others[_pick(static_cast<std::uint32_t>(others.size()))];
    }
    return frame.dump();
  }

  static void collect(Json& value, std::vector<Json*>& out) {
    out.push_back(&value);
    if (value.is_structured()) {
      for (Json& child : value) collect(child, out);
    }
  }

  std::mt19937 _random;
};

class OnlineFuzz : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    playAtFullSpeed();
    GameSettings::instance().setLanguage(AppLanguage::english);
  }

  // Answers what the table asks until the stream has arrived and is handled;
  // false when the table stalls or asks for a card it does not offer.
  static bool playThrough(MultiplayerPage& page, const std::function<bool()>& arrived) {
    for (int steps = 0; steps < 5000; ++steps) {
      Question q = Question::none;
      const bool settled = waitFor([&] {
        q = currentQuestion(page);
        if (q != Question::none) return true;
        return arrived() && (!page.driver() || page.driver()->idle());
      });
      if (!settled) return false;
      if (q == Question::none) return true;
      if (!answerFromTheTable(page, q)) return false;
    }
    return false;
  }

  // Like a person: only cards the table offers are tapped, the first the
  // request lists where it can be (as the recording did).
  static bool answerFromTheTable(MultiplayerPage& page, Question q) {
    Tolvan& game = *page.game();
    if (q == Question::play || (q == Question::discard && static_cast<int>(game.discardPicks().size()) <
                                                              game.rules().widowSize)) {
      const std::vector<Card> offered = legalCards(game);
      if (offered.empty()) return false;
      Card choice = offered.front();
      if (const auto& asking = page.driver()->asking()) {
        const CardList listed = std::visit(
            [](const auto& r) -> CardList {
              if constexpr (requires { r.legalCards; }) return r.legalCards;
              else return r.hand;
            },
            *asking);
        for (Card card : listed) {
          if (std::find(offered.begin(), offered.end(), card) != offered.end()) {
            choice = card;
            break;
          }
        }
      }
      tapCard(page, choice);
      return true;
    }
    answer(page, q);
    return true;
  }
};

TEST_F(OnlineFuzz, MutatedServerFramesNeverStopTheTable) {
  const std::vector<std::string> frames = transcript();
  ASSERT_GT(frames.size(), 100u);
  const std::string gameStarted = *std::find_if(frames.begin(), frames.end(), [](const std::string& f) {
    return f.find(R"("type":"gameStarted")") != std::string::npos;
  });
  for (std::uint32_t seed = 1; seed <= 16; ++seed) {
    SCOPED_TRACE(seed);
    LogCapture log;
    FramePeer peer;
    GameSettings::instance().serverUrl = peer.url();
    MultiplayerPage page;
    // No beats or holds between events: the stream runs as fast as a catch-up.
    page.overridePace(TablePace{});
    page.resize(800, 500);  // the smallest size drawn; the frames matter here, not the pixels
    page.show();
    page.createRoom();
    ASSERT_TRUE(waitFor([&] { return peer.frames().size() == 1; }));

    // The stream ends with a room state of its own, so the test knows when all has arrived.
    FrameMutator mutator(seed);
    for (const std::string& frame : mutator.mutate(frames)) peer.say(QString::fromStdString(frame));
    peer.say(RoomStateMsg{"END999", {{0, "Me", false, true}}, 0, 0, true});
    ASSERT_TRUE(playThrough(page, [&] { return page.code() == "END999"; }));
    int dropped = 0;
    for (const QString& line : log.lines()) {
      dropped += line.startsWith("GameClient: dropping a bad frame: ") || line.startsWith("NetworkMatchDriver: ");
    }
    EXPECT_GT(dropped, 0);

    // The same table deals, asks and answers as if nothing had happened.
    CardList hand;
    for (int n : {2, 5, 9, 12, 16, 19, 23}) hand.push_back(*cardByNumber(n));
    peer.say(QString::fromStdString(gameStarted));
    peer.say(GameEventMsg{DealEvent{hand, 9}});
    const PlayRequest request = playRequest(999999, hand);
    peer.say(DecisionRequestMsg{request});
    ASSERT_TRUE(waitFor([&] { return page.game() && page.game()->playQuestionPending(); }));
    CardList atSeat;
    for (Card card : userHand(*page.game())) atSeat.push_back(card);
    EXPECT_EQ(atSeat.size(), hand.size());
    for (Card card : hand) EXPECT_NE(std::find(atSeat.begin(), atSeat.end(), card), atSeat.end());
    tapCard(page, legalCards(*page.game()).front());
    ASSERT_TRUE(waitFor([&] { return peer.frames().last().contains(R"("type":"playAnswer","id":999999)"); }));
    page.onClose = [] {};
  }
}

}  // namespace
}  // namespace tolvan::testing
