// Placement, input state and decorations of the card table; the flights are
// in card_table_moves.cpp.
#include "table/card_table.h"

#include <algorithm>
#include <cmath>

#include <QGraphicsScene>

#include "async/completion.h"

namespace tolvan {

namespace z {
// The whole stacking order, some of its layers not drawn by this table.
[[maybe_unused]] constexpr double kUserBubble = 90, kRoundScore = 90, kFan = 50, kHand = 100, kWidow = 200,
                                  kTrick = 300, kPicks = 400, kSwept = 500, kGiven = 600, kBubble = 900,
                                  kBanner = 950, kLabel = 80, kLastTrick = 960;
}

// Keeps the components of one deal and works out where each lies from its seat and order: methods
// change that state, and the placers turn it into positions, sizes and stacking. positionElements
// runs the placers together, and the flights and setters reuse them, so no separate record of the
// layout exists. A seat is 0 for the user, 1 or 2 for the opponents, or a place:: value for a card
// outside the hands. The scene owns the items added here and the table keeps plain pointers, so a
// pointer to a card must be dropped before that card is deleted.
CardTable::CardTable(QGraphicsScene& scene, Executor& executor, TableArt art)
    : _scene(scene), _executor(executor), _art(std::move(art)) {
  for (int seat = 0; seat < 3; ++seat) {
    _labels[seat] = new PlayerInfo();
    _labels[seat]->setZValue(z::kLabel);
    _scene.addItem(_labels[seat]);
    _bubbles[seat] = new SeatBubble();
    // The user's bubble lies below the hand cards (90 against 100), while the opponents' bubbles
    // lie above cards in flight.
    _bubbles[seat]->setZValue(seat == 0 ? z::kUserBubble : z::kBubble);
    _scene.addItem(_bubbles[seat]);
  }
  _banner = new TableBanner();
  _banner->setZValue(z::kBanner);
  _scene.addItem(_banner);
  _roundScore = new RoundScoreBoard();
  _roundScore->setZValue(z::kRoundScore);
  _scene.addItem(_roundScore);
  _reason = new HandReason();
  _reason->setZValue(z::kBanner);
  _scene.addItem(_reason);
  _lastTrick = new LastTrickView(_art);
  _lastTrick->setZValue(z::kLastTrick);
  _scene.addItem(_lastTrick);
}

// The banner timer's callback captures this, so it is cancelled before the members go.
CardTable::~CardTable() { silence(); }

// Replaces the deal: the old cards go, the state that belonged to them is reset, and the new ones
// are placed at once without flights.
Task<> CardTable::setDeal(std::array<CardList, 3> hands, CardList widow) {
  for (CardComponent* c : _cards) {
    // removeItem hands the card back from the scene, which makes the delete ours to do.
    _scene.removeItem(c);
    delete c;
  }
  _cards.clear();
  // Both pointers may name a card just deleted, and the placement below reads them.
  _raised = nullptr;
  _lifted = nullptr;
  _legal.clear();
  _widowRevealed = false;
  showLastTrick(std::nullopt);
  clearBubbles();
  setBanner(std::nullopt);
  // The order is the index in the dealt list. For the user's hand it is soon overwritten by the
  // sorted position.
  auto add = [&](Card card, int seat, int order) {
    auto* c = new CardComponent(card, _art, _layout.scale);
    c->seat = seat;
    c->order = order;
    _scene.addItem(c);
    _cards.push_back(c);
  };
  for (int seat = 0; seat < 3; ++seat) {
    for (int i = 0; i < static_cast<int>(hands[seat].size()); ++i) add(hands[seat][i], seat, i);
  }
  for (int i = 0; i < static_cast<int>(widow.size()); ++i) add(widow[i], place::kWidow, i);
  positionElements();
  co_return;
}

// Returns the cards of a seat or place by order; the stable sort keeps cards of equal order as
// they stand in _cards.
std::vector<CardComponent*> CardTable::_inSeat(int seat) const {
  std::vector<CardComponent*> out;
  for (CardComponent* c : _cards) {
    if (c->seat == seat) out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->order < b->order; });
  return out;
}

// Sorts by suit group and then by number. The look's direction turns only the numbers round, so
// the groups keep their sequence.
std::vector<CardComponent*> CardTable::_sortedHand() const {
  std::vector<CardComponent*> hand;
  for (CardComponent* c : _cards) {
    if (c->seat == 0) hand.push_back(c);
  }
  const bool descending = _look.descendingHand;
  std::sort(hand.begin(), hand.end(), [descending](auto* a, auto* b) {
    // Diamonds, hearts, spades, then every trump as one group.
    const Suit ga = group(a->card), gb = group(b->card);
    if (ga != gb) return ga < gb;
    return descending ? a->card.number() > b->card.number() : a->card.number() < b->card.number();
  });
  return hand;
}

// Lays the hand out from left to right and renumbers order to match, which userCardAt relies on to
// find the topmost card.
void CardTable::_placeUserHand() {
  const auto hand = _sortedHand();
  std::vector<int> groups;
  std::optional<Suit> lastGroup;
  for (CardComponent* c : hand) {
    const Suit g = group(c->card);
    // An empty lastGroup makes the first card open a group. Three diamonds, two spades and three
    // trumps give {3, 2, 3}; a suit not held gets no entry.
    if (g != lastGroup) groups.push_back(0), lastGroup = g;
    ++groups.back();
  }
  const auto xs = _layout.handCardXs(groups);
  const double y = _layout.userHandY();
  for (std::size_t i = 0; i < hand.size(); ++i) {
    CardComponent* c = hand[i];
    c->order = static_cast<int>(i);
    c->setZValue(z::kHand + i);
    c->setCardSize(true);
    c->setBackVisible(false);
    c->setPos(xs[i], y);
    c->setLayoutY(y);
    c->setUp(c == _raised);
  }
  // A card held on the felt stays under the pointer.
  if (_lifted) {
    // The loop above has just put the held card in its hand slot, so its height and position are
    // set again.
    _lifted->setZValue(kLiftedZ);
    _lifted->setPos(_liftPos);
  }
}

// Draws each opponent's hand as a small fan of backs around the seat's centre.
void CardTable::_placeOpponents() {
  const double s = _layout.scale;
  for (int seat : {1, 2}) {
    const auto hand = _inSeat(seat);
    const int n = static_cast<int>(hand.size());
    const double centre = _layout.fanCenterX(seat);
    for (int j = 0; j < n; ++j) {
      CardComponent* c = hand[j];
      // Each card is 3 units right of the one before. Ten cards at scale 1 start at centre - 30
      // and the last lies at centre - 3.
      c->setPos(centre - (30 * s + n * 3 * s) / 2 + j * 3 * s, _layout.opponentFanY());
      c->setLayoutY(_layout.opponentFanY());
      c->setCardSize(false);
      c->setBackVisible(true);
      c->setDimmed(false);
      c->setShadowOpacity(0.7);
      c->setZValue(z::kFan + j);
    }
  }
}

void CardTable::_placeWidow() {
  const auto widow = _inSeat(place::kWidow);
  for (int i = 0; i < static_cast<int>(widow.size()); ++i) {
    CardComponent* c = widow[i];
    c->setPos(_layout.trickCardX(i, 3), _layout.trickCardY());
    c->setLayoutY(_layout.trickCardY());
    c->setCardSize(true);
    // Read from the flag, so a new layout does not turn a revealed widow face down again.
    c->setBackVisible(!_widowRevealed);
    c->setZValue(z::kWidow + i);
  }
}

// Places picks by their order and not by their index in the list, so orders 0 and 2 leave slot 1
// empty until repositionPicks renumbers them.
void CardTable::_placePicks() {
  for (CardComponent* c : _inSeat(place::kPicked)) {
    c->setPos(_layout.discardPickX(c->order), _layout.trickCardY());
    c->setLayoutY(_layout.trickCardY());
    c->setCardSize(true);
    c->setBackVisible(false);
    c->setDimmed(false);
    c->setShadowOpacity(0.7);
    c->setZValue(z::kPicks + c->order);
  }
}

// Puts trick cards in the slots of a three-card row, however many have been played, so earlier
// cards do not shift when the next arrives.
void CardTable::_placeTrick() {
  const auto trick = _inSeat(place::kTrick);
  for (int i = 0; i < static_cast<int>(trick.size()); ++i) {
    CardComponent* c = trick[i];
    c->setPos(_layout.trickCardX(i, 3), _layout.trickCardY());
    c->setLayoutY(_layout.trickCardY());
    c->setCardSize(true);
    c->setZValue(z::kTrick + i);
    _tagTrickCard(c);
  }
  for (CardComponent* c : _cards) {
    // Collected cards stay in _cards and are parked beyond the left edge. The distance follows the
    // scale, so it is set at each placement.
    if (c->seat == place::kCollected) c->setPos(-180 * _layout.scale, c->y());
  }
}

void CardTable::_placeLabels() {
  PlayerInfo* user = _labels[0];
  // The limit is lifted before width() is read, since the position depends on that width.
  user->setMaxWidth(std::nullopt);
  user->setPos(_layout.clampToScreen(_layout.handSpanLeft(), user->width()),
               _layout.userBadgeBottomY() - user->height());
  for (int seat : {1, 2}) {
    PlayerInfo* label = _labels[seat];
    const TableLayout::Slot slot = _layout.opponentLabelSlot(seat);
    label->setMaxWidth(slot.width);
    // Centres the label on its fan but keeps it in its slot. With a slot from 10, 100 wide, and a
    // label of 80, x may run from 10 to 30. The max keeps the upper bound from falling below the
    // lower, which std::clamp requires, so a label wider than its slot starts at the slot's left.
    const double x = std::clamp(_layout.fanCenterX(seat) - label->width() / 2, slot.left,
                                slot.left + std::max(0.0, slot.width - label->width()));
    label->setPos(x, _layout.opponentLabelY());
  }
}

// Hangs the opponents' bubbles 8 units under their labels, so the labels must be placed first.
// Hidden bubbles are skipped; showBubble places them once shown.
void CardTable::_placeBubbles() {
  const double lo = _layout.safeInsets.left + 10;
  const double hi = _layout.width - _layout.safeInsets.right - 10;
  for (int seat : {1, 2}) {
    SeatBubble* b = _bubbles[seat];
    if (!b->isVisible()) continue;
    const double half = b->plateWidth() / 2;
    const double labelBottom = _labels[seat]->y() + _labels[seat]->height();
    double left = lo, right = hi;
    if (_layout.besideTopBand(labelBottom + 8)) {
      // Beside the scorepad the bubble keeps to its label's slot.
      const TableLayout::Slot slot = _layout.opponentLabelSlot(seat);
      left = std::max(lo, slot.left);
      right = std::min(hi, slot.left + slot.width);
    }
    // cx is the plate's centre. With left 10, right 110 and half 60 the bounds would be 70 and 50;
    // the max makes both 70, so a plate too wide keeps its left edge in place.
    const double cx = std::clamp(_layout.fanCenterX(seat), left + half, std::max(left + half, right - half));
    b->setPos(cx, labelBottom + 8 + b->plateHeight() / 2);
  }
  _bubbles[0]->setPos(_layout.width / 2, _layout.userBadgeCenterY());
}

void CardTable::_placeBanner() {
  if (_banner->isVisible()) {
    _banner->setPos(_layout.width / 2, _layout.bannerCenterY(_banner->plateHeight()));
  }
}

// Places everything from the current state and may be called again at will. Labels come before the
// bubbles that hang from them. Cards at place::kInTransit belong to no placer, so a layout during
// a sweep or a widow flight does not move them.
void CardTable::positionElements() {
  _placeUserHand();
  _placeOpponents();
  _placeWidow();
  _placePicks();
  _placeTrick();
  _placeLabels();
  _roundScore->setPos(_layout.handSpanRight(), _layout.roundScoreBottomY());
  _placeBubbles();
  _placeBanner();
  _placeLastTrick();
  _updateHints();
}

void CardTable::_updateHints() {
  // An empty legal list means no dimming at all, not a hand dimmed throughout.
  const bool hints = _look.highlightPlayable && !_legal.empty();
  for (CardComponent* c : _cards) {
    if (c->seat != 0) continue;
    c->setDimmed(hints && !isLegal(c->card));
    c->setShadowOpacity(0.7);
  }
}

// Replaces the legal cards and refreshes the dimming. An empty list also lowers the raised card
// unless it is keepRaised; a list with cards leaves it as it is.
void CardTable::setLegalCards(const CardList& cards, std::optional<Card> keepRaised) {
  _legal = cards;
  if (_legal.empty() && _raised && !(keepRaised && _raised->card == *keepRaised)) {
    _raised->setUp(false);
    _raised = nullptr;
  }
  _updateHints();
}

bool CardTable::isLegal(Card card) const { return std::find(_legal.begin(), _legal.end(), card) != _legal.end(); }

// Lowers the card raised before and raises c if it is legal, so null or an illegal card just
// lowers the old one.
void CardTable::raiseCard(CardComponent* c) {
  if (c == _raised) return;
  if (_raised) _raised->setUp(false);
  _raised = nullptr;
  if (c && isLegal(c->card)) {
    c->setUp(true);
    _raised = c;
  }
}

// Finds the hand card under a point; where cards overlap, the highest order wins, which is the one
// drawn on top.
CardComponent* CardTable::userCardAt(double x, double y) const {
  if (y > _layout.height) return nullptr;
  const double w = _layout.cardWidth();
  CardComponent* best = nullptr;
  for (CardComponent* c : _cards) {
    if (c->seat != 0) continue;
    if (x < c->x() || x > c->x() + w) continue;
    // Measured from the layout position, with 32 scaled units above it as in handTopY. At scale 1
    // and a layout y of 500, a touch counts from 468 down to the screen's bottom edge, even below
    // the card.
    if (c->layoutY() - 32 * _layout.scale > y) continue;
    if (!best || c->order > best->order) best = c;
  }
  return best;
}

CardComponent* CardTable::pickedCardAt(double x, double y) const {
  const double w = _layout.cardWidth(), h = _layout.cardHeight();
  CardComponent* best = nullptr;
  for (CardComponent* c : _cards) {
    if (c->seat != place::kPicked) continue;
    if (x < c->x() || x > c->x() + w || y < c->y() || y > c->y() + h) continue;
    if (!best || c->order > best->order) best = c;
  }
  return best;
}

void CardTable::revealWidow() {
  // Kept for later placements and for giveWidowTo, which shows the faces in flight by it.
  _widowRevealed = true;
  for (CardComponent* c : _inSeat(place::kWidow)) c->setBackVisible(false);
}

void CardTable::setActiveSeat(std::optional<int> seat) {
  for (int s = 0; s < 3; ++s) _labels[s]->setHighlighted(seat && *seat == s);
}

// Labels are placed by their width and bubbles by their labels, so both are placed again.
void CardTable::setSoloist(std::optional<int> seat) {
  for (int s = 0; s < 3; ++s) _labels[s]->setSoloist(seat && *seat == s);
  _placeLabels();
  _placeBubbles();
}

void CardTable::showBubble(int seat, const QString& text, bool declined) {
  _bubbles[seat]->show(text, declined);
  _placeBubbles();
}

void CardTable::clearBubbles() {
  for (SeatBubble* b : _bubbles) b->hide();
}

void CardTable::setBanner(const std::optional<QString>& text) {
  // Each change of the banner is marked, cleared or shown, so that a pending flash can tell it is
  // no longer the latest.
  _flash.mark();
  if (!text) {
    _banner->clear();
    return;
  }
  _banner->show(*text);
  _placeBanner();
}

void CardTable::flashBanner(const QString& text) {
  setBanner(text);
  // Read after setBanner, which marks its own change; read earlier, the count would not match and
  // the flash would never clear.
  const int noted = _flash.count();
  // On a silenced table the text shows, but no timer is set to clear it.
  if (_silenced) return;
  _bannerTimer.cancel();
  _bannerTimer = _executor.postAfter(1100, [this, noted] {
    if (_flash.count() == noted) setBanner(std::nullopt);
  });
}

void CardTable::setPlayerName(int seat, const QString& name) {
  _labels[seat]->setName(name);
  _placeLabels();
}

// Cards dealt later take the art from _art; the last trick's view has cards of its own, which need
// it separately.
void CardTable::setArt(TableArt art) {
  _art = std::move(art);
  for (CardComponent* c : _cards) c->setArt(_art);
  _lastTrick->setArt(_art);
  for (CardComponent* c : _lastTrick->cards()) c->setArt(_art);
}

void CardTable::setScores(const std::array<int, 3>& points) {
  for (int s = 0; s < 3; ++s) _labels[s]->setScore(points[s]);
  _placeLabels();
  _placeBubbles();
}

void CardTable::setRoundScore(const QString& pairLabel, int pairPoints, const QString& soloLabel, int soloPoints,
                              const QString& title, bool visible) {
  _roundScore->set(pairLabel, pairPoints, soloLabel, soloPoints, title, visible);
  _roundScore->setPos(_layout.handSpanRight(), _layout.roundScoreBottomY());
}

// Stores the new geometry and resizes the cards, but moves nothing; positions follow at the next
// placement.
void CardTable::setScreenSize(QSizeF size) {
  const double scale = scaleForScreen(size.width(), size.height());
  // A change of scale under 0.001 is stored without resizing the cards.
  const bool rescale = std::abs(scale - _layout.scale) >= 0.001;
  _layout.width = size.width();
  _layout.height = size.height();
  _layout.scale = scale;
  if (rescale) {
    for (CardComponent* c : _cards) c->applyCardScale(scale);
  }
}

void CardTable::setSafeInsets(SafeInsets insets) {
  if (insets == _layout.safeInsets) return;
  _layout.safeInsets = insets;
}

void CardTable::setChromeWidth(double width) {
  _layout.chromeWidth = width;
}

// Unlike the other geometry setters this one places the table at once, so an unchanged band
// returns early.
void CardTable::setTopBand(QSizeF band) {
  if (band.width() == _layout.topBandWidth && band.height() == _layout.topBandHeight) return;
  _layout.topBandWidth = band.width();
  _layout.topBandHeight = band.height();
  positionElements();
}

// Gives the first component with this card, or null when it was not dealt; callers must check.
CardComponent* CardTable::componentFor(Card card) const {
  for (CardComponent* c : _cards) {
    if (c->card == card) return c;
  }
  return nullptr;
}

std::optional<int> CardTable::placeOf(Card card) const {
  const CardComponent* c = componentFor(card);
  return c ? std::optional<int>(c->seat) : std::nullopt;
}

CardList CardTable::cardsAt(int place) const {
  CardList cards;
  for (const CardComponent* c : _cards) {
    if (c->seat == place) cards.push_back(c->card);
  }
  return cards;
}

// Trades seat and order between the components and places the table again, without a flight. If
// either card is missing, nothing changes.
void CardTable::swapCards(Card a, Card b) {
  CardComponent* ca = componentFor(a);
  CardComponent* cb = componentFor(b);
  if (!ca || !cb) return;
  std::swap(ca->seat, cb->seat);
  std::swap(ca->order, cb->order);
  positionElements();
}

// Drops the pending banner timer and keeps flashBanner and refuseCard from starting new ones.
void CardTable::silence() {
  _silenced = true;
  _bannerTimer.cancel();
}

}  // namespace tolvan
