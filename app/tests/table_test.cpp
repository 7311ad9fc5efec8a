// The table scene: its pure geometry, the card art's names and raster sizes,
// the card table's input state and banner timer in an offscreen scene, the
// labels and the felt's noise.
#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetricsF>
#include <QGraphicsScene>

#include "async/launch.h"
#include "async/manual_executor.h"
#include "core/card_art.h"
#include "core/game_settings.h"
#include "core/qt_executor.h"
#include "rules/controller.h"
#include "table/background.h"
#include "table/card_table.h"
#include "table/player_info.h"
#include "table/table_layout.h"

namespace tolvan {
namespace {

// The smaller of width / 738 and height / 470 drives the growth, up to 1.2: 800 × 500 gives
// min(1.084, 1.064) = 500 / 470, while 1476 × 940 would double and stops at 1.2. A low height
// shrinks the table, but not below 0.62: 200 / 470 is 0.43 and is raised to that floor. A narrow
// width does not shrink it: 600 × 800 stays at 1.0 although 600 / 738 is below one.
TEST(TableLayoutTest, ScaleForScreen) {
  struct Case {
    double w, h, scale;
  };
  for (const Case& c : {Case{738, 470, 1.0}, Case{1476, 940, 1.2}, Case{600, 800, 1.0}, Case{738, 300, 300.0 / 470},
                        Case{738, 200, 0.62}, Case{1280, 720, 1.2}, Case{800, 500, 500.0 / 470}}) {
    EXPECT_NEAR(scaleForScreen(c.w, c.h), c.scale, 1e-9) << c.w << "x" << c.h;
  }
}

// The zoom follows the smaller of width / 1280 and height / 720, held between 1 and 2: 2560 × 1080
// gives min(2, 1.5) = 1.5, and 3840 × 2160 gives 3, cut to 2.
TEST(TableLayoutTest, TableZoomGrowsPastTheDefaultWindowUpToTwice) {
  struct Case {
    double w, h, zoom;
  };
  for (const Case& c : {Case{720, 560, 1.0}, Case{800, 500, 1.0}, Case{1280, 720, 1.0}, Case{1920, 1080, 1.5},
                        Case{2560, 1080, 1.5}, Case{2560, 1440, 2.0}, Case{3840, 2160, 2.0}}) {
    EXPECT_DOUBLE_EQ(tableZoom(c.w, c.h), c.zoom) << c.w << "x" << c.h;
  }
  // Art rasterised for less than the table's largest zoom would be stretched, so raising
  // kMaxTableZoom means raising the art's limit with it.
  EXPECT_GE(CardArt::kLargestZoom, kMaxTableZoom) << "the card art is drawn for the largest zoom";
}

// The screen's furniture at its smallest sizes: the scorepad band and its width.
TableLayout smallTable(double w, double h, double bandHeight) {
  TableLayout l;
  l.width = w;
  l.height = h;
  // The scale comes from the same size, because card heights and margins depend on it. A
  // bandHeight of 0 stands for a table without the scorepad.
  l.scale = scaleForScreen(w, h);
  l.topBandWidth = 252;
  l.topBandHeight = bandHeight;
  return l;
}

TEST(TableLayoutTest, OpponentLabelSlotsKeepClearOfTheScorepadBand) {
  for (const TableLayout& l : {smallTable(720, 560, 128), smallTable(800, 500, 68), smallTable(1280, 720, 128)}) {
    // Asserted first, because the clearances below only concern labels that are level with the
    // band.
    ASSERT_TRUE(l.besideTopBand(l.opponentLabelY())) << l.width;
    const auto left = l.opponentLabelSlot(1), right = l.opponentLabelSlot(2);
    // 126 is half of the band's 252 and 8 the least gap beside it. On the 720 table the centre is
    // 360, so the left slot must end by 226 and the right one start at 494 or later.
    EXPECT_LE(left.left + left.width, l.centerX() - 126 - 8) << l.width;
    EXPECT_GE(right.left, l.centerX() + 126 + 8) << l.width;
    EXPECT_NEAR(right.left + right.width, l.width - 10, 1e-9) << "the slot still reaches the edge";
    EXPECT_GT(left.width, 150) << "room for a name";
  }
  // A one-line banner under the band stays clear of the cards on the table.
  for (const TableLayout& l : {smallTable(720, 560, 128), smallTable(800, 500, 68), smallTable(1280, 720, 128)}) {
    // bannerCenterY takes the banner's height, 36 here, and returns its middle, so adding 18 gives
    // the bottom edge.
    EXPECT_LE(l.bannerCenterY(36) + 18, l.trickCardY()) << l.width;
    EXPECT_LE(l.trickCardY() + l.cardHeight(), l.userHandY()) << l.width;
  }
  // Without a band the halves of the table are the slots.
  TableLayout open = smallTable(720, 560, 0);
  EXPECT_DOUBLE_EQ(open.opponentLabelSlot(1).width, open.opponentLabelSlotWidth());
  EXPECT_DOUBLE_EQ(open.opponentLabelSlot(2).left, open.centerX() + 9);
}

TableLayout layoutWithUsableWidth(double usable) {
  TableLayout l;
  l.width = usable + 20;  // 10 px kept free at either side
  l.height = 600;
  return l;
}

// Seven cards in four groups take six steps of 72 plus the last card's 90, which is 522, and three
// group gaps. With full gaps of 30 that makes 612; a usable 600 leaves 78 for the gaps, 26 each,
// and the steps of 72 stay untouched.
TEST(TableLayoutTest, HandSpacingShrinksGroupGapsThenSteps) {
  const TableLayout l = layoutWithUsableWidth(600);
  const auto xs = l.handCardXs({2, 2, 2, 1});
  ASSERT_EQ(xs.size(), 7u);
  EXPECT_NEAR(xs.back() + 90 - xs.front(), 600, 1e-9);  // the gaps shrink to 26
  EXPECT_NEAR(xs[2] - xs[1], 72 + 26, 1e-9);
  EXPECT_NEAR(xs[1] - xs[0], 72, 1e-9);

  const TableLayout roomy = layoutWithUsableWidth(1000);
  const auto wide = roomy.handCardXs({2, 2, 2, 1});
  // Spare width is not spread over the hand: the gap stops at 30 and the 612 px row is centred.
  EXPECT_NEAR(wide[2] - wide[1], 72 + 30, 1e-9);
  EXPECT_NEAR((wide.front() + wide.back() + 90) / 2, roomy.centerX(), 1e-9);

  const TableLayout narrow = layoutWithUsableWidth(60);  // less than one card
  // The step stops at zero here; a negative one would lay the hand out backwards. The cards then
  // share one x.
  const auto same = narrow.handCardXs({3, 2});
  for (double x : same) EXPECT_DOUBLE_EQ(x, same.front());
  EXPECT_TRUE(narrow.handCardXs({}).empty());
}

// Three cards at the full step of 95 need 2 × 95 + 90 = 280, so at 279 the step is already 94.5.
// At 50 the same sum would give -20 and is held at 0; a single card has no step.
TEST(TableLayoutTest, TrickStep) {
  EXPECT_DOUBLE_EQ(layoutWithUsableWidth(280).trickCardStep(3), 95);
  EXPECT_DOUBLE_EQ(layoutWithUsableWidth(279).trickCardStep(3), (279 - 90) / 2.0);
  EXPECT_DOUBLE_EQ(layoutWithUsableWidth(50).trickCardStep(3), 0);
  EXPECT_DOUBLE_EQ(layoutWithUsableWidth(280).trickCardStep(1), 0);
  const TableLayout l = layoutWithUsableWidth(600);
  EXPECT_DOUBLE_EQ(l.trickCardX(1) - l.trickCardX(0), 95);
  // The first card's x is reckoned from the width of a full trick of three, so cards already lying
  // there keep their places when the next one lands.
  EXPECT_DOUBLE_EQ(l.trickCardX(0) + l.trickWidth(3) / 2, l.centerX());
}

TEST(TableLayoutTest, HandStaysBelowTheFansAndTheBand) {
  TableLayout l;
  l.width = 1280;
  l.height = 720;
  l.scale = scaleForScreen(1280, 720);
  l.topBandWidth = 252;
  l.topBandHeight = 128;
  EXPECT_GE(l.trickCardY(), l.opponentFanY() + l.fanCardHeight());
  EXPECT_LE(l.trickCardY() + l.cardHeight(), l.userHandY());
  // A card is 135 px high with a margin of 5 below it, and both grow with the scale of 1.2: 720 -
  // 162 - 6 = 552.
  EXPECT_NEAR(l.userHandY(), 720 - 135 * 1.2 - 5 * 1.2, 1e-9);
  EXPECT_LT(l.belowTableCardsY(), l.aboveHandY());
}

// A key is the rank's number and the suit's letter, with 12 for the queen and 14 for the ace.
// Those two have English files of their own in cards_en; the ten and the back use the shared file
// in English too.
TEST(CardArtTest, FaceFilesByLanguage) {
  struct Case {
    Card card;
    const char* language;
    const char* file;
  };
  for (const Case& c : {Case{{Suit::hearts, Rank::queen}, "en", "cards_en/12h.svg"},
                        Case{{Suit::hearts, Rank::queen}, "ru", "12h.svg"},
                        Case{{Suit::clubs, Rank::ten}, "en", "10c.svg"},
                        Case{{Suit::spades, Rank::ace}, "en", "cards_en/14s.svg"},
                        Case{{Suit::diamonds, Rank::six}, "ru", "6d.svg"}}) {
    EXPECT_EQ(cardFaceAsset(assetKey(c.card), c.language), c.file);
  }
  EXPECT_EQ(cardFaceAsset("back", "en"), "back.svg");
}

TEST(CardArtTest, RasterisesAtTheRatioCappedAtThree) {
  QFile file(":/assets/cards/12h.svg");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The ratio of 4 is cut to 3, so 303 × 465 is three times a base of 101 × 155.
  const QPixmap face = CardArt::rasterize(file.readAll(), kFaceRasterSize, CardArt::clampRatio(4));
  EXPECT_EQ(face.width(), 303);
  EXPECT_EQ(face.height(), 465);
  EXPECT_THROW(CardArt::rasterize("not an image", kFaceRasterSize, 1), std::runtime_error);
}

TEST(CardArtTest, JoinsAPendingLoadAndKeepsEveryCard) {
  // A deck cached by an earlier test would be handed out without a load, and the count below would
  // not move.
  CardArt::clearCache();
  ManualExecutor executor;
  const int before = CardArt::loadsStarted();
  auto first = launch(executor, CardArt::deckFor(executor, "en"));
  // Requested before runAll, while the first load is still pending, so it has to wait for that
  // load instead of starting its own.
  auto second = launch(executor, CardArt::deckFor(executor, "en"));
  executor.runAll();
  EXPECT_EQ(CardArt::loadsStarted(), before + 1);
  ASSERT_TRUE(first.isDone() && second.isDone());
  EXPECT_EQ(first.result(), second.result());
  // One image more than the 24 cards of the deck.
  EXPECT_EQ(first.result()->sprites.size(), 25);
  const auto sprites = CardArt::loadDeckSprites();
  for (const char* key : {"11s", "12d", "13h", "11c", "shadow"}) EXPECT_TRUE(sprites->sprites.contains(key)) << key;
  EXPECT_FALSE(sprites->sprites.contains("14s"));
}

// A real scene with a dealt table at 1280 × 720.
class CardTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table = std::make_unique<CardTable>(scene, executor,
                                        TableArt{CardArt::deckNow("en"), CardArt::loadDeckSprites()});
    table->setLook(GameSettings::instance().tableLook());  // the zero pace: every card jumps
    table->setScreenSize({1280, 720});
    Hands hands;
    // Seat 0 gets its cards unsorted, so handOrder shows the table's own sorting and not the order
    // of the deal. The three hands and the three cards apart use each number from 1 to 24 once.
    for (int n : {24, 20, 8, 1, 2, 3, 4}) hands[0].push_back(cardOf(n));
    for (int n : {5, 6, 7, 9, 10, 11, 12}) hands[1].push_back(cardOf(n));
    for (int n : {13, 14, 15, 16, 17, 18, 19}) hands[2].push_back(cardOf(n));
    // setDeal is a coroutine: runAll brings it to its end, so the tests start with the cards in
    // place.
    launch(executor, table->setDeal(hands, {cardOf(21), cardOf(22), cardOf(23)}));
    executor.runAll();
  }

  // Picks seat 0's cards and sorts them by their order field, so the sequence of cards() does not
  // matter. The comparison looks at the order alone; two cards with the same order could come out
  // either way round.
  std::vector<Card> handOrder() const {
    std::vector<std::pair<int, Card>> cards;
    for (auto* c : table->cards()) {
      if (c->seat == 0) cards.emplace_back(c->order, c->card);
    }
    std::sort(cards.begin(), cards.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<Card> out;
    for (auto& p : cards) out.push_back(p.second);
    return out;
  }

  // Members are destroyed in reverse order, so the table goes first, while the scene and the
  // executor it was built on still exist.
  QGraphicsScene scene;
  ManualExecutor executor;
  std::unique_ptr<CardTable> table;
};

TEST_F(CardTableTest, HandIsSortedBySuitThenTrumps) {
  // Diamonds (6, K, 10, A), the ace of hearts, then the trumps Q♦ and 6♣.
  const auto order = handOrder();
  const std::vector<Card> expected = {cardOf(1), cardOf(2), cardOf(3), cardOf(4), cardOf(8), cardOf(20), cardOf(24)};
  EXPECT_EQ(order, expected);
  TableLook look = table->look();
  // Only the ranks within a suit turn round: the ace of diamonds moves from fourth to first, where
  // reversing the whole hand would put the 6♣ there.
  look.descendingHand = true;
  table->setLook(look);
  table->positionElements();
  EXPECT_EQ(handOrder().front(), cardOf(4));
}

TEST_F(CardTableTest, TapOnAnOverlapFindsTheTopCard) {
  CardComponent* second = table->componentFor(handOrder()[1]);
  CardComponent* first = table->componentFor(handOrder()[0]);
  // A point inside both cards: the right part of the first is under the second.
  const double x = second->x() + 5;
  // The point must lie on the first card as well, or the lookup would have no overlap to decide.
  ASSERT_LT(x, first->x() + table->layout().cardWidth());
  EXPECT_EQ(table->userCardAt(x, second->layoutY() + 50), second);
  EXPECT_EQ(table->userCardAt(first->x() + 3, first->layoutY() + 50), first);
  EXPECT_EQ(table->userCardAt(x, 721), nullptr);  // below the scene
  // 40 scaled px is more than the 32 by which a raised card lifts, so the point is above the card
  // in either position.
  EXPECT_EQ(table->userCardAt(x, first->layoutY() - 40 * table->scale()), nullptr);
}

TEST_F(CardTableTest, OnlyLegalCardsRiseAndAnEmptySetLowersAllButThePlayedCard) {
  CardComponent* legal = table->componentFor(cardOf(24));
  CardComponent* illegal = table->componentFor(cardOf(1));
  table->setLegalCards({cardOf(24)});
  table->raiseCard(illegal);
  EXPECT_EQ(table->raised(), nullptr);
  EXPECT_FALSE(illegal->isUp());
  table->raiseCard(legal);
  EXPECT_EQ(table->raised(), legal);
  // The lift shows in y alone; layoutY keeps the resting place.
  EXPECT_DOUBLE_EQ(legal->y(), legal->layoutY() - 32 * table->scale());
  // The second argument names the card being played, which stays up while the set is emptied; the
  // next call, without it, brings the same card down.
  table->setLegalCards({}, cardOf(24));
  EXPECT_EQ(table->raised(), legal);
  table->setLegalCards({});
  EXPECT_EQ(table->raised(), nullptr);
  EXPECT_FALSE(legal->isUp());
}

TEST_F(CardTableTest, HintsDimTheCardsThatMayNotBePlayed) {
  TableLook look = table->look();
  look.highlightPlayable = true;
  table->setLook(look);
  table->setLegalCards({cardOf(24)});
  EXPECT_TRUE(table->componentFor(cardOf(1))->isDimmed());
  EXPECT_EQ(table->componentFor(cardOf(1))->shadowOpacity(), 0);
  EXPECT_FALSE(table->componentFor(cardOf(24))->isDimmed());
  // An empty set means that no choice is open, not that all cards are barred, so the dimming ends
  // and the shadow returns.
  table->setLegalCards({});
  EXPECT_FALSE(table->componentFor(cardOf(1))->isDimmed());
  EXPECT_DOUBLE_EQ(table->componentFor(cardOf(1))->shadowOpacity(), 0.7);
}

// A flash hides its text by a timer that has run out by 1100 ms, as the second part shows. The
// later text is set at 1000 and checked at 1200, past that moment, so the old timer must leave
// alone a banner it did not show.
TEST_F(CardTableTest, AFlashedBannerKeepsALaterText) {
  table->flashBanner("You take 21");
  executor.advance(1000);
  table->setBanner(QString("Round over"));
  executor.advance(200);
  EXPECT_TRUE(table->banner().isVisible());
  EXPECT_EQ(table->banner().text(), "Round over");

  table->flashBanner("You take 4");
  executor.advance(1100);
  EXPECT_FALSE(table->banner().isVisible());

  table->flashBanner("silenced");
  // Silencing drops the pending hide, so the text is still up long after its time.
  table->silence();
  executor.advance(2000);
  EXPECT_TRUE(table->banner().isVisible());
}

// No runAll follows the launches: at the pace set in SetUp both coroutines must finish within
// launch itself, and a step left waiting on the executor would make isDone false.
TEST_F(CardTableTest, FlightsEndAtOnceWhileFastForwarding) {
  auto played = launch(executor, table->playToTrick(cardOf(5), 0));
  EXPECT_TRUE(played.isDone());
  CardComponent* c = table->componentFor(cardOf(5));
  // The seat field holds more than a player's number: values from place mark cards in the trick or
  // collected, so a played card leaves its hand by a change of this field.
  EXPECT_EQ(c->seat, place::kTrick);
  EXPECT_DOUBLE_EQ(c->x(), table->layout().trickCardX(0));
  auto swept = launch(executor, table->sweepToSeat({cardOf(21), cardOf(22)}, 1));
  EXPECT_TRUE(swept.isDone()) << "a sweep waits zero time between its phases";
  EXPECT_EQ(table->componentFor(cardOf(21))->seat, place::kCollected);
}

TEST(PlayerInfoTest, EllipsisAndScoreWidth) {
  const QFont font = PlayerInfo::labelFont();
  const QString name = "Bartholomew the Magnificent";
  const QString cut = PlayerInfo::ellipsised(name, 80, font);
  EXPECT_TRUE(cut.endsWith(QString::fromUtf8("…")));
  EXPECT_LE(QFontMetricsF(font).horizontalAdvance(cut), 80);
  // A cut that falls right after a word drops the space as well.
  EXPECT_FALSE(cut.contains(QString(" …")));
  // When not even the ellipsis fits, the result is empty instead of running over the width.
  EXPECT_EQ(PlayerInfo::ellipsised(name, 5, font), "");
  EXPECT_EQ(PlayerInfo::ellipsised("Ann", 200, font), "Ann");

  PlayerInfo label;
  label.setName("Ann");
  const double before = label.nameX();
  label.setScore(120);
  EXPECT_GT(label.nameX(), before);
  label.setSoloist(true);
  EXPECT_DOUBLE_EQ(label.nameX(), label.boxWidth() + 20);
}

// Both sizes round to 640 × 480, so the second call must reuse the noise. The counter is shared by
// all backgrounds, hence the comparison with a value read after the first call.
TEST(BackgroundTest, NoiseIsMadeOncePerRoundedSize) {
  Background felt;
  felt.setScreenSize({640.2, 480.4});
  const int made = Background::noiseGenerations();
  EXPECT_EQ(Background::noise().size(), QSize(640, 480));
  felt.setScreenSize({639.8, 479.6});
  EXPECT_EQ(Background::noiseGenerations(), made);
  // The width is capped at 1600, and a height that rounds to 0 is raised to 1, since an image
  // without rows would be null.
  EXPECT_EQ(Background::noiseTarget({5000, 0.2}), QSize(1600, 1));
  const QImage noise = Background::makeNoise({64, 64});
  int transparent = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) transparent += qAlpha(noise.pixel(x, y)) == 0;
  }
  // About 293 of the 4096 pixels should be fully transparent; the tolerance allows some 123 either
  // way.
  EXPECT_NEAR(transparent / 4096.0, 1.0 / 14, 0.03);
}

}  // namespace
}  // namespace tolvan
