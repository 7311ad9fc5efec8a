// Answers the person's hint requests: the master's answer from a neural
// worker (the match's own for a Master match, otherwise one started at the
// first request), or the classic opponent's when the models are missing or
// the worker cannot answer. Requests carry only the person's view.
#pragma once

#include <memory>
#include <optional>

#include "async/executor.h"
#include "async/task.h"
#include "neural/hint_request.h"
#include "neural/neural_service.h"

namespace tolvan {

struct Hint {
  HintKind kind = HintKind::play;
  bool take = false;  // the widow question
  CardList cards;     // the card to play, or the cards to put back

  friend bool operator==(const Hint&, const Hint&) = default;
};

// The classic opponent's answer, on the calling thread; none for a malformed request.
Task<std::optional<Hint>> classicHint(Json request);
// The worker's answer decoded; none when the answer does not fit the request.
std::optional<Hint> hintOfAnswer(const Json& request, int answer);

class HintService {
 public:
  HintService(Executor& executor, AssetReader read);
  // Disposes of the worker it started; an answer still on its way is dropped.
  ~HintService();
  // A running worker to use in place of starting one (the Master match's).
  void useWorker(std::shared_ptr<NeuralService> worker) { _state->shared = std::move(worker); }

  Task<std::optional<Hint>> suggest(Json request);

 private:
  // Shared with the tasks in flight, which may end after the service.
  struct State {
    Executor& executor;
    AssetReader read;
    std::shared_ptr<NeuralService> shared;
    std::shared_ptr<NeuralService> own;
    bool ownTried = false;
    bool gone = false;
  };
  static Task<std::shared_ptr<NeuralService>> _worker(std::shared_ptr<State> state);
  static Task<std::optional<Hint>> _suggest(std::shared_ptr<State> state, Json request);

  std::shared_ptr<State> _state;
};

}  // namespace tolvan
