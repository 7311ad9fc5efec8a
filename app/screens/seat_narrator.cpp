/*
 * Chooses the sentence for an event at the table by its seat: seat 0 is addressed as the player,
 * other seats are named through _name. The texts are fetched from S::of() on each call, so nothing
 * is kept here between calls.
 */
#include "screens/seat_narrator.h"

#include "core/texts.h"

namespace tolvan {

QString SeatNarrator::widowOwner(int seat, std::optional<Card> jack) const {
  const S s = S::of();
  if (seat == 0) {
    // No jack is treated like clubs, and both end in the plain sentence after the switch.
    switch (jack ? jack->suit : Suit::clubs) {
      case Suit::spades: return s.widowOwnerYouSpades();
      case Suit::hearts: return s.widowOwnerYouHearts();
      case Suit::diamonds: return s.widowOwnerYouDiamonds();
      case Suit::clubs: break;
    }
    return s.widowOwnerYou();
  }
  const QString name = _name(seat);
  // For the other seats a missing jack has its own sentence; returning here also keeps the switch
  // below from reading an empty optional.
  if (!jack) return s.widowOwnerHighestJack(name);
  switch (jack->suit) {
    case Suit::spades: return s.widowOwnerSpades(name);
    case Suit::hearts: return s.widowOwnerHearts(name);
    case Suit::diamonds: return s.widowOwnerDiamonds(name);
    case Suit::clubs: break;
  }
  return s.widowOwner(name);
}
QString SeatNarrator::widowTaken(int seat) const {
  return seat == 0 ? S::of().widowTakenByYou() : S::of().widowTakenBy(_name(seat));
}
QString SeatNarrator::widowRefused(int seat) const {
  return seat == 0 ? S::of().widowRefusedByYou() : S::of().widowRefusedBy(_name(seat));
}
QString SeatNarrator::discarded(int seat) const {
  return seat == 0 ? S::of().discardByYou() : S::of().discardBy(_name(seat));
}
QString SeatNarrator::trickWon(int seat, int points) const {
  return seat == 0 ? S::of().trickWonByYou(points) : S::of().trickWonBy(_name(seat), points);
}
QString SeatNarrator::roundResult(const RoundRecord& r) const {
  // The soloist's points go first and the pair's second, in both wordings.
  return r.soloistSeat == 0 ? S::of().roundResultYou(r.soloistPoints, r.pairPoints)
                            : S::of().roundResultLine(_name(r.soloistSeat), r.soloistPoints, r.pairPoints);
}
QString SeatNarrator::takeLabel() const { return S::of().widowTake(); }
QString SeatNarrator::refuseLabel() const { return S::of().widowRefuse(); }

}  // namespace tolvan
