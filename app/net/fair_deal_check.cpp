/*
 * Gathers the cards seen in each round and, when the secret is revealed, deals the same rounds
 * again to compare. note files events under the round of the latest deal and keeps them until a
 * reveal arrives. dealsMatch then decides the verdict from those records alone.
 */
#include "net/fair_deal_check.h"

#include "fairness/fair_deal.h"

namespace tolvan {

bool dealsMatch(std::string_view commitment, std::int64_t seed, std::string_view salt, int mySeat,
                const std::map<int, SeenRound>& rounds) {
  if (mySeat < 0 || mySeat > 2) return false;
  if (seedCommitment(seed, salt) != commitment) return false;
  // The deals below are made from the salt alone, so this check ties the revealed seed to the same
  // salt.
  if (seed != static_cast<std::int64_t>(computerSeedOf(salt))) return false;
  for (const auto& [round, seen] : rounds) {
    const std::optional<Deal> deal = fairDeal(salt, round);
    if (!deal) return false;
    const CardMask widow = cardMask(deal->widow);
    if (seen.hand != cardMask(deal->hands[static_cast<std::size_t>(mySeat)])) return false;
    if (seen.widow && *seen.widow != widow) return false;
    // The soloist may play what they took from the widow.
    for (std::size_t seat = 0; seat < 3; ++seat) {
      // Masking out the dealt hand and the widow leaves the cards that seat could not have held;
      // one remaining bit fails the check. The widow is allowed for every seat because the record
      // does not say who was soloist.
      if (seen.plays[seat] & ~(cardMask(deal->hands[seat]) | widow)) return false;
    }
  }
  return true;
}

void FairDealLog::note(const ServerMessage& message, int mySeat) {
  if (const auto* started = std::get_if<GameStartedMsg>(&message)) {
    // A rejoin repeats the match's commitment; another one is a new match.
    if (started->seedCommitment != _commitment) *this = FairDealLog{};
    _commitment = started->seedCommitment;
  } else if (const auto* event = std::get_if<GameEventMsg>(&message)) {
    if (const auto* deal = std::get_if<DealEvent>(&event->event)) {
      if (deal->round < 0) return;
      _round = deal->round;
      // The hand is assigned and plays are merged with OR, so replaying a round leaves its record
      // unchanged.
      _rounds[_round].hand = cardMask(deal->hand);
    } else if (_round < 0) {
      return;
    } else if (const auto* owner = std::get_if<WidowOwnerEvent>(&event->event)) {
      if (owner->widow) _rounds[_round].widow = cardMask(*owner->widow);
    } else if (const auto* played = std::get_if<CardPlayedEvent>(&event->event)) {
      if (played->seat >= 0 && played->seat < 3) {
        _rounds[_round].plays[static_cast<std::size_t>(played->seat)] |= cardBit(played->card);
      }
    }
  } else if (const auto* reveal = std::get_if<SeedRevealMsg>(&message)) {
    // Without a commitment there is nothing to check the reveal against, so the verdict stays
    // pending.
    if (_commitment.empty()) return;
    _verdict = dealsMatch(_commitment, reveal->seed, reveal->salt, mySeat, _rounds) ? FairDealVerdict::verified
                                                                                     : FairDealVerdict::mismatch;
  }
}

}  // namespace tolvan
