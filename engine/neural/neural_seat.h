// The seat of the master strength. Widow and put-back are answered at once by
// its NeuralAi; each card is asked of the neural worker within a budget that
// grows as the hand shrinks, and the seat searches itself whenever the worker
// cannot answer with a legal card. Without a service it always searches itself.
#pragma once

#include <memory>

#include "neural/neural_ai.h"
#include "neural/neural_service.h"
#include "rules/controller.h"

namespace tolvan {

class NeuralSeat : public PlayerController {
 public:
  NeuralSeat(PascalRandom random, std::shared_ptr<NeuralService> service);
  // A seat that always searches on the calling thread, on a model it does not own.
  NeuralSeat(PascalRandom random, NeuralModel& model, SearchLimits limits);

  Task<bool> takeWidow(WidowContext context) override;
  Task<CardList> discard(DiscardContext context) override;
  Task<Card> play(PlayContext context) override;

  // Plays the cards the worker could not answer in place of searching on the
  // calling thread (the server's network thread must never search).
  void setFallback(std::unique_ptr<PlayerController> fallback) { _fallback = std::move(fallback); }

  // The marks after a scored round, handed over by the driver.
  void setMarks(const Marks& marks) override { ai.marks = marks; }

  static int budgetFor(std::size_t handSize);

  // How this seat's cards were chosen (one legal card needs no choice): by a
  // full search, by the cheaper one of a busy pool, or by the fall-back.
  struct Cards {
    int full = 0;
    int cheaper = 0;
    int fallback = 0;
  };
  const Cards& cards() const { return _cards; }

  NeuralAi ai;
  bool widowTaken = true;
  CardList discarded;

 private:
  std::shared_ptr<NeuralService> _service;
  std::unique_ptr<PlayerController> _fallback;
  Cards _cards;
};

}  // namespace tolvan
