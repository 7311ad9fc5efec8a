// The stored game as the app reads it, through the whole SavedGame wrapper:
// a text loads or is absent, never an error; what loads encodes to a text
// that loads the same, and resuming it replays the saved decisions that fit
// the deal and stops at the same question every time.
#include <tuple>

#include "async/manual_executor.h"
#include "fuzz_check.h"
#include "game/saved_game.h"
#include "rules/match_engine.h"

namespace {

using namespace tolvan;

struct Question {
  int seat = -1;
  int kind = -1;
  CardList hand;
  friend bool operator==(const Question&, const Question&) = default;
};

// Notes the first question the resumed match asks, then stops the match.
class FirstQuestion : public PlayerController {
 public:
  explicit FirstQuestion(Question& asked) : _asked(asked) {}
  Task<bool> takeWidow(WidowContext c) override {
    _note(c.seat, 0, c.hand);
    co_return false;
  }
  Task<CardList> discard(DiscardContext c) override {
    _note(c.seat, 1, c.hand);
    co_return CardList{};
  }
  Task<Card> play(PlayContext c) override {
    _note(c.seat, 2, c.hand);
    co_return Card{};
  }
  struct Stop {};

 private:
  void _note(int seat, int kind, const CardList& hand) {
    _asked = Question{seat, kind, hand};
    throw Stop{};
  }
  Question& _asked;
};

std::tuple<Question, DecisionList> resume(const MatchSave& save) {
  ManualExecutor executor;
  Question asked;
  FirstQuestion seat(asked);
  PascalRandom random(save.snapshot.seed);
  GameObserver quiet;
  MatchEngineOptions options;
  options.observer = &quiet;
  options.controllers = {&seat, &seat, &seat};
  options.snapshot = save.snapshot;
  options.replay = save.decisions;
  options.random = &random;
  options.seed = save.snapshot.seed;
  MatchEngine engine(std::move(options));
  try {
    runToEnd(executor, engine.run());
  } catch (const FirstQuestion::Stop&) {
  }
  return {asked, engine.decisions()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto saved = SavedGame::decode(fuzz::text(data, size));
  if (!saved) return 0;
  fuzz::check(SavedGame::decode(saved->encode()) == saved, "a loaded save encodes to a text that loads the same");

  const auto [asked, replayed] = resume(saved->match);
  fuzz::check(replayed.size() <= saved->match.decisions.size(), "a resume replays no more than was saved");
  for (std::size_t i = 0; i < replayed.size(); ++i) {
    fuzz::check(replayed[i] == saved->match.decisions[i], "the replayed decisions are the saved ones");
  }
  fuzz::check(std::get<0>(resume(saved->match)) == asked, "a save resumes at the same question every time");
  return 0;
}
