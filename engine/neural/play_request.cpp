/*
 * Carries one card request as JSON from the asking seat to the worker and turns it into a card
 * there. On the asking side, of copies the play context and encode writes it out. On the worker,
 * answer has contextOf rebuild the context, forms a belief about the hidden cards and runs the
 * search. Bad card numbers, seats, list lengths and world counts throw std::invalid_argument, so
 * such a request ends in an exception and not in a card.
 */
#include "neural/play_request.h"

#include <algorithm>
#include <stdexcept>

#include "ai/belief.h"
#include "neural/search.h"
#include "rules/match_save.h"

namespace tolvan {

namespace {

Card cardAt(const Json& value) {
  const auto card = cardByNumber(value.get<long long>());
  if (!card) throw std::invalid_argument("not a card number");
  return *card;
}

// The capacity is tested before each push, so a list that just fills a CardList passes and one
// more card throws.
CardList cardsAt(const Json& list) {
  CardList out;
  for (const Json& v : list) {
    if (out.size() == out.capacity()) throw std::invalid_argument("too many cards");
    out.push_back(cardAt(v));
  }
  return out;
}

int seatAt(const Json& value) {
  const int seat = value.get<int>();
  if (seat < 0 || seat > 2) throw std::invalid_argument("not a seat");
  return seat;
}

}  // namespace

// Only the cards of the open trick are stored, as their seats follow from the leader. Each
// completed trick must hold three plays, because plays 0 to 2 are read without a check. maxWorlds
// stays 0, so a caller who wants the cheaper search sets it afterwards.
PlayRequest PlayRequest::of(const PlayContext& ctx, int budgetMs, const CardList& discarded, const Marks& marks,
                            bool widowTaken) {
  PlayRequest r;
  r.seat = ctx.seat;
  r.hand = ctx.hand;
  r.legal = ctx.legal;
  for (const PlayedCard& p : ctx.trick.plays) r.trick.push_back(p.card);
  r.leader = ctx.trick.leader;
  for (const Trick& t : ctx.completedTricks) {
    r.completed.push_back({t.leader, t.plays[0].card.number(), t.plays[1].card.number(), t.plays[2].card.number()});
  }
  r.soloist = ctx.soloist;
  r.points = ctx.points;
  r.marks = marks;
  r.widowTaken = widowTaken;
  r.discarded = discarded;
  r.budgetMs = budgetMs;
  return r;
}

Json PlayRequest::encode() const {
  Json completedJson = Json::array();
  for (const auto& t : completed) completedJson.push_back({t[0], t[1], t[2], t[3]});
  Json j{{"seat", seat},
         {"hand", cardsToJson(hand)},
         {"legal", cardsToJson(legal)},
         {"trick", cardsToJson(trick)},
         {"leader", leader},
         {"completed", completedJson},
         {"soloist", soloist},
         {"points", {points[0], points[1], points[2]}},
         {"marks", {marks[0], marks[1], marks[2]}},
         {"widowTaken", widowTaken},
         {"discarded", cardsToJson(discarded)},
         {"budgetMs", budgetMs}};
  // Left out for a full search, since answer rejects a maxWorlds below 1.
  if (maxWorlds > 0) j["maxWorlds"] = maxWorlds;
  return j;
}

PlayContext PlayRequest::contextOf(const Json& map, Marks& marks) {
  // The context, every trick under the default rules.
  PlayContext ctx;
  ctx.seat = seatAt(map.at("seat"));
  ctx.hand = cardsAt(map.at("hand"));
  ctx.legal = cardsAt(map.at("legal"));
  // The legal cards are taken as sent and not worked out again; with none the search would have
  // nothing to choose.
  if (ctx.legal.empty()) throw std::invalid_argument("no legal card");
  const int leader = seatAt(map.at("leader"));
  ctx.trick = Trick{.leader = leader, .rules = GameRules{}, .plays = {}};
  const CardList trick = cardsAt(map.at("trick"));
  // The asking seat has yet to play, so at most two cards can lie in the trick.
  if (trick.size() > 2) throw std::invalid_argument("trick too long");
  // Seats go round from the leader: with leader 2 the two cards belong to seats 2 and 0.
  for (std::size_t j = 0; j < trick.size(); ++j) ctx.trick.add((leader + static_cast<int>(j)) % 3, trick[j]);
  for (const Json& t : map.at("completed")) {
    if (t.size() != 4 || ctx.completedTricks.size() == ctx.completedTricks.capacity()) {
      throw std::invalid_argument("bad completed trick");
    }
    const int first = seatAt(t[0]);
    Trick done{.leader = first, .rules = GameRules{}, .plays = {}};
    // Index 0 holds the leader, so the card of play j sits at j + 1.
    for (int j = 0; j < 3; ++j) done.add((first + j) % 3, cardAt(t[static_cast<std::size_t>(j + 1)]));
    ctx.completedTricks.push_back(done);
  }
  ctx.soloist = seatAt(map.at("soloist"));
  const Json& points = map.at("points");
  for (int s = 0; s < 3; ++s) ctx.points[static_cast<std::size_t>(s)] = points.at(static_cast<std::size_t>(s)).get<int>();
  const Json& marksJson = map.at("marks");
  for (int s = 0; s < 3; ++s) marks[static_cast<std::size_t>(s)] = marksJson.at(static_cast<std::size_t>(s)).get<int>();
  return ctx;
}

int PlayRequest::answer(NeuralModel& model, const Json& map) {
  Marks marks{};
  // contextOf fills marks as well, so it has to run before the search is given them.
  const PlayContext ctx = contextOf(map, marks);
  // The belief and the seed: the same position always samples the same deals.
  const Belief belief = Belief::forContext(ctx, cardsAt(map.at("discarded")));
  // Seat 1 with 7 cards gives 7919 + 7 = 7926.
  const auto seed = static_cast<std::uint32_t>(ctx.seat * 7919 + static_cast<int>(ctx.hand.size()));
  // The limits: the request's time budget, or a fixed count of worlds.
  SearchLimits limits{.budget = std::chrono::milliseconds(map.at("budgetMs").get<int>())};
  // A fixed number of worlds where the answer must not depend on the machine's speed.
  if (map.contains("worlds")) {
    const int worlds = map.at("worlds").get<int>();
    if (worlds < 1 || worlds > kMaxRequestWorlds) throw std::invalid_argument("bad world count");
    // Without a deadline the count of worlds ends the search, not the clock.
    limits.budget = SearchLimits::kNoDeadline;
    limits.maxWorlds = worlds;
  }
  // Fewer worlds within the time budget: the cheaper search of a busy pool.
  if (map.contains("maxWorlds")) {
    const int worlds = map.at("maxWorlds").get<int>();
    if (worlds < 1 || worlds > kMaxRequestWorlds) throw std::invalid_argument("bad world count");
    // The smaller bound wins: worlds 64 with maxWorlds 16 searches at most 16, and maxWorlds can't
    // raise a limit already set.
    limits.maxWorlds = std::min(limits.maxWorlds, worlds);
  }
  NeuralSearch search(model, GameRules{}, limits, Determinizer(PascalRandom(seed)));
  return search.choose(ctx, belief, marks).card.number();
}

}  // namespace tolvan
