/*
 * Carries a person's question to the worker as JSON and answers it there. The hintRequest
 * overloads write a request, and the context readers turn it back into the structure the AI
 * expects, throwing on bad data before any model is run. answerWorkerRequest picks the path by
 * kind and packs each answer into one int, whose meaning therefore depends on the kind asked. A
 * field added on the writing side needs its match in the reader.
 */
#include "neural/hint_request.h"

#include <stdexcept>

#include "neural/neural_ai.h"
#include "neural/play_request.h"
#include "rules/match_save.h"

namespace tolvan {
namespace {

// Throws when a number names no card or when the list is longer than a CardList can hold; the
// capacity is tested before the card is added.
CardList cardsAt(const Json& list) {
  if (!list.is_array()) throw std::invalid_argument("not a card list");
  CardList out;
  for (const Json& v : list) {
    const auto card = cardByNumber(v.get<long long>());
    if (!card || out.size() == out.capacity()) throw std::invalid_argument("not a card list");
    out.push_back(*card);
  }
  return out;
}

// The length is settled before the three entries are indexed.
Marks marksAt(const Json& list) {
  if (!list.is_array() || list.size() != 3) throw std::invalid_argument("not three marks");
  return {list[0].get<int>(), list[1].get<int>(), list[2].get<int>()};
}

int seatAt(const Json& value) {
  const int seat = value.get<int>();
  if (seat < 0 || seat > 2) throw std::invalid_argument("not a seat");
  return seat;
}

Json marksJson(const Marks& m) { return Json::array({m[0], m[1], m[2]}); }

// The same visible position always searches from the same generator.
PascalRandom generatorFor(const CardList& hand, int seat) {
  // As seat is 0 to 2, each pair of hand and seat gets its own seed: mask 5 and seat 2 give 17,
  // which no other pair yields.
  return PascalRandom(maskOfCards(hand) * 3 + seat);
}

}  // namespace

int maskOfCards(const CardList& cards) { return static_cast<int>(cardMask(cards)); }

CardList cardsOfMask(int mask) { return cardsIn(static_cast<CardMask>(mask)); }

Json hintRequest(const WidowContext& ctx) {
  return Json{{"kind", "widow"},
              {"seat", ctx.seat},
              {"hand", cardsToJson(ctx.hand)},
              {"widow", cardsToJson(ctx.widow)},
              {"marks", marksJson(ctx.marks)}};
}

// The context has no marks of its own, so they travel beside it; answerWorkerRequest reads them,
// not discardContextOf.
Json hintRequest(const DiscardContext& ctx, const Marks& marks) {
  return Json{{"kind", "discard"},
              {"seat", ctx.seat},
              {"hand", cardsToJson(ctx.hand)},
              {"dealtHand", cardsToJson(ctx.dealtHand)},
              {"widow", cardsToJson(ctx.widow)},
              {"rules", ctx.rules.toJson()},
              {"marks", marksJson(marks)}};
}

Json hintRequest(const PlayContext& ctx, const DecisionList& roundDecisions, const Marks& marks) {
  // These values stand when the round holds no such decision: the widow counts as taken and the
  // put-back is empty.
  bool widowTaken = true;
  CardList discarded;
  for (const Decision& d : roundDecisions) {
    if (const auto* take = std::get_if<TakeWidowDecision>(&d)) widowTaken = take->take;
    // Another soloist's put-back is hidden from the person.
    if (const auto* put = std::get_if<DiscardDecision>(&d); put && ctx.soloist == ctx.seat) discarded = put->cards;
  }
  // PlayRequest::of leaves every other seat's hand out.
  Json request = PlayRequest::of(ctx, 0, discarded, marks, widowTaken).encode();
  request["kind"] = "play";
  request["worlds"] = kHintWorlds;
  return request;
}

// A request without a kind counts as a card request. A new kind needs a branch here and a case in
// answerWorkerRequest.
HintKind hintKindOf(const Json& request) {
  const auto kind = request.find("kind");
  if (kind == request.end() || *kind == "play") return HintKind::play;
  if (*kind == "widow") return HintKind::widow;
  if (*kind == "discard") return HintKind::discard;
  throw std::invalid_argument("unknown request kind");
}

WidowContext widowContextOf(const Json& request) {
  WidowContext ctx;
  ctx.seat = seatAt(request.at("seat"));
  ctx.hand = cardsAt(request.at("hand"));
  ctx.widow = cardsAt(request.at("widow"));
  ctx.marks = marksAt(request.at("marks"));
  return ctx;
}

DiscardContext discardContextOf(const Json& request) {
  DiscardContext ctx;
  ctx.seat = seatAt(request.at("seat"));
  ctx.hand = cardsAt(request.at("hand"));
  ctx.dealtHand = cardsAt(request.at("dealtHand"));
  ctx.widow = cardsAt(request.at("widow"));
  ctx.rules = GameRules::fromJson(request.at("rules"));
  // Stops a hand smaller than the widow before a put-back is asked of it: with widowSize 3, two
  // cards throw.
  if (ctx.hand.size() < static_cast<std::size_t>(ctx.rules.widowSize)) throw std::invalid_argument("hand too short");
  return ctx;
}

PlayContext playContextOf(const Json& request) {
  // Needed only for the call; the marks are dropped and the context alone is returned.
  Marks marks{};
  return PlayRequest::contextOf(request, marks);
}

int answerWorkerRequest(NeuralModel& model, const Json& request) {
  switch (hintKindOf(request)) {
    case HintKind::play:
      return PlayRequest::answer(model, request);
    case HintKind::widow: {
      const WidowContext ctx = widowContextOf(request);
      NeuralAi ai(model, generatorFor(ctx.hand, ctx.seat));
      return ai.takeWidow(ctx) ? 1 : 0;
    }
    case HintKind::discard: {
      const DiscardContext ctx = discardContextOf(request);
      NeuralAi ai(model, generatorFor(ctx.hand, ctx.seat));
      // Must be set before discard runs, since ctx brings no marks. The widow case needs no such
      // line because its context holds them.
      ai.marks = marksAt(request.at("marks"));
      return maskOfCards(ai.discard(ctx));
    }
  }
  // Every case above returns, so this is reached only by a value outside the enum.
  return -1;
}

}  // namespace tolvan
