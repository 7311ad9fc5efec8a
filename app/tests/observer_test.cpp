// The table observer on a real table in an offscreen scene, every wait on
// virtual time: its beats run on a manual executor and the card flights on a
// manual animation clock, so a 1200 ms hold takes no real time.
#include <gtest/gtest.h>

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QGraphicsScene>

#include "async/launch.h"
#include "async/manual_executor.h"
#include "core/card_art.h"
#include "core/game_settings.h"
#include "core/texts.h"
#include "game/table_observer.h"
#include "rules/controller.h"
#include "rules/widow.h"
#include "screens/seat_narrator.h"

namespace tolvan {
namespace {

// Qt's animations driven by the test's clock instead of the wall clock.
class AnimationClock : public QAnimationDriver {
 public:
  AnimationClock() { install(); }
  ~AnimationClock() override { uninstall(); }
  void advanceBy(qint64 ms) {
    for (qint64 step = 0; step < ms; step += 16) {
      _now += std::min<qint64>(16, ms - step);
      advance();
    }
  }
  qint64 elapsed() const override { return _now; }

 private:
  qint64 _now = 0;
};

Card jack(Suit suit) { return Card{suit, Rank::jack}; }

class ObserverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    S::load(QLocale(QLocale::English));
    GameSettings& s = GameSettings::instance();
    s.setAnimationSpeed(AnimationSpeed::normal);
    s.setSoundOn(false);
    table = std::make_unique<CardTable>(scene, executor, TableArt{CardArt::deckNow("en"), CardArt::loadDeckSprites()});
    table->setPace(s.pace());
    table->setLook(s.tableLook());
    table->setScreenSize({1280, 720});
    observer = std::make_unique<TableObserver>(
        *table, narrator, executor,
        [this]() -> Task<> {
          ++holds;
          hold = Completion<>(executor);
          co_await *hold;
        },
        [this] { ++dealtNotices; }, [](RoundRecord) -> Task<> { co_return; });
    observer->setTapToClear(false);
  }

  // Moves both clocks on by three seconds: every beat passes, every flight lands.
  void settle() {
    for (int i = 0; i < 30; ++i) {
      executor.runUntilIdle();
      QCoreApplication::processEvents();  // Qt starts a new animation on its next turn
      animations.advanceBy(100);
      executor.advance(100);
    }
  }
  // The deal of fixedDeal in the engine's tests, by card number: seat 1 holds
  // the jack of spades, the jack of clubs lies in the widow.
  void deal(Deal d) {
    auto done = launch(executor, observer->onDeal(d));
    settle();
    ASSERT_TRUE(done.isDone());
  }
  // A deal with the four jacks (clubs, spades, hearts, diamonds) at the given
  // places (a seat, or 3 for the widow); the other cards fill up in order.
  static Deal dealWith(std::array<int, 4> jacks) {
    Deal d;
    const Suit order[] = {Suit::clubs, Suit::spades, Suit::hearts, Suit::diamonds};
    auto at = [&d](int place) -> CardList& { return place == 3 ? d.widow : d.hands[place]; };
    for (int i = 0; i < 4; ++i) at(jacks[i]).push_back(jack(order[i]));
    for (int n = 1; n <= 24; ++n) {
      const Card c = cardOf(n);
      if (c.rank == Rank::jack) continue;
      for (int place = 0; place < 4; ++place) {
        if (at(place).size() < (place == 3 ? 3u : 7u)) {
          at(place).push_back(c);
          break;
        }
      }
    }
    return d;
  }
  // Three cards on the trick, laid at once.
  void layTrick() {
    const TablePace pace = table->pace();
    table->setPace(TablePace{});
    int position = 0;
    for (int seat = 0; seat < 3; ++seat) {
      launch(executor, table->playToTrick(dealt.hands[seat].back(), position++));
    }
    executor.runUntilIdle();
    table->setPace(pace);
  }
  int atSeat(int seat) const {
    const auto cards = table->cards();
    return static_cast<int>(std::count_if(cards.begin(), cards.end(), [seat](CardComponent* c) { return c->seat == seat; }));
  }
  int inTrick() const { return atSeat(place::kTrick); }

  AnimationClock animations;
  QGraphicsScene scene;
  ManualExecutor executor;
  QStringList names{"You", "Athos", "Porthos"};
  SeatNarrator narrator{[this] { return names; }};
  std::unique_ptr<CardTable> table;
  std::unique_ptr<TableObserver> observer;
  std::optional<Completion<>> hold;
  int holds = 0;
  int dealtNotices = 0;
  Deal dealt = dealWith({3, 1, 0, 2});
};

TEST_F(ObserverTest, AWonTrickStaysForTheHoldTimeThenIsCollected) {
  deal(dealt);
  layTrick();
  // The names show the running points the event carries, not a count of their own.
  auto won = launch(executor, observer->onTrickWon(1, 21, {4, 25, 0}));
  executor.runUntilIdle();
  EXPECT_EQ(table->banner().text(), "Athos takes 21");
  executor.advance(1199);
  EXPECT_TRUE(table->banner().shown());
  EXPECT_EQ(inTrick(), 3) << "the trick stays for 1200 ms at normal speed";
  executor.advance(1);
  EXPECT_FALSE(table->banner().shown());
  settle();
  EXPECT_TRUE(won.isDone());
  EXPECT_EQ(inTrick(), 0);
  EXPECT_EQ(observer->points(), (SeatPoints{4, 25, 0}));
  EXPECT_EQ(table->label(1).scoreText(), "25");
  EXPECT_EQ(table->label(0).scoreText(), "4");
  EXPECT_EQ(holds, 0);
}

TEST_F(ObserverTest, WithTapToClearATrickWaitsForOkEvenWorthNothing) {
  observer->setTapToClear(true);
  deal(dealt);
  for (int points : {0, 14}) {
    layTrick();
    auto won = launch(executor, observer->onTrickWon(2, points, {0, 0, points}));
    executor.advance(60000);
    EXPECT_EQ(table->banner().shown(), points > 0) << points;
    EXPECT_EQ(inTrick(), 3) << "waits for OK";
    ASSERT_TRUE(hold.has_value());
    hold->complete();
    settle();
    EXPECT_TRUE(won.isDone()) << points;
    EXPECT_EQ(inTrick(), 0);
  }
  EXPECT_EQ(holds, 2);
}

TEST_F(ObserverTest, AnOpponentTakingTheWidowWaitsForOkBeforeItMoves) {
  observer->setTapToClear(true);
  deal(dealt);
  auto owner = launch(executor, observer->onWidowOwner(1, dealt.widow));
  settle();
  ASSERT_TRUE(owner.isDone());
  auto decided = launch(executor, observer->onWidowDecision(1, true, {0, 0, 0}));
  executor.advance(60000);
  EXPECT_EQ(table->bubble(1).text(), "Take");
  EXPECT_EQ(table->banner().text(), "Athos takes the widow");
  EXPECT_EQ(atSeat(place::kWidow), 3) << "the widow stays until OK";
  ASSERT_TRUE(hold.has_value());
  hold->complete();
  settle();
  EXPECT_TRUE(decided.isDone());
  EXPECT_EQ(atSeat(place::kWidow), 0);
  EXPECT_EQ(atSeat(1), 10);
}

TEST_F(ObserverTest, ThePersonRefusingCountsTheWidowBeforeItIsSwept) {
  deal(dealt);
  auto owner = launch(executor, observer->onWidowOwner(0, dealt.widow));
  settle();
  const int widowPoints = cardPoints(dealt.widow);
  auto decided = launch(executor, observer->onWidowDecision(0, false, {widowPoints, 0, 0}));
  executor.runUntilIdle();
  EXPECT_FALSE(table->bubble(0).shown()) << "no bubble for the person";
  EXPECT_EQ(table->banner().text(), "You refuse the widow");
  EXPECT_EQ(table->label(0).scoreText(), QString::number(widowPoints));
  EXPECT_EQ(atSeat(place::kWidow) + atSeat(place::kInTransit), 3) << "not swept yet";
  settle();
  executor.advance(1000);
  settle();
  EXPECT_TRUE(decided.isDone());
  EXPECT_EQ(holds, 0) << "the person's own refusal needs no OK";
}

TEST_F(ObserverTest, AReplayWaitsForNothingAndSendsNoDealtNotice) {
  observer->setTapToClear(true);
  observer->setReplaying(true);
  table->setPace(TablePace{});
  auto dealing = launch(executor, observer->onDeal(dealt));
  executor.runUntilIdle();
  EXPECT_TRUE(dealing.isDone());
  EXPECT_EQ(dealtNotices, 0);
  auto owner = launch(executor, observer->onWidowOwner(1, dealt.widow));
  layTrick();
  auto won = launch(executor, observer->onTrickWon(1, 10, {0, 10, 0}));
  executor.runUntilIdle();
  EXPECT_TRUE(owner.isDone() && won.isDone()) << "no beat, no hold, no OK";
  EXPECT_EQ(holds, 0);
  observer->setReplaying(false);
  table->setPace(GameSettings::instance().pace());
  deal(dealt);
  EXPECT_EQ(dealtNotices, 1);
}

// The banner names the jack that made the owner, never a jack lying in the
// widow; at an online table an opponent's jack is unseen.
TEST_F(ObserverTest, TheOwnerBannerNamesTheJackThatDecided) {
  struct Case {
    std::array<int, 4> jacks;  // clubs, spades, hearts, diamonds: a seat or 3 (widow)
    int owner;
    bool handsKnown;
    const char* english;
    const char* russian;
  };
  const Case cases[] = {
      {{3, 1, 0, 2}, 1, true, "Athos holds the Jack of spades", "Пиковый валет у игрока Athos"},
      {{0, 1, 3, 2}, 0, true, "You hold the Jack of clubs", "Крестовый валет у вас"},
      {{3, 3, 0, 1}, 0, true, "You hold the Jack of hearts", "Червовый валет у вас"},
      {{3, 3, 2, 0}, 2, true, "Porthos holds the Jack of hearts", "Червовый валет у игрока Porthos"},
      {{3, 3, 3, 1}, 1, true, "Athos holds the Jack of diamonds", "Бубновый валет у игрока Athos"},
      {{3, 1, 0, 2}, 1, false, "Athos holds the highest jack", "Старший валет у игрока Athos"},
      {{3, 3, 3, 0}, 0, false, "You hold the Jack of diamonds", "Бубновый валет у вас"},
  };
  for (const Case& c : cases) {
    Deal d = dealWith(c.jacks);
    ASSERT_EQ(Widow::owner(d.hands, d.widow), c.owner) << c.english;
    for (const auto& [locale, text] : {std::pair{QLocale(QLocale::English), c.english},
                                        std::pair{QLocale(QLocale::Russian, QLocale::Russia), c.russian}}) {
      S::load(locale);
      observer->setHandsKnown(c.handsKnown);
      deal(d);
      auto shown = launch(executor, observer->onWidowOwner(c.owner, d.widow));
      settle();
      EXPECT_EQ(table->banner().text(), QString::fromUtf8(text));
    }
  }
  S::load(QLocale(QLocale::English));
}

}  // namespace
}  // namespace tolvan
