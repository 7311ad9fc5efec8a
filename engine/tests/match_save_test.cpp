/*
 * Checks that a saved match is decoded only when each part is valid, and that resuming from it
 * continues the match as if it had never stopped. A save joins a snapshot, taken between rounds,
 * with the decisions made since then in the unfinished round. The decoding tests alter one field
 * of a good save at a time. The resume test plays a full match, cuts a round at several places,
 * sends the save through text and compares the rest of the match with the first run.
 */
#include <gtest/gtest.h>

#include "async/manual_executor.h"
#include "rules/match_save.h"
#include "rules/outside_json.h"
#include "test_support.h"

namespace tolvan {
namespace {

using testing::cards;

// Builds a good save with one field replaced by the given JSON, or removed when the value is
// empty. The empty rules object stands for the default rules.
std::string saveWith(const std::string& field, const std::string& value) {
  Json j = Json::parse(
      R"({"v":1,"seed":12345,"round":2,"marks":[4,0,2],"rules":{},)"
      R"("decisions":[{"t":"w","take":true},{"t":"d","cards":[1,5,9]},{"t":"p","card":24}]})");
  if (value.empty()) {
    j.erase(field);
  } else {
    j[field] = Json::parse(value);
  }
  return j.dump();
}

TEST(MatchSave, DecodeCases) {
  struct Case {
    const char* field;
    const char* value;  // "" removes the key
    bool valid;
  };
  // Whole numbers must be written as such, so 1.0 fails where 1 passes. Marks of 12 are refused
  // because the match would already be over. Six cards per hand with a widow of six add up to 24
  // and are still refused, so the sum is not the only condition on the rules.
  const std::vector<Case> cases = {
      {"v", "1", true},
      {"v", "2", false},
      {"v", "1.0", false},
      {"v", "", false},
      {"seed", "-9000000000", true},
      {"seed", "1.5", false},
      {"seed", "\"1\"", false},
      {"round", "0", true},
      {"round", "-1", false},
      {"round", "499", true},
      {"round", "500", false},
      {"marks", "[11,0,0]", true},
      {"marks", "[12,0,0]", false},
      {"marks", "[0,0]", false},
      {"marks", "[0,0,0,0]", false},
      {"marks", "[0,-1,0]", false},
      {"marks", "[0,1.0,0]", false},
      {"rules", "{\"tolvanMarks\":20}", true},
      {"rules", "{\"cardsPerHand\":8}", false},
      {"rules", "{\"cardsPerHand\":6,\"widowSize\":6}", false},
      {"rules", "[]", false},
      {"decisions", "[]", true},
      {"decisions", "{}", false},
      {"decisions", R"([{"t":"d","cards":[]}])", true},
      {"decisions", R"([{"t":"d","cards":[0]}])", false},
      {"decisions", R"([{"t":"d","cards":[25]}])", false},
      {"decisions", R"([{"t":"p","card":24}])", true},
      {"decisions", R"([{"t":"p","card":"24"}])", false},
      {"decisions", R"([{"t":"w","take":1}])", false},
      {"decisions", R"([{"t":"x"}])", false},
      {"decisions", R"([7])", false},
  };
  for (const auto& c : cases) {
    // A damaged save gives an empty result, so the outcome is read with has_value() and no
    // exception is expected.
    EXPECT_EQ(MatchSave::decode(saveWith(c.field, c.value)).has_value(), c.valid) << c.field << " = " << c.value;
  }
  // With stricter rules a lower mark already ends the match.
  EXPECT_FALSE(MatchSave::decode(saveWith("rules", "{\"tolvanMarks\":4}")));
  for (const char* text : {"", "null", "[]", "{", "{\"v\":1}", "\"text\""}) {
    EXPECT_FALSE(MatchSave::decode(text)) << text;
  }
}

// Printing or copying a value recurses once per level: a damaged save nested
// this deep used to overflow the stack while an error message was made.
TEST(MatchSave, DeeplyNestedValuesAreDamagedSaves) {
  // Within brackets of the given depth, between head and tail.
  const auto nested = [](const std::string& head, int depth, const std::string& inner, const std::string& tail) {
    std::string text = head;
    text.append(static_cast<std::size_t>(depth), '[');
    text += inner;
    text.append(static_cast<std::size_t>(depth), ']');
    return text + tail;
  };
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"decisions", nested(R"([{"t":"p","card":)", 100000, "24", "}]")},
      {"decisions", nested(R"([{"t":"d","cards":[)", 100000, "", "]}]")},
      {"rules", nested(R"({"cardsPerHand":)", 100000, "7", "}")},
      {"marks", nested("", 100000, "", "")},
      {"seed", nested("[", 100000, R"({"a":1})", "]")},
  };
  for (const auto& [field, value] : cases) {
    // Spliced in as text: building the value as Json would recurse as well.
    std::string damaged = saveWith(field, "");
    // Position 1 is just behind the opening brace. The field was removed first, so the text does
    // not hold the key twice, and the keys that remain make the trailing comma valid.
    damaged.insert(1, "\"" + field + "\":" + value + ",");
    EXPECT_FALSE(MatchSave::decode(damaged)) << field;
  }
  // The deepest legitimate save is a handful of levels; thirty-two pass.
  EXPECT_TRUE(jsonDepthWithin(nested("", 32, "", "")));
  EXPECT_FALSE(jsonDepthWithin(nested("", 33, "", "")));
  // Brackets inside a string add no depth, and the escaped quote in the middle must not end the
  // string, or the 40 brackets after it would be counted.
  EXPECT_TRUE(jsonDepthWithin("[\"" + std::string(40, '{') + "\\\"" + std::string(40, '[') + "\"]"));
}

TEST(MatchSave, EncodesInKeyOrderAndRoundTrips) {
  MatchSave save{MatchSnapshot{12345, 2, {4, 0, 2}, GameRules{}.copyWith(true)},
                 {TakeWidowDecision{true}, DiscardDecision{cards({1, 5, 9})}, PlayDecision{cardOf(24)}}};
  const std::string text = save.encode();
  // Head and tail are compared as text, which fixes the key order without listing every rule.
  EXPECT_TRUE(text.starts_with(R"({"v":1,"seed":12345,"round":2,"marks":[4,0,2],"rules":{"cardsPerHand":7,)"));
  EXPECT_TRUE(text.ends_with(R"("decisions":[{"t":"w","take":true},{"t":"d","cards":[1,5,9]},{"t":"p","card":24}]})"));
  EXPECT_EQ(MatchSave::decode(text), save);
}

// A seat whose every answer follows from what it is shown, so a resumed match
// hears the same answers as the first one.
class PureSeat : public PlayerController {
 public:
  Task<bool> takeWidow(WidowContext c) override {
    ++asked;
    // The parity of two visible cards decides, so the answer varies between deals but not between
    // runs.
    co_return (c.hand[0].number() + c.widow[1].number()) % 2 == 0;
  }
  Task<CardList> discard(DiscardContext c) override {
    ++asked;
    // Gives back the last three cards, as many as the widow added.
    co_return CardList(c.hand.end() - 3, c.hand.end());
  }
  Task<Card> play(PlayContext c) override {
    ++asked;
    // The remainder keeps the index inside the legal cards, which must not be empty: seven cards
    // in hand at seat 1 give 50, and with four legal cards index 2.
    co_return c.legal[(c.hand.size() * 7 + static_cast<std::size_t>(c.seat)) % c.legal.size()];
  }
  int asked = 0;
};

// Copies each round's decisions when it is scored; the engine pointer must be set before the run.
struct Recorder : GameObserver {
  MatchEngine* engine = nullptr;
  std::vector<DecisionList> rounds;
  Task<> onRoundScored(RoundRecord) override {
    rounds.push_back(engine->decisions());
    co_return;
  }
};

struct Played {
  std::vector<RoundRecord> records;
  std::vector<DecisionList> rounds;
  std::vector<MatchSnapshot> snapshots;
  int asked = 0;
};

// Plays a whole match from the seed, or from a save when one is given, and collects everything the
// comparison needs.
Played playMatch(std::int64_t seed, std::optional<MatchSave> from) {
  ManualExecutor ex;
  PureSeat seats[3];
  Recorder recorder;
  // A resumed match starts its generator from the seed in the save, so the same deals come up
  // again.
  PascalRandom random(from ? from->snapshot.seed : seed);
  Played out;
  MatchEngineOptions options;
  options.controllers = {&seats[0], &seats[1], &seats[2]};
  options.observer = &recorder;
  options.onSnapshot = [&](const MatchSnapshot& s) { out.snapshots.push_back(s); };
  options.random = &random;
  options.seed = seed;
  if (from) {
    options.snapshot = from->snapshot;
    // The engine takes these answers first and asks the seats only after they run out.
    options.replay = from->decisions;
  }
  MatchEngine engine(std::move(options));
  recorder.engine = &engine;
  runToEnd(ex, engine.run());
  out.records = engine.records();
  out.rounds = recorder.rounds;
  for (const auto& s : seats) out.asked += s.asked;
  return out;
}

TEST(MatchSave, ResumeContinuesWithTheSameDealAndDecisions) {
  const Played first = playMatch(424242, std::nullopt);
  // Three rounds are needed because the loop below resumes at index 2.
  ASSERT_GE(first.records.size(), 3u);
  for (std::size_t round : {std::size_t{0}, std::size_t{2}}) {
    // The cuts run from a round with no decision yet, through the answers about the widow, to one
    // with nearly all cards played.
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{9}, std::size_t{22}}) {
      // No snapshot exists before the first round, so it is built by hand. For round 2
      // snapshots[1] is right, being the one taken after two finished rounds.
      const MatchSnapshot snapshot =
          round == 0 ? MatchSnapshot{424242, 0, {0, 0, 0}, GameRules{}} : first.snapshots[round - 1];
      const DecisionList& all = first.rounds[round];
      // The cut is limited to the length of the round, so the end iterator cannot pass the list.
      MatchSave save{snapshot, DecisionList(all.begin(), all.begin() + static_cast<long>(std::min(cut, all.size())))};
      const auto decoded = MatchSave::decode(save.encode());
      ASSERT_TRUE(decoded);
      const Played resumed = playMatch(424242, decoded);
      // The resumed engine lists the replayed decisions together with the new ones, so its first
      // round must equal the whole original round and not just the part after the cut.
      EXPECT_EQ(resumed.rounds[0], all) << "round " << round << " cut " << cut;
      // A resumed match records only the rounds from the snapshot on, so the first match is
      // compared from that round to its end.
      EXPECT_EQ(std::vector<RoundRecord>(first.records.begin() + static_cast<long>(round), first.records.end()),
                resumed.records)
          << "round " << round << " cut " << cut;
    }
  }
}

}  // namespace
}  // namespace tolvan
