// The message that asks the neural worker for one card: the play context in
// card numbers, with what the seat remembers (its marks, its last widow
// answer and put-back) and the time budget. The worker rebuilds the context
// and the belief from it and runs the search on its own model copy.
#pragma once

#include "neural/model.h"
#include "rules/controller.h"
#include "rules/rules.h"

namespace tolvan {

// A request may ask for a fixed number of worlds ("worlds") in place of its time budget.
inline constexpr int kMaxRequestWorlds = 256;

struct PlayRequest {
  int seat = 0;
  CardList hand;
  CardList legal;
  CardList trick;
  int leader = 0;
  StaticVector<std::array<int, 4>, 8> completed;  // leader and the three cards
  int soloist = 0;
  SeatPoints points{};
  Marks marks{};
  bool widowTaken = true;
  CardList discarded;
  int budgetMs = 400;
  // Fewer worlds than a full search, within the same budget; 0: a full search.
  int maxWorlds = 0;

  static PlayRequest of(const PlayContext& ctx, int budgetMs, const CardList& discarded, const Marks& marks,
                        bool widowTaken);
  Json encode() const;
  // On the worker: the context and the marks a request describes. Throws on a malformed request.
  static PlayContext contextOf(const Json& map, Marks& marks);
  // On the worker: the card number the search chooses. Throws on a malformed request.
  static int answer(NeuralModel& model, const Json& map);
};

}  // namespace tolvan
