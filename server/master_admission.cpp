#include "master_admission.h"

#include <algorithm>

#include "neural/neural_service.h"

namespace tolvan::server {

namespace {
// The share of the workers' time that Master seats may be promised; the rest
// absorbs the bursts of tables whose turns fall together.
constexpr double kTargetUse = 0.7;
// Before any seat has played: a brisk table, a card a seat every quarter second.
constexpr double kUnmeasuredCardsPerSecond = 4;
// A seat is never taken to ask less often than this: the pace of a table
// whose person answers at once. Samples while tables are at their widow
// questions, or while an overloaded pool slows every table, would otherwise
// let in the very tables that overload it.
constexpr double kLeastCardsPerSecond = 2;
// Before any full search has been timed: the slow end of what one takes.
constexpr double kUnmeasuredSearchMs = 5;
constexpr std::int64_t kSampleMs = 1'000;
}  // namespace

MasterAdmission::MasterAdmission(Executor& executor, std::shared_ptr<std::shared_ptr<NeuralService>> neural,
                                 SeatsInPlay seatsInPlay)
    : _executor(executor),
      _neural(std::move(neural)),
      _seatsInPlay(std::move(seatsInPlay)),
      _lastMs(executor.nowMs()),
      _cardsPerSeatSecond(kUnmeasuredCardsPerSecond) {
  _timer = _executor.postAfter(kSampleMs, [this] { _sample(); });
}

MasterAdmission::~MasterAdmission() { _timer.cancel(); }

// Once a second: the cards asked since the last sample, per Master seat in
// play, folded into a running mean. Seats that wait for a slow person ask
// for little, and leave room for more tables.
void MasterAdmission::_sample() {
  const std::int64_t now = _executor.nowMs();
  const NeuralService* service = _neural ? _neural->get() : nullptr;
  const std::size_t asked = service ? service->stats().asked : 0;
  const int seats = _seatsInPlay();
  if (seats > 0 && now > _lastMs && asked > _lastAsked) {
    const double rate = static_cast<double>(asked - _lastAsked) * 1000.0 / static_cast<double>(now - _lastMs) / seats;
    _cardsPerSeatSecond = std::max(kLeastCardsPerSecond, 0.7 * _cardsPerSeatSecond + 0.3 * rate);
  }
  _lastMs = now;
  _lastAsked = asked;
  _timer = _executor.postAfter(kSampleMs, [this] { _sample(); });
}

double MasterAdmission::seatLoad() const {
  const NeuralService* service = _neural ? _neural->get() : nullptr;
  const double searchMs = service && service->stats().searchMs > 0 ? service->stats().searchMs : kUnmeasuredSearchMs;
  return _cardsPerSeatSecond * searchMs / 1000.0;
}

std::optional<std::string> MasterAdmission::refusal(int seats, int others) const {
  const NeuralService* service = _neural ? _neural->get() : nullptr;
  if (!service || service->disposed() || seats <= 0 || others <= 0) return std::nullopt;
  if ((others + seats) * seatLoad() <= kTargetUse * service->workerCount()) return std::nullopt;
  return "The server has no room for another Master table just now";
}

}  // namespace tolvan::server
