// Decision requests: the server asks one seat for its widow answer, its
// put-back or its card. Each carries an identifier that the answer repeats;
// toContext turns a request into the context a local seat answers.
#pragma once

#include <variant>
#include <vector>

#include "protocol/wire.h"
#include "rules/controller.h"
#include "rules/trick.h"

namespace tolvan {

struct DecisionRequest {
  std::int64_t id = 0;
  int seat = 0;
  friend bool operator==(const DecisionRequest&, const DecisionRequest&) = default;
};

struct TakeWidowRequest : DecisionRequest {
  CardList hand;
  CardList widow;
  std::vector<int> marks;
  WidowContext toContext() const;
  friend bool operator==(const TakeWidowRequest&, const TakeWidowRequest&) = default;
};

struct DiscardRequest : DecisionRequest {
  CardList hand;
  CardList dealtHand;
  CardList widow;
  DiscardContext toContext(const GameRules& rules) const;
  friend bool operator==(const DiscardRequest&, const DiscardRequest&) = default;
};

struct TrickDto {
  int leader = 0;
  std::vector<PlayedCard> plays;
  friend bool operator==(const TrickDto&, const TrickDto&) = default;
};

struct PlayRequest : DecisionRequest {
  CardList hand;
  CardList legalCards;
  int trickLeader = 0;
  std::vector<PlayedCard> trickPlays;
  std::vector<TrickDto> completedTricks;
  int soloistSeat = 0;
  std::vector<int> trickPoints;
  PlayContext toContext(const GameRules& rules) const;
  friend bool operator==(const PlayRequest&, const PlayRequest&) = default;
};

using AnyRequest = std::variant<TakeWidowRequest, DiscardRequest, PlayRequest>;

AnyRequest decisionRequestFromJson(const Json& object);
Json toJson(const AnyRequest& request);
AnyRequest mapSeats(const AnyRequest& request, const SeatMap& toLocal);
const DecisionRequest& requestBase(const AnyRequest& request);

}  // namespace tolvan
