// What this client saw of an online match's deals, and their check once the
// server reveals the match's secret: the commitment sent before the first
// card must be the hash of the reveal, and every hand, widow and card seen
// must come from the deals that secret makes. Cards are kept as card masks,
// so a catch-up that replays a round notes nothing twice.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/messages.h"

namespace tolvan {

enum class FairDealVerdict { pending, verified, mismatch };

// One round as seen from one seat (server seats).
struct SeenRound {
  CardMask hand = 0;
  std::optional<CardMask> widow;
  std::array<CardMask, 3> plays{};
  friend bool operator==(const SeenRound&, const SeenRound&) = default;
};

// Pure: whether the reveal (seed, salt) answers the commitment and makes
// every round seen by the person at mySeat.
bool dealsMatch(std::string_view commitment, std::int64_t seed, std::string_view salt, int mySeat,
                const std::map<int, SeenRound>& rounds);

class FairDealLog {
 public:
  // Every server message in arrival order; mySeat is the person's server seat.
  void note(const ServerMessage& message, int mySeat);

  const std::string& commitment() const { return _commitment; }
  FairDealVerdict verdict() const { return _verdict; }
  int roundsSeen() const { return static_cast<int>(_rounds.size()); }
  const std::map<int, SeenRound>& rounds() const { return _rounds; }

 private:
  std::string _commitment;
  std::map<int, SeenRound> _rounds;
  int _round = -1;
  FairDealVerdict _verdict = FairDealVerdict::pending;
};

}  // namespace tolvan
