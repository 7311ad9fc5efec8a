/*
 * Converts the three kinds of decision request between structs and JSON, renumbers their seats for
 * the local table and builds the contexts that a seat answers from. Decoding picks the struct by
 * "kind" and fills it through the typed readers, which throw ProtocolException on a wrong value.
 * Encoding and seat mapping dispatch over the AnyRequest variant with visitors. Decoding checks
 * types and card numbers but not list lengths: the size of a trick and the three entries of a
 * per-seat list are checked once toContext or mapSeats uses them.
 */
#include "protocol/requests.h"

namespace tolvan {
namespace {

// The seat only has to fit 32 bits here. The card is read as 64 bits so that decodeCard sees the
// number as sent and can name it in its error.
PlayedCard readPlay(const Json& value) {
  requireObject(value);
  PlayedCard p;
  p.seat = readInt32(value, "seat");
  p.card = decodeCard(readInt(value, "card"));
  return p;
}

std::vector<PlayedCard> readPlays(const Json& object, std::string_view key) {
  std::vector<PlayedCard> plays;
  for (const Json& element : readList(object, key)) plays.push_back(readPlay(element));
  return plays;
}

Json playsToJson(const std::vector<PlayedCard>& plays) {
  Json array = Json::array();
  for (const PlayedCard& p : plays) {
    Json j = Json::object();
    j["seat"] = p.seat;
    j["card"] = p.card.number();
    array.push_back(std::move(j));
  }
  return array;
}

// A trick holds at most three plays; anything longer is not a trick.
Trick trickOf(int leader, const std::vector<PlayedCard>& plays, const GameRules& rules) {
  // Tested before the loop, so no play of an overlong list reaches Trick::add. Fewer than three
  // plays are fine: a trick in progress has them.
  if (plays.size() > 3) throw ProtocolException("too many plays in a trick");
  Trick trick{leader, rules, {}};
  for (const PlayedCard& p : plays) trick.add(p.seat, p.card);
  return trick;
}

SeatPoints pointsOf(const std::vector<int>& list) {
  // readIntList accepts any length, so this guards the three index reads below.
  if (list.size() != 3) throw ProtocolException("a per-seat list needs three entries");
  return {list[0], list[1], list[2]};
}

struct ToJson {
  Json operator()(const TakeWidowRequest& r) const {
    Json j = head("takeWidow", r);
    j["hand"] = encodeCards(r.hand);
    j["widow"] = encodeCards(r.widow);
    j["marks"] = r.marks;
    return j;
  }
  Json operator()(const DiscardRequest& r) const {
    Json j = head("discard", r);
    j["hand"] = encodeCards(r.hand);
    j["dealtHand"] = encodeCards(r.dealtHand);
    j["widow"] = encodeCards(r.widow);
    return j;
  }
  Json operator()(const PlayRequest& r) const {
    Json j = head("play", r);
    j["hand"] = encodeCards(r.hand);
    j["legalCards"] = encodeCards(r.legalCards);
    j["trickLeader"] = r.trickLeader;
    j["trickPlays"] = playsToJson(r.trickPlays);
    Json tricks = Json::array();
    for (const TrickDto& t : r.completedTricks) {
      Json tj = Json::object();
      tj["leader"] = t.leader;
      tj["plays"] = playsToJson(t.plays);
      tricks.push_back(std::move(tj));
    }
    j["completedTricks"] = std::move(tricks);
    j["soloistSeat"] = r.soloistSeat;
    j["trickPoints"] = r.trickPoints;
    return j;
  }
  // The kind strings passed here must match the ones decisionRequestFromJson compares with, or an
  // encoded request cannot be read back.
  static Json head(const char* kind, const DecisionRequest& r) {
    Json j = Json::object();
    j["kind"] = kind;
    j["id"] = r.id;
    j["seat"] = r.seat;
    return j;
  }
};

// The operators take the request by value and change that copy, so the caller's request keeps its
// server seats. toLocal is held by reference, which is enough for the one visit in mapSeats.
struct MapSeats {
  const SeatMap& toLocal;
  AnyRequest operator()(TakeWidowRequest r) const {
    r.seat = toLocal(r.seat);
    // Here the seat is the index, not the value, so the entries change places and keep their
    // numbers.
    r.marks = mapSeatList(r.marks, toLocal);
    return r;
  }
  AnyRequest operator()(DiscardRequest r) const {
    r.seat = toLocal(r.seat);
    return r;
  }
  AnyRequest operator()(PlayRequest r) const {
    r.seat = toLocal(r.seat);
    // With seatRotation(1), a leader at server seat 0 becomes local seat (0 - 1 + 3) mod 3 = 2.
    // The seats inside the plays must go through the same map, or leader and plays would disagree.
    r.trickLeader = toLocal(r.trickLeader);
    for (PlayedCard& p : r.trickPlays) p.seat = toLocal(p.seat);
    for (TrickDto& t : r.completedTricks) {
      t.leader = toLocal(t.leader);
      for (PlayedCard& p : t.plays) p.seat = toLocal(p.seat);
    }
    r.soloistSeat = toLocal(r.soloistSeat);
    r.trickPoints = mapSeatList(r.trickPoints, toLocal);
    return r;
  }
};

}  // namespace

WidowContext TakeWidowRequest::toContext() const {
  const SeatPoints m = pointsOf(marks);
  return WidowContext{seat, hand, widow, {m[0], m[1], m[2]}};
}

DiscardContext DiscardRequest::toContext(const GameRules& rules) const {
  return DiscardContext{hand, dealtHand, widow, seat, rules};
}

PlayContext PlayRequest::toContext(const GameRules& rules) const {
  PlayContext c;
  c.trick = trickOf(trickLeader, trickPlays, rules);
  for (const TrickDto& t : completedTricks) {
    // Fullness is tested before push_back, so a list with too many tricks ends as a
    // ProtocolException.
    if (c.completedTricks.size() == c.completedTricks.capacity()) throw ProtocolException("too many tricks");
    c.completedTricks.push_back(trickOf(t.leader, t.plays, rules));
  }
  c.seat = seat;
  c.hand = hand;
  c.legal = legalCards;
  c.soloist = soloistSeat;
  c.points = pointsOf(trickPoints);
  c.rules = rules;
  return c;
}

AnyRequest decisionRequestFromJson(const Json& o) {
  requireObject(o);
  const std::string kind = readString(o, "kind");
  DecisionRequest base;
  // Called inside the known branches, so an unknown kind is reported before a missing id or seat.
  auto readBase = [&] {
    base.id = readInt(o, "id");
    base.seat = readInt32(o, "seat");
  };
  if (kind == "takeWidow") {
    readBase();
    TakeWidowRequest r;
    // Assigns only the base part, id and seat; the fields of the derived struct are read after it.
    static_cast<DecisionRequest&>(r) = base;
    r.hand = readCards(o, "hand");
    r.widow = readCards(o, "widow");
    r.marks = readIntList(o, "marks");
    return r;
  }
  if (kind == "discard") {
    readBase();
    DiscardRequest r;
    static_cast<DecisionRequest&>(r) = base;
    r.hand = readCards(o, "hand");
    r.dealtHand = readCards(o, "dealtHand");
    r.widow = readCards(o, "widow");
    return r;
  }
  if (kind == "play") {
    readBase();
    PlayRequest r;
    static_cast<DecisionRequest&>(r) = base;
    r.hand = readCards(o, "hand");
    r.legalCards = readCards(o, "legalCards");
    r.trickLeader = readInt32(o, "trickLeader");
    r.trickPlays = readPlays(o, "trickPlays");
    for (const Json& element : readList(o, "completedTricks")) {
      // Without this, an element that is no object would fail as a missing "leader", since the
      // readers treat a non-object like one without the key.
      requireObject(element);
      TrickDto t;
      t.leader = readInt32(element, "leader");
      t.plays = readPlays(element, "plays");
      r.completedTricks.push_back(std::move(t));
    }
    r.soloistSeat = readInt32(o, "soloistSeat");
    r.trickPoints = readIntList(o, "trickPoints");
    return r;
  }
  throw ProtocolException("unknown request kind: " + kind);
}

Json toJson(const AnyRequest& request) { return std::visit(ToJson{}, request); }

AnyRequest mapSeats(const AnyRequest& request, const SeatMap& toLocal) {
  return std::visit(MapSeats{toLocal}, request);
}

const DecisionRequest& requestBase(const AnyRequest& request) {
  // The reference points into the variant, so it is valid only while the request lives and keeps
  // its alternative. The spelled-out return type gives the three alternatives one common type,
  // which std::visit requires.
  return std::visit([](const auto& r) -> const DecisionRequest& { return r; }, request);
}

}  // namespace tolvan
