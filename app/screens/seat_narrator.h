// The banner texts of both table screens: seat 0 is the person, every other
// seat is called by its name in the game's list; a seat outside the list
// gives an empty name.
#pragma once

#include <functional>

#include <QStringList>

#include "game/table_narrator.h"

namespace tolvan {

class SeatNarrator : public TableNarrator {
 public:
  explicit SeatNarrator(std::function<QStringList()> names) : _names(std::move(names)) {}

  QString widowOwner(int seat, std::optional<Card> jack) const override;
  QString widowTaken(int seat) const override;
  QString widowRefused(int seat) const override;
  QString discarded(int seat) const override;
  QString trickWon(int seat, int points) const override;
  QString roundResult(const RoundRecord& record) const override;
  QString takeLabel() const override;
  QString refuseLabel() const override;

 private:
  QString _name(int seat) const { return _names().value(seat); }
  std::function<QStringList()> _names;
};

}  // namespace tolvan
