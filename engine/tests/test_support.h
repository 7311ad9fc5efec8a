// Seats and observers for engine tests: seats that answer by a rule or from a
// script, and an observer that writes down every call.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "rules/controller.h"
#include "rules/match_engine.h"
#include "rules/observer.h"
#include "rules/rng.h"

namespace tolvan::testing {

// Keeps the given order and does not look for duplicates. The order matters: lists are compared
// element by element, and FirstLegalSeat takes from the front.
inline CardList cards(std::initializer_list<int> numbers) {
  CardList list;
  for (int n : numbers) list.push_back(cardOf(n));
  return list;
}

// The inverse of cards(): the list made from 3 and 1 gives 3, 1 again, unsorted.
inline std::vector<int> numbers(const CardList& list) {
  std::vector<int> out;
  for (Card c : list) out.push_back(c.number());
  return out;
}

// Takes the widow, puts back the first cards, plays the first legal card;
// counts how often it was asked.
class FirstLegalSeat : public PlayerController {
 public:
  Task<bool> takeWidow(WidowContext) override {
    ++asked;
    co_return take;
  }
  Task<CardList> discard(DiscardContext c) override {
    ++asked;
    // The hand must hold at least widowSize cards, or the range would run past its end.
    co_return CardList(c.hand.begin(), c.hand.begin() + c.rules.widowSize);
  }
  Task<Card> play(PlayContext c) override {
    ++asked;
    // Overwritten at each play, so only the latest context remains; RandomSeat keeps them all.
    lastContext = c;
    co_return c.legal[0];
  }
  // Set to false to make the seat leave the widow.
  bool take = true;
  int asked = 0;
  PlayContext lastContext;
};

// Random legal choices from its own generator.
class RandomSeat : public PlayerController {
 public:
  // All three decisions draw from one generator, so a seed repeats a game only if the questions
  // come in the same order.
  explicit RandomSeat(std::uint32_t seed) : _random(seed) {}
  Task<bool> takeWidow(WidowContext) override { co_return _random.next(2) == 1; }
  Task<CardList> discard(DiscardContext c) override {
    // Chosen cards are removed from this copy, so none is put back twice: ten cards and a widow of
    // three draw below 10, then 9, then 8.
    CardList hand = c.hand;
    CardList out;
    for (int i = 0; i < c.rules.widowSize; ++i) {
      auto it = hand.begin() + _random.next(static_cast<int>(hand.size()));
      out.push_back(*it);
      hand.erase(it);
    }
    co_return out;
  }
  Task<Card> play(PlayContext c) override {
    playContexts.push_back(c);
    co_return c.legal[static_cast<std::size_t>(_random.next(static_cast<int>(c.legal.size())))];
  }
  std::vector<PlayContext> playContexts;

 private:
  PascalRandom _random;
};

// Turns each call into one line of text, in the order received, so a test can compare a whole
// sequence. Cards, records and points are also kept as values.
class RecordingObserver : public GameObserver {
 public:
  Task<> onDeal(Deal) override { return note("deal"); }
  Task<> onWidowOwner(int owner, CardList) override { return note("owner " + std::to_string(owner)); }
  Task<> onWidowDecision(int owner, bool take, SeatPoints) override {
    return note("widow " + std::to_string(owner) + (take ? " take" : " leave"));
  }
  Task<> onDiscard(int owner, CardList c, SeatPoints) override {
    return note("discard " + std::to_string(owner) + " " + std::to_string(c.size()));
  }
  Task<> onRoles(int soloist) override { return note("roles " + std::to_string(soloist)); }
  Task<> onTrickStart(int leader, int t) override {
    return note("trick " + std::to_string(t) + " led by " + std::to_string(leader));
  }
  Task<> onCardPlayed(int seat, Card card, const Trick&) override {
    // Stored during the call itself, whereas the text line is added by the coroutine in note.
    played.push_back({seat, card});
    return note("play " + std::to_string(seat) + " " + std::to_string(card.number()));
  }
  Task<> onTrickWon(int winner, int points, SeatPoints) override {
    // Adds up over all rounds observed; nothing here resets it.
    trickPoints += points;
    return note("won " + std::to_string(winner) + " " + std::to_string(points));
  }
  Task<> onRoundFinished() override { return note("finished"); }
  Task<> onRoundScored(RoundRecord r) override {
    records.push_back(r);
    return note("scored");
  }

  std::vector<std::string> calls;
  std::vector<PlayedCard> played;
  std::vector<RoundRecord> records;
  int trickPoints = 0;

 private:
  // Takes the string by value so that the coroutine owns it: the callers' temporaries are gone
  // once they have returned the task.
  Task<> note(std::string s) {
    calls.push_back(std::move(s));
    co_return;
  }
};

}  // namespace tolvan::testing
