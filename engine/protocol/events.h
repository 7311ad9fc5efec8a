// Game events: what the server tells each seat about the match, one value type
// per kind. Events arrive as the object under "event"; decoding reads the keys
// in table order and stops at the first failure; mapSeats turns server seats
// into local ones and builds a new event.
#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "protocol/wire.h"
#include "rules/hand_engine.h"
#include "rules/match_engine.h"

namespace tolvan {

struct DealEvent {
  CardList hand;
  int round = 0;
  friend bool operator==(const DealEvent&, const DealEvent&) = default;
};

struct WidowOwnerEvent {
  int seat = 0;
  std::optional<CardList> widow;  // only for the seat that may see it
  friend bool operator==(const WidowOwnerEvent&, const WidowOwnerEvent&) = default;
};

struct WidowDecisionEvent {
  int seat = 0;
  bool taken = false;
  int points = 0;
  friend bool operator==(const WidowDecisionEvent&, const WidowDecisionEvent&) = default;
};

struct DiscardEvent {
  int seat = 0;
  std::optional<CardList> cards;  // only for the seat that put them back
  int points = 0;
  friend bool operator==(const DiscardEvent&, const DiscardEvent&) = default;
};

struct RolesEvent {
  int soloistSeat = 0;
  std::vector<int> defenderSeats;
  friend bool operator==(const RolesEvent&, const RolesEvent&) = default;
};

struct TrickStartEvent {
  int leader = 0;
  int trickIndex = 0;
  friend bool operator==(const TrickStartEvent&, const TrickStartEvent&) = default;
};

struct CardPlayedEvent {
  int seat = 0;
  Card card;
  friend bool operator==(const CardPlayedEvent&, const CardPlayedEvent&) = default;
};

struct TrickWonEvent {
  int seat = 0;
  int points = 0;
  friend bool operator==(const TrickWonEvent&, const TrickWonEvent&) = default;
};

struct RoundFinishedEvent {
  int soloistSeat = 0;
  bool widowTaken = false;
  std::vector<int> pointsPerSeat;
  HandOutcome toOutcome() const;
  friend bool operator==(const RoundFinishedEvent&, const RoundFinishedEvent&) = default;
};

struct RoundScoredEvent {
  RoundRecord record;
  friend bool operator==(const RoundScoredEvent&, const RoundScoredEvent&) = default;
};

struct MatchFinishedEvent {
  std::optional<int> tolvan;  // none when nobody lost
  std::vector<int> marks;
  friend bool operator==(const MatchFinishedEvent&, const MatchFinishedEvent&) = default;
};

struct TurnEvent {
  int seat = 0;
  bool thinking = false;
  // How long the person has to answer, from the server's turn clock; older
  // servers do not say.
  std::optional<std::int64_t> deadlineMs = std::nullopt;
  friend bool operator==(const TurnEvent&, const TurnEvent&) = default;
};

using GameEvent = std::variant<DealEvent, WidowOwnerEvent, WidowDecisionEvent, DiscardEvent, RolesEvent,
                               TrickStartEvent, CardPlayedEvent, TrickWonEvent, RoundFinishedEvent,
                               RoundScoredEvent, MatchFinishedEvent, TurnEvent>;

GameEvent gameEventFromJson(const Json& object);
Json toJson(const GameEvent& event);
GameEvent mapSeats(const GameEvent& event, const SeatMap& toLocal);

// The round record inside "roundScored" and "resyncStart".
RoundRecord roundRecordFromJson(const Json& object);
Json roundRecordToJson(const RoundRecord& record);
RoundRecord mapRecordSeats(const RoundRecord& record, const SeatMap& toLocal);

}  // namespace tolvan
