// The message types of the protocol in both directions. Client messages are
// encoded by the client and decoded by the server; server messages the other
// way round. Every message is the envelope ("v", "type") followed by its keys
// in a fixed order; decoders read them in that order and stop at the first
// failure with a ProtocolException.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "protocol/error_code.h"
#include "protocol/events.h"
#include "protocol/requests.h"
#include "protocol/wire.h"

namespace tolvan {

// ----- client to server -----

struct CreateRoom {
  std::string name;
  int aiSkill = 0;
  GameRules rules;
  friend bool operator==(const CreateRoom&, const CreateRoom&) = default;
};
struct JoinRoom {
  std::string code;
  std::string name;
  friend bool operator==(const JoinRoom&, const JoinRoom&) = default;
};
struct Rejoin {
  std::string code;
  std::string token;
  friend bool operator==(const Rejoin&, const Rejoin&) = default;
};
struct QuickMatch {
  std::string name;
  int aiSkill = 0;
  GameRules rules;
  friend bool operator==(const QuickMatch&, const QuickMatch&) = default;
};
struct StartGame {
  friend bool operator==(const StartGame&, const StartGame&) = default;
};
struct LeaveRoom {
  friend bool operator==(const LeaveRoom&, const LeaveRoom&) = default;
};
struct TakeWidowAnswer {
  std::int64_t id = 0;
  bool take = false;
  friend bool operator==(const TakeWidowAnswer&, const TakeWidowAnswer&) = default;
};
struct DiscardAnswer {
  std::int64_t id = 0;
  CardList cards;
  friend bool operator==(const DiscardAnswer&, const DiscardAnswer&) = default;
};
// After a finished match: this person wants another one at the same table.
struct Rematch {
  friend bool operator==(const Rematch&, const Rematch&) = default;
};
struct PlayAnswer {
  std::int64_t id = 0;
  Card card;
  friend bool operator==(const PlayAnswer&, const PlayAnswer&) = default;
};

using ClientMessage = std::variant<CreateRoom, JoinRoom, Rejoin, QuickMatch, StartGame, LeaveRoom,
                                   TakeWidowAnswer, DiscardAnswer, PlayAnswer, Rematch>;

std::string wireType(const ClientMessage& message);
// The payload keys in order, without "v" and "type".
Json payload(const ClientMessage& message);
std::string encode(const ClientMessage& message);
// Throws ProtocolException; rules the rules reader rejects fail with
// "invalid rules: " and the reader's message.
ClientMessage decodeClientMessage(std::string_view text);

// ----- server to client -----

struct SeatDto {
  int seat = 0;
  std::string name;
  bool isAi = false;
  bool connected = false;
  // Keys older peers leave out and ignore: how long until the computer takes
  // over a dropped person's seat, and whether the person wants a rematch.
  std::optional<std::int64_t> takeoverMs = std::nullopt;
  std::optional<bool> rematch = std::nullopt;
  Json toJson() const;
  friend bool operator==(const SeatDto&, const SeatDto&) = default;
};

struct RoomStateMsg {
  std::string code;
  std::vector<SeatDto> seats;
  int hostSeat = 0;
  int yourSeat = 0;
  bool started = false;
  // The table's terms, which older servers do not send.
  std::optional<int> aiSkill = std::nullopt;
  std::optional<GameRules> rules = std::nullopt;
  friend bool operator==(const RoomStateMsg&, const RoomStateMsg&) = default;
};
struct SessionTokenMsg {
  std::string token;
  int seat = 0;
  friend bool operator==(const SessionTokenMsg&, const SessionTokenMsg&) = default;
};
struct GameStartedMsg {
  GameRules rules;
  std::string seedCommitment;
  friend bool operator==(const GameStartedMsg&, const GameStartedMsg&) = default;
};
struct GameEventMsg {
  GameEvent event;
  friend bool operator==(const GameEventMsg&, const GameEventMsg&) = default;
};
struct DecisionRequestMsg {
  AnyRequest request;
  friend bool operator==(const DecisionRequestMsg&, const DecisionRequestMsg&) = default;
};
struct ResyncStartMsg {
  std::vector<int> marks;
  std::vector<RoundRecord> history;
  // A key older peers leave out and ignore: the round records of the whole
  // catch-up, when "resyncHistory" pieces carry the ones this frame has no room for.
  std::optional<int> rounds = std::nullopt;
  friend bool operator==(const ResyncStartMsg&, const ResyncStartMsg&) = default;
};
// The next round records of a catch-up, in order, after "resyncStart".
struct ResyncHistoryMsg {
  std::vector<RoundRecord> history;
  friend bool operator==(const ResyncHistoryMsg&, const ResyncHistoryMsg&) = default;
};
struct ResyncEndMsg {
  friend bool operator==(const ResyncEndMsg&, const ResyncEndMsg&) = default;
};
struct SeedRevealMsg {
  std::int64_t seed = 0;
  std::string salt;
  friend bool operator==(const SeedRevealMsg&, const SeedRevealMsg&) = default;
};
struct ErrorMsg {
  ErrorCode code = ErrorCode::unknown;
  std::string message;
  friend bool operator==(const ErrorMsg&, const ErrorMsg&) = default;
};
struct PongMsg {
  friend bool operator==(const PongMsg&, const PongMsg&) = default;
};

using ServerMessage = std::variant<RoomStateMsg, SessionTokenMsg, GameStartedMsg, GameEventMsg,
                                   DecisionRequestMsg, ResyncStartMsg, ResyncEndMsg, SeedRevealMsg, ErrorMsg,
                                   PongMsg, ResyncHistoryMsg>;

std::string wireType(const ServerMessage& message);
std::string encode(const ServerMessage& message);
// The start of a catch-up and as many "resyncHistory" pieces as the records
// need so that no frame passes the frame limit; the records keep their order.
std::vector<ServerMessage> resyncFrames(std::vector<int> marks, const std::vector<RoundRecord>& history);
// Throws ProtocolException; rules the rules reader rejects inside
// "gameStarted" fail with the reader's FormatError.
ServerMessage decodeServerMessage(std::string_view text);

}  // namespace tolvan
