/*
 * Answers the widow and the put-back directly from ai and remembers both results, because play
 * sends them along with each request. A card goes through up to three stages: the service, then
 * the fallback if one is set, then ai on the calling thread.
 */
#include "neural/neural_seat.h"

#include <algorithm>

namespace tolvan {

// ai is declared before _service, so the model is fetched before the pointer is moved away. The
// service must not be null here.
NeuralSeat::NeuralSeat(PascalRandom random, std::shared_ptr<NeuralService> service)
    : ai(service->model(), random), _service(std::move(service)) {}

NeuralSeat::NeuralSeat(PascalRandom random, NeuralModel& model, SearchLimits limits) : ai(model, random, limits) {}

int NeuralSeat::budgetFor(std::size_t handSize) {
  if (handSize >= 6) return 200;
  if (handSize >= 4) return 400;
  return 600;
}

Task<bool> NeuralSeat::takeWidow(WidowContext context) {
  discarded.clear();
  widowTaken = ai.takeWidow(context);
  co_return widowTaken;
}

Task<CardList> NeuralSeat::discard(DiscardContext context) {
  discarded = ai.discard(context);
  co_return discarded;
}

Task<Card> NeuralSeat::play(PlayContext context) {
  if (context.legal.size() == 1) co_return context.legal[0];
  if (_service) {
    PlayRequest request = PlayRequest::of(context, budgetFor(context.hand.size()), discarded, ai.marks, widowTaken);
    request.maxWorlds = _service->worldsForNextCard();
    int answer = -1;
    try {
      answer = co_await _service->chooseCard(request);
    } catch (const std::exception&) {
      answer = -1;  // not running, timed out or disposed: search here instead
    }
    if (const auto card = cardByNumber(answer)) {
      // An answer that names a card outside the legal ones is treated like no answer.
      if (std::find(context.legal.begin(), context.legal.end(), *card) != context.legal.end()) {
        ++(request.maxWorlds > 0 ? _cards.cheaper : _cards.full);
        co_return *card;
      }
    }
    if (_fallback) {
      ++_cards.fallback;
      co_return co_await _fallback->play(std::move(context));
    }
    // Reached only without a fallback, so the service is told just of searches that run on this
    // thread.
    _service->noteLocalSearch();
  }
  ++_cards.full;
  co_return ai.play(context);
}

}  // namespace tolvan
