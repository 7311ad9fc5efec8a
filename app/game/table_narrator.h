// The words of the table's banners and bubbles, supplied by the hosting screen.
#pragma once

#include <optional>

#include <QString>

#include "rules/match_engine.h"

namespace tolvan {

class TableNarrator {
 public:
  virtual ~TableNarrator() = default;
  // jack: the jack that made the seat the owner; none when this table cannot
  // see it (an opponent's hand at an online table).
  virtual QString widowOwner(int seat, std::optional<Card> jack) const = 0;
  virtual QString widowTaken(int seat) const = 0;
  virtual QString widowRefused(int seat) const = 0;
  virtual QString discarded(int seat) const = 0;
  virtual QString trickWon(int seat, int points) const = 0;
  virtual QString roundResult(const RoundRecord& record) const = 0;
  virtual QString takeLabel() const = 0;
  virtual QString refuseLabel() const = 0;
};

}  // namespace tolvan
