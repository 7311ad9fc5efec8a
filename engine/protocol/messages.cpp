/*
 * Turns protocol messages into JSON text and back, and cuts a long match history into frames that
 * respect the size limit. Encoding takes the type string from wireType, wraps it in an envelope
 * and adds the message's keys. Decoding opens the envelope, reads "type" and builds the message of
 * the matching branch, throwing if none matches. The strings in wireType and in the decoders have
 * to agree, as no shared table ties them together. resyncFrames measures its pieces with the same
 * encoder that writes them, so a change to the encoding carries over to the measuring.
 */
#include "protocol/messages.h"

namespace tolvan {
namespace {

// Joins several lambdas into one visitor. The using declaration brings every base's call operator
// into one overload set; without it a call would be ambiguous between the bases. Since std::visit
// needs a match for each alternative, a message type without a lambda fails to compile.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Lets Overloaded{...} deduce its bases, since lambda types have no names to write out.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

GameRules clientRules(const Json& object) {
  // Read outside the try block, which covers only the rules reader: the "invalid rules: " prefix
  // is meant for rules that are there but do not parse, not for a missing "rules" key.
  const Json& rules = readObject(object, "rules");
  try {
    return GameRules::fromJson(rules);
  } catch (const FormatError& e) {
    throw ProtocolException(std::string("invalid rules: ") + e.what());
  }
}

Card readCard(const Json& object, std::string_view key) { return decodeCard(readInt(object, key)); }

}  // namespace

// ----- client messages -----

std::string wireType(const ClientMessage& message) {
  // std::visit needs the same return type from every lambda. All of them return const char*, which
  // becomes a std::string only on return.
  return std::visit(Overloaded{
                        [](const CreateRoom&) { return "createRoom"; },
                        [](const JoinRoom&) { return "joinRoom"; },
                        [](const Rejoin&) { return "rejoin"; },
                        [](const QuickMatch&) { return "quickMatch"; },
                        [](const StartGame&) { return "startGame"; },
                        [](const LeaveRoom&) { return "leaveRoom"; },
                        [](const TakeWidowAnswer&) { return "takeWidowAnswer"; },
                        [](const DiscardAnswer&) { return "discardAnswer"; },
                        [](const PlayAnswer&) { return "playAnswer"; },
                        [](const Rematch&) { return "rematch"; },
                    },
                    message);
}

Json payload(const ClientMessage& message) {
  // Starts as an object and not as null, so messages without keys, such as StartGame, still give
  // an empty object that encode can walk through.
  Json j = Json::object();
  std::visit(Overloaded{
                 [&](const CreateRoom& m) {
                   j["name"] = m.name;
                   j["aiSkill"] = m.aiSkill;
                   j["rules"] = m.rules.toJson();
                 },
                 [&](const JoinRoom& m) {
                   j["code"] = m.code;
                   j["name"] = m.name;
                 },
                 [&](const Rejoin& m) {
                   j["code"] = m.code;
                   j["token"] = m.token;
                 },
                 [&](const QuickMatch& m) {
                   j["name"] = m.name;
                   j["aiSkill"] = m.aiSkill;
                   j["rules"] = m.rules.toJson();
                 },
                 [](const StartGame&) {},
                 [](const LeaveRoom&) {},
                 [&](const TakeWidowAnswer& m) {
                   j["id"] = m.id;
                   j["take"] = m.take;
                 },
                 [&](const DiscardAnswer& m) {
                   j["id"] = m.id;
                   j["cards"] = encodeCards(m.cards);
                 },
                 [&](const PlayAnswer& m) {
                   j["id"] = m.id;
                   j["card"] = m.card.number();
                 },
                 [](const Rematch&) {},
             },
             message);
  return j;
}

std::string encode(const ClientMessage& message) {
  Json j = envelope(wireType(message));
  // Kept in a named object because begin() and end() have to come from the same one; calling
  // payload twice would give iterators into two different objects.
  const Json keys = payload(message);
  // Assignment by key replaces what is already there, so a payload key named "v" or "type" would
  // overwrite the envelope.
  for (auto it = keys.begin(); it != keys.end(); ++it) j[it.key()] = *it;
  return j.dump();
}

ClientMessage decodeClientMessage(std::string_view text) {
  const Json o = decodeEnvelope(text);
  const std::string type = readString(o, "type");
  // Both messages carry the same three keys, so they are read once and the type is tested again
  // only to choose the result.
  if (type == "createRoom" || type == "quickMatch") {
    std::string name = readString(o, "name");
    const int aiSkill = readInt32(o, "aiSkill");
    const GameRules rules = clientRules(o);
    if (type == "createRoom") return CreateRoom{std::move(name), aiSkill, rules};
    return QuickMatch{std::move(name), aiSkill, rules};
  }
  if (type == "joinRoom") {
    std::string code = readString(o, "code");
    // Members in braces are initialised from left to right, and the code was read in the statement
    // before, so a frame lacking both keys fails on "code".
    return JoinRoom{std::move(code), readString(o, "name")};
  }
  if (type == "rejoin") {
    std::string code = readString(o, "code");
    return Rejoin{std::move(code), readString(o, "token")};
  }
  if (type == "startGame") return StartGame{};
  if (type == "leaveRoom") return LeaveRoom{};
  if (type == "rematch") return Rematch{};
  if (type == "takeWidowAnswer") {
    const std::int64_t id = readInt(o, "id");
    // The id is read ahead of the answer itself, as in the other two answer messages, which keeps
    // the order of failures the same for all three.
    return TakeWidowAnswer{id, readBool(o, "take")};
  }
  if (type == "discardAnswer") {
    const std::int64_t id = readInt(o, "id");
    return DiscardAnswer{id, readCards(o, "cards")};
  }
  if (type == "playAnswer") {
    const std::int64_t id = readInt(o, "id");
    return PlayAnswer{id, readCard(o, "card")};
  }
  throw ProtocolException("unknown client message type: " + type);
}

// ----- server messages -----

Json SeatDto::toJson() const {
  Json j = Json::object();
  j["seat"] = seat;
  j["name"] = name;
  j["isAi"] = isAi;
  j["connected"] = connected;
  // These tests ask whether a value is present, not what it is: a rematch of false or a takeoverMs
  // of 0 is still written. Only an empty optional leaves its key out, which the reader takes as
  // not stated.
  if (takeoverMs) j["takeoverMs"] = *takeoverMs;
  if (rematch) j["rematch"] = *rematch;
  return j;
}

std::string wireType(const ServerMessage& message) {
  return std::visit(Overloaded{
                        [](const RoomStateMsg&) { return "roomState"; },
                        [](const SessionTokenMsg&) { return "sessionToken"; },
                        [](const GameStartedMsg&) { return "gameStarted"; },
                        [](const GameEventMsg&) { return "event"; },
                        [](const DecisionRequestMsg&) { return "request"; },
                        [](const ResyncStartMsg&) { return "resyncStart"; },
                        [](const ResyncEndMsg&) { return "resyncEnd"; },
                        [](const SeedRevealMsg&) { return "seedReveal"; },
                        [](const ErrorMsg&) { return "error"; },
                        [](const PongMsg&) { return "pong"; },
                        [](const ResyncHistoryMsg&) { return "resyncHistory"; },
                    },
                    message);
}

std::string encode(const ServerMessage& message) {
  // The keys go straight into the envelope, with no separate payload step as for client messages.
  Json j = envelope(wireType(message));
  std::visit(Overloaded{
                 [&](const RoomStateMsg& m) {
                   j["code"] = m.code;
                   Json seats = Json::array();
                   for (const SeatDto& s : m.seats) seats.push_back(s.toJson());
                   j["seats"] = std::move(seats);
                   j["hostSeat"] = m.hostSeat;
                   j["yourSeat"] = m.yourSeat;
                   j["started"] = m.started;
                   // A strength of 0 is a real value and is sent; only an unset one is left out.
                   if (m.aiSkill) j["aiSkill"] = *m.aiSkill;
                   if (m.rules) j["rules"] = m.rules->toJson();
                 },
                 [&](const SessionTokenMsg& m) {
                   j["token"] = m.token;
                   j["seat"] = m.seat;
                 },
                 [&](const GameStartedMsg& m) {
                   j["rules"] = m.rules.toJson();
                   j["seedCommitment"] = m.seedCommitment;
                 },
                 [&](const GameEventMsg& m) { j["event"] = toJson(m.event); },
                 [&](const DecisionRequestMsg& m) { j["request"] = toJson(m.request); },
                 [&](const ResyncStartMsg& m) {
                   j["marks"] = m.marks;
                   Json history = Json::array();
                   for (const RoundRecord& r : m.history) history.push_back(roundRecordToJson(r));
                   j["history"] = std::move(history);
                   // Left out when unset, so a start frame without a total differs from one that
                   // announces 0 rounds.
                   if (m.rounds) j["rounds"] = *m.rounds;
                 },
                 [&](const ResyncHistoryMsg& m) {
                   Json history = Json::array();
                   for (const RoundRecord& r : m.history) history.push_back(roundRecordToJson(r));
                   j["history"] = std::move(history);
                 },
                 [](const ResyncEndMsg&) {},
                 [&](const SeedRevealMsg& m) {
                   j["seed"] = m.seed;
                   j["salt"] = m.salt;
                 },
                 [&](const ErrorMsg& m) {
                   // ErrorCode::unknown goes out as "unknown", so a code that was not recognised
                   // on reading cannot be passed on under its first text.
                   j["code"] = wireText(m.code);
                   j["message"] = m.message;
                 },
                 [](const PongMsg&) {},
             },
             message);
  return j.dump();
}

ServerMessage decodeServerMessage(std::string_view text) {
  const Json o = decodeEnvelope(text);
  const std::string type = readString(o, "type");
  if (type == "roomState") {
    RoomStateMsg m;
    m.code = readString(o, "code");
    for (const Json& element : readList(o, "seats")) {
      requireObject(element);
      SeatDto s;
      s.seat = readInt32(element, "seat");
      s.name = readString(element, "name");
      s.isAi = readBool(element, "isAi");
      s.connected = readBool(element, "connected");
      s.takeoverMs = readOptionalInt(element, "takeoverMs");
      s.rematch = readOptionalBool(element, "rematch");
      // The seats keep the order of the list, and "seat" is taken as sent; it is not compared with
      // the position.
      m.seats.push_back(std::move(s));
    }
    m.hostSeat = readInt32(o, "hostSeat");
    m.yourSeat = readInt32(o, "yourSeat");
    m.started = readBool(o, "started");
    if (const auto skill = readOptionalInt(o, "aiSkill")) {
      // The range is tested on the 64-bit value before it is narrowed, so a number such as
      // 4294967296 is refused instead of possibly turning into 0. Values 0 and 3 pass, 4 throws,
      // and a missing key leaves aiSkill empty.
      if (*skill < 0 || *skill > 3) throw ProtocolException("expected a strength 0 to 3 at \"aiSkill\"");
      m.aiSkill = static_cast<int>(*skill);
    }
    // Missing rules are accepted, but rules that are present have to be valid: clientRules turns a
    // reader failure into a ProtocolException.
    if (hasKey(o, "rules")) m.rules = clientRules(o);
    return m;
  }
  if (type == "sessionToken") {
    SessionTokenMsg m;
    m.token = readString(o, "token");
    m.seat = readInt32(o, "seat");
    return m;
  }
  if (type == "gameStarted") {
    GameStartedMsg m;
    // Calls the rules reader directly and not through clientRules, so a caller has to expect
    // FormatError here besides ProtocolException.
    m.rules = GameRules::fromJson(readObject(o, "rules"));
    m.seedCommitment = readString(o, "seedCommitment");
    return m;
  }
  if (type == "event") return GameEventMsg{gameEventFromJson(readObject(o, "event"))};
  if (type == "request") return DecisionRequestMsg{decisionRequestFromJson(readObject(o, "request"))};
  if (type == "resyncStart") {
    ResyncStartMsg m;
    m.marks = readIntList(o, "marks");
    for (const Json& element : readList(o, "history")) m.history.push_back(roundRecordFromJson(element));
    if (const auto rounds = readOptionalInt(o, "rounds")) {
      // The total covers this frame's records too, so it cannot be smaller than their number: with
      // 5 records here, 3 is refused and 5 means that no more follow. The history has to be read
      // before this test, and the test has to come before the narrowing to int.
      if (*rounds < static_cast<std::int64_t>(m.history.size()) || *rounds > kRoundLimit) {
        throw ProtocolException("expected a count of rounds at \"rounds\"");
      }
      m.rounds = static_cast<int>(*rounds);
    }
    return m;
  }
  if (type == "resyncHistory") {
    ResyncHistoryMsg m;
    for (const Json& element : readList(o, "history")) m.history.push_back(roundRecordFromJson(element));
    return m;
  }
  if (type == "resyncEnd") return ResyncEndMsg{};
  if (type == "seedReveal") {
    SeedRevealMsg m;
    m.seed = readInt(o, "seed");
    m.salt = readStringOr(o, "salt");
    return m;
  }
  if (type == "error") {
    ErrorMsg m;
    // An unfamiliar code does not fail the frame; it becomes unknown, and the message text still
    // reaches the reader.
    m.code = errorCodeOf(readString(o, "code"));
    m.message = readString(o, "message");
    return m;
  }
  if (type == "pong") return PongMsg{};
  throw ProtocolException("unknown server message type: " + type);
}

}  // namespace tolvan

namespace tolvan {

// Fills one piece at a time and closes it when the next record would not fit. Taking 1000 as the
// limit, 100 for the empty start and 300 for each record, the length goes to 400, then 701 with a
// comma; the third would make 1002, so it opens a "resyncHistory" piece.
std::vector<ServerMessage> resyncFrames(std::vector<int> marks, const std::vector<RoundRecord>& history) {
  std::vector<ServerMessage> frames;
  // The total is set before the empty form is measured, so that its digits are part of the counted
  // length. It counts the whole history, not the records that end up in this frame.
  ResyncStartMsg start{std::move(marks), {}, static_cast<int>(history.size())};
  // A piece's length is its empty form plus each record and a comma between
  // two: compact JSON adds nothing else, and every character is ASCII.
  std::size_t length = encode(start).size();
  const std::size_t emptyPiece = encode(ResyncHistoryMsg{}).size();
  // Points at the history being filled, first the start's and later that of the piece in more. It
  // has to be set anew whenever a piece is closed, because the old target has been moved away.
  std::vector<RoundRecord>* piece = &start.history;
  std::optional<ResyncHistoryMsg> more;
  for (const RoundRecord& record : history) {
    const std::size_t added = roundRecordToJson(record).dump().size() + (piece->empty() ? 0 : 1);
    // A piece that reaches the limit exactly is still allowed. The test for emptiness comes first,
    // so a piece is never closed before it holds a record.
    if (!piece->empty() && length + added > kMaxFrameChars) {
      // Once more holds a piece, the start is already in frames; testing it first keeps the start
      // from being sent twice.
      if (more) frames.emplace_back(std::move(*more));
      else frames.emplace_back(std::move(start));
      // Replaces the moved-from message with a new one, whose history is certain to be empty.
      more.emplace();
      piece = &more->history;
      // Measured again instead of using added, which counts a comma that the first record of a
      // piece does not have.
      length = emptyPiece + roundRecordToJson(record).dump().size();
    } else {
      length += added;
    }
    // Appended only after the length is settled, since the tests above ask whether the piece was
    // empty before this record.
    piece->push_back(record);
  }
  // The last piece is still open when the loop ends. With an empty history that is the start
  // itself, so the result holds at least one frame, here with rounds 0.
  if (more) frames.emplace_back(std::move(*more));
  else frames.emplace_back(std::move(start));
  return frames;
}

}  // namespace tolvan
