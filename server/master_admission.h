// Admission of Master tables by what the neural workers can serve. A table
// whose computer seats play Master is opened, and dealt again after a match,
// only while every Master seat promised, at the pace the seats have been
// asking for cards and at the measured time of a full search, keeps the
// workers below a share of their time; past it the person is told
// "server_full" instead of the seats quietly playing weaker.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "async/executor.h"

namespace tolvan {
class NeuralService;
}

namespace tolvan::server {

class MasterAdmission {
 public:
  // The Master seats of matches being played now.
  using SeatsInPlay = std::function<int()>;

  // neural is filled in once the models have loaded; without a service every
  // table is admitted (its Master seats play the classic opponent).
  MasterAdmission(Executor& executor, std::shared_ptr<std::shared_ptr<NeuralService>> neural, SeatsInPlay seatsInPlay);
  ~MasterAdmission();
  MasterAdmission(const MasterAdmission&) = delete;
  MasterAdmission& operator=(const MasterAdmission&) = delete;

  // Why seats more Master seats, beside the others already promised to
  // tables, would not get full searches; nothing when they fit. A table is
  // always admitted when no other one holds Master seats.
  std::optional<std::string> refusal(int seats, int others) const;
  // The share of a worker one Master seat keeps busy, as measured.
  double seatLoad() const;

 private:
  void _sample();

  Executor& _executor;
  std::shared_ptr<std::shared_ptr<NeuralService>> _neural;
  SeatsInPlay _seatsInPlay;
  TimerHandle _timer;
  std::int64_t _lastMs = 0;
  std::size_t _lastAsked = 0;
  double _cardsPerSeatSecond;  // how often a Master seat in play asks for a card
};

}  // namespace tolvan::server
