// The card table: a card component for every card of the deal, the seat
// labels, speech bubbles, banner and round score board, placed by the table
// geometry. It runs the card flights the table observer awaits (each flight's
// end fulfils a Completion) and keeps the input state the game consults: the
// cards the user may touch now and the one raised under the finger. It knows
// no rule and no setting; the game tells it what is legal, where cards go,
// how fast (its pace) and how the hand and trick show (its look).
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointF>
#include <QSizeF>

#include "async/completion.h"
#include "async/executor.h"
#include "async/task.h"
#include "core/table_pace.h"
#include "rules/card.h"
#include "table/card_component.h"
#include "table/last_trick_view.h"
#include "table/player_info.h"
#include "table/round_score.h"
#include "table/table_banner.h"
#include "table/table_layout.h"

class QGraphicsScene;

namespace tolvan {

class CardTable : public QObject {
 public:
  using Hold = std::function<Task<>()>;

  CardTable(QGraphicsScene& scene, Executor& executor, TableArt art);
  ~CardTable() override;

  Task<> setDeal(std::array<CardList, 3> hands, CardList widow);
  void positionElements();

  // How fast cards fly and the table pauses (the zero pace while replaying),
  // and how the hand and the trick show; the game tells both.
  void setPace(const TablePace& pace) { _pace = pace; }
  const TablePace& pace() const { return _pace; }
  // Stored for the next placement; positionElements shows it.
  void setLook(const TableLook& look) { _look = look; }
  const TableLook& look() const { return _look; }

  // Input state.
  void setLegalCards(const CardList& cards, std::optional<Card> keepRaised = std::nullopt);
  bool isLegal(Card card) const;
  void raiseCard(CardComponent* component);
  CardComponent* raised() const { return _raised; }
  CardComponent* userCardAt(double x, double y) const;
  // The card picked for the put-back under the point, or none.
  CardComponent* pickedCardAt(double x, double y) const;
  // The user's hand from left to right.
  std::vector<CardComponent*> userHand() const { return _sortedHand(); }

  // The keyboard's focus on a card of the hand or a pick; none hides the ring.
  void setFocusCard(std::optional<Card> card);
  std::optional<Card> focusCard() const;
  // A card that may not be played shakes, and the reason shows above the
  // hand for a moment.
  void refuseCard(Card card, const QString& reason);
  const HandReason& reason() const { return *_reason; }

  // Dragging a card up onto the felt: above handTopY the card leaves the hand
  // and follows the pointer, held at grab (a point of the card, from its
  // corner); returnLifted flies it back to its place.
  double handTopY() const;
  static constexpr double kLiftedZ = 700;
  void liftCard(CardComponent* card, QPointF grab);
  void moveLifted(QPointF point);
  CardComponent* lifted() const { return _lifted; }
  Task<> returnLifted();

  // The last completed trick over the trick row, or none to hide it.
  void showLastTrick(const std::optional<LastTrickShown>& shown);
  const LastTrickView& lastTrickView() const { return *_lastTrick; }

  Task<> pickForDiscard(Card card, int index);
  Task<> unpickForDiscard(Card card);
  // A card shown ahead of an answer that did not count goes back to the hand.
  void returnToHand(Card card);
  void repositionPicks(const CardList& picks);

  // With the seat that played it, the card wears that seat's name tag.
  Task<> playToTrick(Card card, int position, std::optional<int> seat = std::nullopt);
  Task<> collectTrick(int winner);
  Task<> sweepToSeat(CardList cards, int seat, Hold hold = {});
  Task<> giveWidowTo(int seat);
  void revealWidow();

  void setActiveSeat(std::optional<int> seat);
  void setSoloist(std::optional<int> seat);
  void showBubble(int seat, const QString& text, bool declined);
  void clearBubbles();
  void setBanner(const std::optional<QString>& text);
  void flashBanner(const QString& text);
  void setPlayerName(int seat, const QString& name);
  // Every card, shown or to come, takes this art (the corners' letters follow the language).
  void setArt(TableArt art);
  void setScores(const std::array<int, 3>& points);
  void setRoundScore(const QString& pairLabel, int pairPoints, const QString& soloLabel, int soloPoints,
                     const QString& title, bool visible);

  void setScreenSize(QSizeF size);
  void setSafeInsets(SafeInsets insets);
  void setChromeWidth(double width);
  double chromeWidth() const { return _layout.chromeWidth; }
  void setTopBand(QSizeF band);
  const TableLayout& layout() const { return _layout; }
  double scale() const { return _layout.scale; }
  double aboveHandY() const { return _layout.aboveHandY(); }
  double belowTableCardsY() const { return _layout.belowTableCardsY(); }

  CardComponent* componentFor(Card card) const;
  std::vector<CardComponent*> cards() const { return _cards; }
  // Where a card lies: a seat or a place::k… value; none for a card not dealt.
  std::optional<int> placeOf(Card card) const;
  // The cards at a seat or place, in the table's order.
  CardList cardsAt(int place) const;
  // Trades the two cards' places: a card that became known takes a stand-in's.
  void swapCards(Card a, Card b);
  void silence();
  bool silenced() const { return _silenced; }

  const PlayerInfo& label(int seat) const { return *_labels[seat]; }
  const SeatBubble& bubble(int seat) const { return *_bubbles[seat]; }
  const TableBanner& banner() const { return *_banner; }
  const RoundScoreBoard& roundScore() const { return *_roundScore; }

 private:
  std::vector<CardComponent*> _inSeat(int seat) const;
  std::vector<CardComponent*> _sortedHand() const;
  void _placeUserHand();
  void _placeOpponents();
  void _placeWidow();
  void _placePicks();
  void _placeTrick();
  void _placeLabels();
  void _placeBubbles();
  void _placeBanner();
  void _updateHints();
  void _tagTrickCard(CardComponent* card);
  void _placeLastTrick();
  QPointF _pileTarget(int seat) const;
  // Flies a card in a straight line with an ease-out cubic; at once at the zero pace.
  Completion<> _moveTo(CardComponent* card, QPointF target, double seconds);
  Task<> _pause(std::int64_t ms);

  QGraphicsScene& _scene;
  Executor& _executor;
  TableArt _art;
  TableLayout _layout;
  std::vector<CardComponent*> _cards;
  std::array<PlayerInfo*, 3> _labels{};
  std::array<SeatBubble*, 3> _bubbles{};
  TableBanner* _banner = nullptr;
  RoundScoreBoard* _roundScore = nullptr;
  HandReason* _reason = nullptr;
  TimerHandle _reasonTimer;
  LastTrickView* _lastTrick = nullptr;
  CardComponent* _lifted = nullptr;
  QPointF _liftGrab;  // the pointer's offset from the lifted card's corner
  QPointF _liftPos;
  CardComponent* _raised = nullptr;
  CardList _legal;
  bool _widowRevealed = false;
  BannerFlash _flash;
  TimerHandle _bannerTimer;
  bool _silenced = false;
  TablePace _pace;
  TableLook _look;
};

}  // namespace tolvan
