/*
 * Builds a strength whose seats each hold two complete players, a base and a donor, and choose
 * between their answers. Widow questions go to both, a put-back goes to one of them, and a card is
 * asked of the donor only at the chosen spot. Marks are passed to both.
 */
#include "decision_kinds.h"

namespace tolvan::cli {
namespace {

class BorrowingSeat : public PlayerController {
 public:
  BorrowingSeat(std::unique_ptr<PlayerController> base, std::unique_ptr<PlayerController> donor, DecisionSpot spot)
      : _base(std::move(base)), _donor(std::move(donor)), _spot(spot) {}

  Task<bool> takeWidow(WidowContext context) override {
    Task<bool> own = _base->takeWidow(context);
    const bool answer = co_await std::move(own);
    Task<bool> other = _donor->takeWidow(context);
    const bool borrowed = co_await std::move(other);
    co_return _spot.kind == DecisionKind::widow ? borrowed : answer;
  }

  Task<CardList> discard(DiscardContext context) override {
    // Only one player is asked here, so the other has no put-back of its own in this round.
    Task<CardList> t = (_spot.kind == DecisionKind::putBack ? _donor : _base)->discard(context);
    co_return co_await std::move(t);
  }

  Task<Card> play(PlayContext context) override {
    Task<Card> own = _base->play(context);
    const Card answer = co_await std::move(own);
    // The trick holds the cards already down: none makes this a lead, one a second card, two a
    // third.
    const int position = static_cast<int>(context.trick.plays.size()) + 1;
    const DecisionKind kind = position == 1 ? DecisionKind::lead : position == 2 ? DecisionKind::second
                                                                                  : DecisionKind::third;
    // Kind and side must both match: at the spot for a defender's lead, a soloist's lead stays the
    // base's.
    if (kind != _spot.kind || (context.seat == context.soloist) != _spot.soloist) co_return answer;
    Task<Card> other = _donor->play(context);
    co_return co_await std::move(other);
  }

  void setMarks(const Marks& marks) override {
    _base->setMarks(marks);
    _donor->setMarks(marks);
  }

 private:
  std::unique_ptr<PlayerController> _base, _donor;
  DecisionSpot _spot;
};

}  // namespace

Strength borrowing(const Strength& base, const Strength& donor, const DecisionSpot& spot) {
  // base and donor are captured by reference and must outlive the returned strength; spot is
  // copied.
  return {spot.name, [&base, &donor, spot](PascalRandom& random) -> std::unique_ptr<PlayerController> {
            return std::make_unique<BorrowingSeat>(base.make(random), donor.make(random), spot);
          }};
}

}  // namespace tolvan::cli
