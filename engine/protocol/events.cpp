/*
 * Converts game events between JSON and typed values, and renumbers the seats inside them. Reading
 * branches on the "kind" string, while writing and renumbering dispatch on the variant through the
 * visitors ToJson and MapSeats. Only the text links the kinds written by ToJson to those tested in
 * gameEventFromJson, so both have to change together. An event type without an overload in either
 * visitor fails to compile, but a missing read branch shows only when such an event arrives and is
 * refused.
 */
#include "protocol/events.h"

#include <algorithm>

namespace tolvan {
namespace {

// The size test comes before the indexing, so a list of two or four entries is refused instead of
// being read past its end or cut short.
Marks marksOf(const std::vector<int>& list) {
  if (list.size() != 3) throw ProtocolException("a per-seat list needs three entries");
  return {list[0], list[1], list[2]};
}

std::vector<int> listOf(const Marks& marks) { return {marks[0], marks[1], marks[2]}; }

// An absent list becomes an explicit null, so the key is present for every seat, including those
// that may not see the cards.
Json cardsOrNull(const std::optional<CardList>& cards) { return cards ? encodeCards(*cards) : Json(nullptr); }

// Visitor that collects its result in j. Nothing clears j between calls, so each event needs a
// fresh ToJson; keys of an earlier event would otherwise stay in the object.
struct ToJson {
  Json j = Json::object();
  void kind(const char* k) { j["kind"] = k; }

  void operator()(const DealEvent& e) {
    kind("deal");
    j["hand"] = encodeCards(e.hand);
    j["round"] = e.round;
  }
  void operator()(const WidowOwnerEvent& e) {
    kind("widowOwner");
    j["seat"] = e.seat;
    j["widow"] = cardsOrNull(e.widow);
  }
  void operator()(const WidowDecisionEvent& e) {
    kind("widowDecision");
    j["seat"] = e.seat;
    j["taken"] = e.taken;
    j["points"] = e.points;
  }
  void operator()(const DiscardEvent& e) {
    kind("discard");
    j["seat"] = e.seat;
    j["cards"] = cardsOrNull(e.cards);
    j["points"] = e.points;
  }
  void operator()(const RolesEvent& e) {
    kind("roles");
    j["soloistSeat"] = e.soloistSeat;
    j["defenderSeats"] = e.defenderSeats;
  }
  void operator()(const TrickStartEvent& e) {
    kind("trickStart");
    j["leader"] = e.leader;
    j["trickIndex"] = e.trickIndex;
  }
  void operator()(const CardPlayedEvent& e) {
    kind("cardPlayed");
    j["seat"] = e.seat;
    j["card"] = e.card.number();
  }
  void operator()(const TrickWonEvent& e) {
    kind("trickWon");
    j["seat"] = e.seat;
    j["points"] = e.points;
  }
  void operator()(const RoundFinishedEvent& e) {
    kind("roundFinished");
    j["soloistSeat"] = e.soloistSeat;
    j["widowTaken"] = e.widowTaken;
    j["pointsPerSeat"] = e.pointsPerSeat;
  }
  void operator()(const RoundScoredEvent& e) {
    kind("roundScored");
    j["record"] = roundRecordToJson(e.record);
  }
  void operator()(const MatchFinishedEvent& e) {
    kind("matchFinished");
    j["tolvan"] = e.tolvan ? Json(*e.tolvan) : Json(nullptr);
    j["marks"] = e.marks;
  }
  void operator()(const TurnEvent& e) {
    kind("turn");
    j["seat"] = e.seat;
    j["thinking"] = e.thinking;
    // An absent deadline leaves the key out, unlike the null used for cards and for "tolvan"; the
    // reader matches this with readOptionalInt.
    if (e.deadlineMs) j["deadlineMs"] = *e.deadlineMs;
  }
};

// Each overload takes its event by value and changes that copy, so the caller's event keeps its
// server seats. The SeatMap is held by reference and has to outlive the visitor.
struct MapSeats {
  const SeatMap& toLocal;

  GameEvent operator()(DealEvent e) const { return e; }
  GameEvent operator()(WidowOwnerEvent e) const {
    e.seat = toLocal(e.seat);
    return e;
  }
  GameEvent operator()(WidowDecisionEvent e) const {
    e.seat = toLocal(e.seat);
    return e;
  }
  GameEvent operator()(DiscardEvent e) const {
    e.seat = toLocal(e.seat);
    return e;
  }
  GameEvent operator()(RolesEvent e) const {
    e.soloistSeat = toLocal(e.soloistSeat);
    // The entries are themselves seat numbers, so each value is mapped in place and the list order
    // stays as it was.
    for (int& s : e.defenderSeats) s = toLocal(s);
    return e;
  }
  GameEvent operator()(TrickStartEvent e) const {
    e.leader = toLocal(e.leader);
    return e;
  }
  GameEvent operator()(CardPlayedEvent e) const {
    e.seat = toLocal(e.seat);
    return e;
  }
  GameEvent operator()(TrickWonEvent e) const {
    e.seat = toLocal(e.seat);
    return e;
  }
  GameEvent operator()(RoundFinishedEvent e) const {
    e.soloistSeat = toLocal(e.soloistSeat);
    // Here the position in the list is the seat and the value is points, so the list goes through
    // mapSeatList; mapping the values would treat points as seats.
    e.pointsPerSeat = mapSeatList(e.pointsPerSeat, toLocal);
    return e;
  }
  GameEvent operator()(RoundScoredEvent e) const { return RoundScoredEvent{mapRecordSeats(e.record, toLocal)}; }
  GameEvent operator()(MatchFinishedEvent e) const {
    // With no seat named there is nothing to map, and the field stays empty.
    if (e.tolvan) e.tolvan = toLocal(*e.tolvan);
    e.marks = mapSeatList(e.marks, toLocal);
    return e;
  }
  GameEvent operator()(TurnEvent e) const {
    e.seat = toLocal(e.seat);
    return e;
  }
};

}  // namespace

// Splits the per-seat points into the soloist's share and the pair's. With soloistSeat 1 and
// points {20, 70, 30}, soloistPoints is 70, 20 + 30 = 50 is added to pairPoints, and the defenders
// are seats 0 and 2 in ascending order.
HandOutcome RoundFinishedEvent::toOutcome() const {
  const auto& points = pointsPerSeat;
  // Decoding checks neither the seat's range nor the list's length, so the index is tested here
  // before use. An empty list fails for every seat.
  if (soloistSeat < 0 || static_cast<std::size_t>(soloistSeat) >= points.size()) {
    throw ProtocolException("soloist seat outside the per-seat list");
  }
  HandOutcome outcome;
  outcome.soloist = soloistSeat;
  outcome.take = widowTaken;
  outcome.soloistPoints = points[static_cast<std::size_t>(soloistSeat)];
  std::size_t d = 0;
  for (std::size_t seat = 0; seat < points.size(); ++seat) {
    if (static_cast<int>(seat) == soloistSeat) continue;
    outcome.pairPoints += points[seat];
    // The bound keeps a longer list from writing past the defenders array; points of such extra
    // seats still count in pairPoints.
    if (d < outcome.defenders.size()) outcome.defenders[d++] = static_cast<int>(seat);
  }
  return outcome;
}

RoundRecord roundRecordFromJson(const Json& object) {
  requireObject(object);
  RoundRecord r;
  r.soloistSeat = readInt32(object, "soloistSeat");
  r.widowTaken = readBool(object, "widowTaken");
  r.soloistPoints = readInt32(object, "soloistPoints");
  r.pairPoints = readInt32(object, "pairPoints");
  r.marksBefore = marksOf(readIntList(object, "marksBefore"));
  r.marksAfter = marksOf(readIntList(object, "marksAfter"));
  return r;
}

Json roundRecordToJson(const RoundRecord& record) { return record.toJson(); }

// Only the seat number and the two mark lists depend on the numbering; the copied points and
// widowTaken stay valid under any mapping. Marks pass through a vector because mapSeatList works
// on lists, and marksOf checks the length again on the way back.
RoundRecord mapRecordSeats(const RoundRecord& record, const SeatMap& toLocal) {
  RoundRecord r = record;
  r.soloistSeat = toLocal(record.soloistSeat);
  r.marksBefore = marksOf(mapSeatList(listOf(record.marksBefore), toLocal));
  r.marksAfter = marksOf(mapSeatList(listOf(record.marksAfter), toLocal));
  return r;
}

GameEvent gameEventFromJson(const Json& o) {
  requireObject(o);
  // Read first, because it decides which other keys are required.
  const std::string kind = readString(o, "kind");
  if (kind == "deal") {
    DealEvent e;
    e.hand = readCards(o, "hand");
    e.round = readInt32(o, "round");
    return e;
  }
  if (kind == "widowOwner") {
    WidowOwnerEvent e;
    e.seat = readInt32(o, "seat");
    e.widow = readCardsOrNull(o, "widow");
    return e;
  }
  if (kind == "widowDecision") {
    WidowDecisionEvent e;
    e.seat = readInt32(o, "seat");
    e.taken = readBool(o, "taken");
    e.points = readInt32(o, "points");
    return e;
  }
  if (kind == "discard") {
    DiscardEvent e;
    e.seat = readInt32(o, "seat");
    e.cards = readCardsOrNull(o, "cards");
    e.points = readInt32(o, "points");
    return e;
  }
  if (kind == "roles") {
    RolesEvent e;
    e.soloistSeat = readInt32(o, "soloistSeat");
    e.defenderSeats = readIntList(o, "defenderSeats");
    return e;
  }
  if (kind == "trickStart") {
    TrickStartEvent e;
    e.leader = readInt32(o, "leader");
    e.trickIndex = readInt32(o, "trickIndex");
    return e;
  }
  if (kind == "cardPlayed") {
    CardPlayedEvent e;
    e.seat = readInt32(o, "seat");
    e.card = decodeCard(readInt(o, "card"));
    return e;
  }
  if (kind == "trickWon") {
    TrickWonEvent e;
    e.seat = readInt32(o, "seat");
    e.points = readInt32(o, "points");
    return e;
  }
  if (kind == "roundFinished") {
    RoundFinishedEvent e;
    e.soloistSeat = readInt32(o, "soloistSeat");
    e.widowTaken = readBool(o, "widowTaken");
    e.pointsPerSeat = readIntList(o, "pointsPerSeat");
    return e;
  }
  if (kind == "roundScored") return RoundScoredEvent{roundRecordFromJson(readObject(o, "record"))};
  if (kind == "matchFinished") {
    MatchFinishedEvent e;
    e.tolvan = readIntOrNull(o, "tolvan");
    e.marks = readIntList(o, "marks");
    return e;
  }
  if (kind == "turn") {
    TurnEvent e;
    e.seat = readInt32(o, "seat");
    e.thinking = readBool(o, "thinking");
    e.deadlineMs = readOptionalInt(o, "deadlineMs");
    return e;
  }
  // An unknown kind refuses the whole event, whereas an unknown error code is accepted as
  // ErrorCode::unknown.
  throw ProtocolException("unknown event kind: " + kind);
}

Json toJson(const GameEvent& event) {
  ToJson writer;
  // The writer is passed as a named object so that the visitor fills this very instance and its j
  // can be taken afterwards.
  std::visit(writer, event);
  // A member of a local is not moved implicitly on return, so without std::move the whole JSON
  // tree would be copied.
  return std::move(writer.j);
}

GameEvent mapSeats(const GameEvent& event, const SeatMap& toLocal) { return std::visit(MapSeats{toLocal}, event); }

}  // namespace tolvan
