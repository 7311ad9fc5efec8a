#include "ai/binary_ai.h"

#include <algorithm>

#include "ai/heuristic_ai.h"

namespace tolvan {

using namespace strategies;

namespace {

// The cards numbered above bound.
CardMask aboveMask(int bound) { return bound >= kDeckSize ? 0 : kFullDeck & ~((CardMask{1} << bound) - 1); }

// Whether the seat may hold a card numbered above bound, as far as the belief knows.
bool mayHoldAbove(const Belief& belief, int seat, int bound) {
  const auto s = static_cast<std::size_t>(seat);
  if (belief.count[s] <= 0) return false;
  return (belief.possible[s] & aboveMask(bound)) != 0;
}

// Cheapest first: plain before trump, then fewer points, then the lower number.
bool cheaper(Card a, Card b) {
  if (isTrump(a) != isTrump(b)) return !isTrump(a);
  if (a.points() != b.points()) return a.points() < b.points();
  return a.number() < b.number();
}

bool lowerNumber(Card a, Card b) { return a.number() < b.number(); }

// Fewer points first; of equal points the higher number, so that the most
// valuable card is the lowest-numbered one that carries the most points.
bool fewerPoints(Card a, Card b) { return a.points() != b.points() ? a.points() < b.points() : b.number() < a.number(); }

Card lowestOf(const CardList& cards) { return *std::min_element(cards.begin(), cards.end(), lowerNumber); }

// The cards of legal that take the trick from its current winner.
CardList beatersOf(const PlayContext& context) {
  const PlayedCard winner = *context.trick.winner();
  const Suit led = *context.trick.ledGroup();
  CardList out;
  for (Card c : context.legal) {
    if (beats(c, winner.card, led)) out.push_back(c);
  }
  return out;
}

// No trump above card is still out in another seat's hand, as far as seat knows.
bool topTrump(const Belief& belief, int seat, Card card) {
  CardMask others = 0;
  for (int s = 0; s < 3; ++s) {
    if (s != seat) others |= belief.possible[static_cast<std::size_t>(s)];
  }
  return (others & aboveMask(card.number())) == 0;
}

}  // namespace

TrickFacts trickFacts(const PlayContext& context, const Belief& belief) {
  TrickFacts facts;
  const auto& plays = context.trick.plays;
  if (!plays.empty()) {
    facts.led = plays[0].card.number();
    facts.soloistWinning = context.trick.winner()->seat == context.soloist;
  }
  if (plays.size() >= 2) facts.second = plays[1].card.number();
  if (context.seat != context.soloist) {
    const int partner = 3 - context.seat - context.soloist;
    facts.partnerHolds = mayHoldAbove(belief, partner, facts.led);
    facts.soloistHolds = mayHoldAbove(belief, context.soloist, facts.led);
  }
  return facts;
}

BinaryAi::Situation BinaryAi::situationOf(const PlayContext& context, const Belief& belief) {
  Situation s;
  for (Card c : context.hand) s.hand.push_back(c.number());
  for (Card c : context.legal) s.legal.push_back(c.number());
  std::sort(s.hand.begin(), s.hand.end());
  std::sort(s.legal.begin(), s.legal.end());
  s.position = static_cast<int>(context.trick.plays.size()) + 1;
  s.isSoloist = context.seat == context.soloist;
  s.facts = trickFacts(context, belief);
  const NumberSet band = groupNumbers(s.facts.led);
  s.ledCount = static_cast<int>(std::count_if(s.hand.begin(), s.hand.end(), [&](int n) { return contains(band, n); }));
  s.holdsSix = std::find(s.hand.begin(), s.hand.end(), 24) != s.hand.end();
  s.holdsQueen = std::find(s.hand.begin(), s.hand.end(), 23) != s.hand.end();
  s.lastCard = s.hand.size() == 1;
  return s;
}

Belief BinaryAi::_beliefFor(const PlayContext& context) const {
  return Belief::forContext(context, context.seat == context.soloist ? _putBack : CardList{});
}

// The rules are tried in a fixed order; the first whose condition holds
// answers, even with none.
Answer BinaryAi::_dispatch(const Situation& s) const {
  const Numbers legal(s.legal.data(), s.legal.size());
  const TrickFacts& f = s.facts;
  const int led = f.led, second = f.second, count = s.ledCount;
  const bool ledPlain = isPlain(led), ledTrump = isTrumpNumber(led);
  const bool defender = !s.isSoloist;
  const int highest = s.legal.back();

  if (s.holdsQueen && !s.holdsSix && s.position == 3 && led >= 1 && led <= 23 && second >= 1 && second <= 23 &&
      (ledPlain || count == 0)) {
    return highest;
  }
  if (s.holdsSix && !_sixGone && s.isSoloist && (led == 23 || second == 23)) return highest;
  if (s.position == 1) {
    if (Answer found = s1158(legal, f)) return found;
    return s.legal.front();
  }
  if (s.position == 3 && defender) {
    if (count == 0) return _defend(s, s3f61);
    if (ledPlain && count >= 2) return _defend(s, s2248);
    if (ledTrump && count >= 2) return _defend(s, s3b43);
  }
  if (s.position == 2 && s.isSoloist) {
    if (ledPlain && count == 0) return s19fc(legal, f);
    if (ledPlain && count >= 2) return s1cea(legal, f);
    if (ledTrump && count != 1) return s211b(legal, f);
  }
  if (s.position == 2 && defender) {
    if (ledPlain && count == 0) return s268e(legal, f);
    if (ledTrump && count >= 2) return s2c69(legal, f);
    if (ledTrump && count == 0) return s3350(legal, f);
  }
  if (s.position == 3 && s.isSoloist) {
    if (ledPlain && count == 0) return s48f4(legal, f);
    if (ledPlain && isPlain(second) && count >= 2) return s1cea(legal, f);
    if (ledTrump && isPlain(second) && count >= 2) return s4fdb(legal, f, 1);
    if (ledTrump && !s.lastCard && count == 0) return s159d(legal, f);
    if (ledTrump && isTrumpNumber(second) && count >= 2) return s52cc(legal, f);
  }
  return std::nullopt;
}

// A defender playing last: against the soloist the strategy decides; when the
// partner already wins, give it points without taking the trick away.
Answer BinaryAi::_defend(const Situation& s, Answer (*strategy)(Numbers, int, int)) {
  const Numbers legal(s.legal.data(), s.legal.size());
  if (legal.empty()) return std::nullopt;
  if (s.facts.soloistWinning) return strategy(legal, s.facts.led, s.facts.second);
  return s4467(legal, s.facts.led, winnerCard(s.facts.led, s.facts.second));
}

bool BinaryAi::tableDecides(const PlayContext& context) const {
  const Situation s = situationOf(context, _beliefFor(context));
  const Answer answer = _dispatch(s);
  return answer && std::find(s.legal.begin(), s.legal.end(), *answer) != s.legal.end();
}

// Where the table is silent: win a trick worth taking as cheaply as possible,
// feed the partner's trick, and otherwise throw the cheapest card. A seat
// holding the queen of clubs while the six is still out keeps the queen back.
Card BinaryAi::_ownChoice(const Situation& s, const PlayContext& context, const Belief& belief) const {
  CardList candidates = context.legal;
  const Card queen = cardOf(23);
  const int led = s.facts.led;
  const bool keepQueenBack = (led >= 13 && led <= 23 && s.ledCount > 1) || (s.position != 3 && s.ledCount > 1) ||
                             s.position == 1 || (led >= 1 && led <= 12 && s.ledCount == 0);
  const auto held = std::find(candidates.begin(), candidates.end(), queen);
  if (s.holdsQueen && !_sixGone && s.hand.size() > 1 && keepQueenBack && held != candidates.end() &&
      candidates.size() > 1) {
    candidates.erase(held);
  }
  if (candidates.size() == 1 || context.trick.plays.empty()) {
    return *std::min_element(candidates.begin(), candidates.end(), cheaper);
  }
  const PlayedCard winner = *context.trick.winner();
  const Suit ledGroup = *context.trick.ledGroup();
  CardList beaters, keepers;
  for (Card c : candidates) (beats(c, winner.card, ledGroup) ? beaters : keepers).push_back(c);
  const bool last = s.position == 3;
  if (context.isPartner(winner.seat)) {
    // The partner's trick: points on it when it is safe, else nothing of value.
    const bool safe = last || !mayHoldAbove(belief, context.soloist, winner.card.number());
    const CardList& pool = keepers.empty() ? candidates : keepers;
    if (safe) return *std::max_element(pool.begin(), pool.end(), fewerPoints);
    return *std::min_element(pool.begin(), pool.end(), cheaper);
  }
  if (!beaters.empty() && (last || context.trick.points() >= 4 || s.isSoloist)) {
    return lowestOf(beaters);
  }
  return *std::min_element(candidates.begin(), candidates.end(), cheaper);
}

// The spots where the classic table loses marks, each mended the way the
// duplicate arena found better: a soloist draws the trumps first, a defender
// leads low and plays second to the trick by its worth, and a soloist playing
// last wins the trick as cheaply as it can.
std::optional<Card> BinaryAi::_mended(const Situation& s, const PlayContext& context, const Belief& belief) {
  const CardList& legal = context.legal;
  if (legal.size() == 1) return std::nullopt;
  if (s.position == 1 && s.isSoloist) {
    CardList trumps;
    for (Card c : legal) {
      if (isTrump(c)) trumps.push_back(c);
    }
    const CardMask defenders = belief.possible[static_cast<std::size_t>((context.seat + 1) % 3)] |
                               belief.possible[static_cast<std::size_t>((context.seat + 2) % 3)];
    if (trumps.empty() || (defenders & groupMask(Suit::clubs)) == 0) return std::nullopt;
    const Card top = *std::max_element(trumps.begin(), trumps.end(), lowerNumber);
    if (trumps.size() >= 3 || topTrump(belief, context.seat, top)) return top;
    return std::nullopt;
  }
  if (s.position == 1) return lowestOf(legal);
  if (s.position == 2 && !s.isSoloist) {
    const PlayedCard winner = *context.trick.winner();
    if (context.isPartner(winner.seat)) {
      CardList pointed;
      for (Card c : legal) {
        if (c.points() > 0) pointed.push_back(c);
      }
      if (pointed.empty()) return lowestOf(legal);
      return *std::max_element(pointed.begin(), pointed.end(), fewerPoints);
    }
    const CardList beaters = beatersOf(context);
    if (!beaters.empty() && context.trick.points() >= 4) return lowestOf(beaters);
    return lowestOf(legal);
  }
  if (s.position == 3 && s.isSoloist) {
    const CardList beaters = beatersOf(context);
    if (!beaters.empty()) return lowestOf(beaters);
    return *std::min_element(legal.begin(), legal.end(), cheaper);
  }
  return std::nullopt;
}

Card BinaryAi::playAnswer(const PlayContext& context) {
  const Belief belief = _beliefFor(context);
  const Situation s = situationOf(context, belief);
  Card card;
  if (const std::optional<Card> mended = _mended(s, context, belief)) {
    card = *mended;
  } else {
    const Answer answer = _dispatch(s);
    const bool legal = answer && std::find(s.legal.begin(), s.legal.end(), *answer) != s.legal.end();
    card = legal ? cardOf(*answer) : _ownChoice(s, context, belief);
  }
  // Only the trick as it stood before this play counts; earlier tricks do not.
  if (card.number() == 24) {
    _sixGone = true;
  } else {
    for (const PlayedCard& p : context.trick.plays) {
      if (p.card.number() == 24) _sixGone = true;
    }
  }
  return card;
}

// Taking is never worse for the owner: the put-back may return the widow
// itself, and its points count either way.
bool BinaryAi::widowAnswer(const WidowContext&) { return true; }

// The put-back banks points and clears suits: plain cards other than aces go
// back from the shortest suits first, the most points first within a suit.
// Aces stay to win tricks, and trumps go back only when nothing else is left.
CardList BinaryAi::discardAnswer(const DiscardContext& context) {
  const auto widowSize = static_cast<std::size_t>(context.rules.widowSize);
  const auto length = [&](Suit suit) {
    return std::count_if(context.hand.begin(), context.hand.end(),
                         [&](Card c) { return !isTrump(c) && c.suit == suit; });
  };
  CardList back;
  for (Card c : context.hand) {
    if (!isTrump(c) && c.rank != Rank::ace) back.push_back(c);
  }
  std::stable_sort(back.begin(), back.end(), [&](Card a, Card b) {
    if (length(a.suit) != length(b.suit)) return length(a.suit) < length(b.suit);
    if (a.points() != b.points()) return a.points() > b.points();
    return a.number() < b.number();
  });
  if (back.size() >= widowSize) return CardList(back.begin(), back.begin() + static_cast<std::ptrdiff_t>(widowSize));
  for (Card c : cheapestCards(context.hand, static_cast<int>(context.hand.size()))) {
    if (back.size() == widowSize) break;
    if (std::find(back.begin(), back.end(), c) == back.end()) back.push_back(c);
  }
  return back;
}

Task<bool> BinaryAi::takeWidow(WidowContext context) {
  _putBack.clear();
  co_return widowAnswer(context);
}

Task<CardList> BinaryAi::discard(DiscardContext context) {
  _putBack = discardAnswer(context);
  co_return _putBack;
}

Task<Card> BinaryAi::play(PlayContext context) { co_return playAnswer(context); }

}  // namespace tolvan
