#include "computer_seats.h"

namespace tolvan::server {
namespace {

// Until the engine's opponents are in, every strength takes the widow, puts
// back the first cards and plays the first legal card.
class FirstLegalSeat : public PlayerController {
 public:
  Task<bool> takeWidow(WidowContext) override { co_return true; }
  Task<CardList> discard(DiscardContext c) override {
    co_return CardList(c.hand.begin(), c.hand.begin() + c.rules.widowSize);
  }
  Task<Card> play(PlayContext c) override { co_return c.legal[0]; }
};

}  // namespace

std::unique_ptr<PlayerController> computerSeat(int, PascalRandom&) { return std::make_unique<FirstLegalSeat>(); }

}  // namespace tolvan::server
