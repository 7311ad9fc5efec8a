// The one GameObserver of the app: turns each engine event into changes and
// flights on the card table, words the banner through the narrator, keeps the
// card points beside the names, and sets the game's pace with its beats and
// holds. While a saved round is replayed every wait is zero.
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
  Task<> onWidowDecision(int owner, bool take) override;
  Task<> onDiscard(int owner, CardList cards) override;
  Task<> onRoles(int soloist) override;
  Task<> onTrickStart(int leader, int trickIndex) override;
  Task<> onCardPlayed(int seat, Card card, const Trick& trick) override;
  Task<> onTrickWon(int winner, int points) override;
  Task<> onRoundFinished() override;
  Task<> onRoundScored(RoundRecord record) override;

  // Online: the user's card sent to the trick ahead of the server's echo.
  Task<> showOwnCard(Card card, int position);
  void forgetOwnCard() { ownCardShown.reset(); }

  std::array<int, 3> points{};
  std::optional<int> soloist;
  CardList widow;
  bool replaying = false;
  std::optional<int> widowPointsOverride;
  std::optional<int> discardPointsOverride;
  std::optional<Card> ownCardShown;
  // False at an online table, where the opponents' hands on the table are
  // stand-ins: only the user's own jacks can be named.
  bool handsKnown = true;
  // The round's last completed trick and who took it, for a look back.
  struct CompletedTrick {
    Trick trick;
    int winner = 0;
    int points = 0;
  };
  std::optional<CompletedTrick> lastTrick;
  // Told whenever the points or the soloist change, so the screen can show them.
  std::function<void()> shown;

 private:
  int _beat() const;
  Task<> _pause(std::optional<std::int64_t> ms = std::nullopt);
  Task<> _holdForPlayer();
  // What the sweep to a seat waits for between its flights.
  CardTable::Hold _sweepHold(int owner);
  void _pushScores();

  CardTable& _table;
  const TableNarrator& _narrator;
  Executor& _executor;
  Hold _hold;
  std::function<void()> _dealt;
  RoundScored _roundScored;
  std::array<CardList, 3> _hands;  // as dealt
  Trick _trick;                    // the trick in progress
};

}  // namespace tolvan
