// The one GameObserver of the app: turns each engine event into changes and
// flights on the card table, words the banner through the narrator, shows the
// card points the events carry beside the names, and sets the game's pace with
// its beats and holds. While a saved round is replayed every wait is zero.
#pragma once

#include <array>
#include <functional>
#include <optional>

#include "async/executor.h"
#include "game/table_narrator.h"
#include "rules/observer.h"
#include "table/card_table.h"

namespace tolvan {

class TableObserver : public GameObserver {
 public:
  using Hold = std::function<Task<>()>;
  using RoundScored = std::function<Task<>(RoundRecord)>;

  TableObserver(CardTable& table, const TableNarrator& narrator, Executor& executor, Hold hold,
                std::function<void()> dealt, RoundScored roundScored);

  Task<> onDeal(Deal deal) override;
  Task<> onWidowOwner(int owner, CardList widow) override;
  Task<> onWidowDecision(int owner, bool take, SeatPoints points) override;
  Task<> onDiscard(int owner, CardList cards, SeatPoints points) override;
  Task<> onRoles(int soloist) override;
  Task<> onTrickStart(int leader, int trickIndex) override;
  Task<> onCardPlayed(int seat, Card card, const Trick& trick) override;
  Task<> onTrickWon(int winner, int trickPoints, SeatPoints points) override;
  Task<> onRoundFinished() override;
  Task<> onRoundScored(RoundRecord record) override;

  // Online: the user's card sent to the trick ahead of the server's echo. A
  // different card in the echo takes its place, and the one shown goes back.
  Task<> showOwnCard(Card card, int position);
  void forgetOwnCard() { _ownCardShown.reset(); }
  std::optional<Card> ownCardShown() const { return _ownCardShown; }

  // Every seat's card points in the round so far, as the events carried them.
  const SeatPoints& points() const { return _points; }
  // The round's totals, where the events told a seat less than all of them
  // (another seat's put-back, online) until the round's result.
  void showTotals(SeatPoints points) {
    _points = points;
    _pushScores();
  }
  std::optional<int> soloist() const { return _soloist; }
  // While a saved or missed round is replayed every wait is zero.
  bool replaying() const { return _replaying; }
  void setReplaying(bool on) { _replaying = on; }
  // False at an online table, where the opponents' hands on the table are
  // stand-ins: only the user's own jacks can be named.
  void setHandsKnown(bool known) { _handsKnown = known; }
  // Whether notices wait for the person's tap before the table moves on. Off
  // at an online table, where the server's clock runs meanwhile: each notice
  // stays for a beat instead.
  void setTapsHold(bool hold) { _tapsHold = hold; }
  // Whether a full trick, too, waits for a tap where taps hold (the person's
  // control, told by the game); otherwise it stays for the pace's hold.
  void setTapToClear(bool on) { _tapToClear = on; }
  // The round's last completed trick and who took it, for a look back.
  struct CompletedTrick {
    Trick trick;
    int winner = 0;
    int points = 0;
  };
  const std::optional<CompletedTrick>& lastTrick() const { return _lastTrick; }
  // Told whenever the points or the soloist change, so the screen can show them.
  void setShown(std::function<void()> shown) { _shown = std::move(shown); }
  // After a change of language: the banner and the bubbles on the table are
  // worded again by the narrator, in the words it now speaks.
  void retell();
  // Told after each decision of the round reached the table, with its seat.
  void setDecided(std::function<void(int seat)> decided) { _decided = std::move(decided); }

 private:
  int _beat() const;
  Task<> _pause(std::optional<std::int64_t> ms = std::nullopt);
  Task<> _holdForPlayer();
  // What the sweep to a seat waits for between its flights.
  CardTable::Hold _sweepHold(int owner);
  void _pushScores();
  // The banner, kept as its wording so that a change of language can say it again.
  void _say(std::function<QString()> words);
  void _unsay();
  void _bubble(int seat, bool take);

  CardTable& _table;
  const TableNarrator& _narrator;
  Executor& _executor;
  Hold _hold;
  std::function<void()> _dealt;
  RoundScored _roundScored;
  std::array<CardList, 3> _hands;  // as dealt
  Trick _trick;                    // the trick in progress
  SeatPoints _points{};
  std::optional<int> _soloist;
  CardList _widow;
  std::function<QString()> _bannerWords;
  std::function<void(int)> _decided;
  std::array<std::optional<bool>, 3> _bubbleTake{};  // a seat's answer shown in its bubble
  bool _replaying = false;
  std::optional<Card> _ownCardShown;
  bool _handsKnown = true;
  bool _tapsHold = true;
  bool _tapToClear = true;
  std::optional<CompletedTrick> _lastTrick;
  std::function<void()> _shown;
};

}  // namespace tolvan
