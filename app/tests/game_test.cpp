// The game screen end to end, offscreen, through real widgets and real input:
// a whole match against Easy opponents, leaving and resuming, undo, the
// put-back's picks and drags.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QVariantAnimation>

#include "app_test_support.h"
#include "async/launch.h"
#include "core/game_settings.h"
#include "core/texts.h"
#include "game/saved_game.h"
#include "game_driver.h"
#include "kit/buttons.h"
#include "kit/dialogs.h"
#include "kit/navigator.h"
#include "screens/scorepad.h"
#include "table/background.h"

namespace tolvan::testing {
namespace {

class GameScreen : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    playAtFullSpeed();
    GameSettings& s = GameSettings::instance();
    s.setAiDifficulty(AiDifficulty::easy);
    s.setUndoEnabled(true);
    GameRules rules;
    rules.tolvanMarks = 4;  // a short match
    s.setRules(rules);
  }

  // A fixed seed whose first round gives the person the widow, so every
  // kind of question comes up.
  static SavedGame newMatch() { return freshMatch(seedWithWidowForPerson(2026), GameSettings::instance().rules()); }

  static std::unique_ptr<MainGamePage> open(std::optional<SavedGame> save) {
    auto page = std::make_unique<MainGamePage>(save);
    page->resize(1280, 720);
    page->show();
    return page;
  }
};

TEST_F(GameScreen, PlaysAWholeMatchByTapsAndButtons) {
  auto page = open(newMatch());
  int questions = 0, plays = 0, rounds = 0, discards = 0;
  for (Question q = nextQuestion(*page); q != Question::gameOver; q = nextQuestion(*page)) {
    if (q == Question::none) {
      const Tolvan& g = *page->game();
      std::fprintf(stderr, "stalled: prompt=%d answered=%d play=%d picks=%d hand=%d legal=%d panel=%s\n",
                   g.prompt() ? int(g.prompt()->kind()) : -1, g.prompt() ? int(g.prompt()->answered()) : -1,
                   int(g.playQuestionPending()), int(g.discardPicks().size()), int(userHand(g).size()),
                   int(legalCards(g).size()),
                   page->overlay()->panel() ? qPrintable(page->overlay()->panel()->objectName()) : "none");
    }
    ASSERT_NE(q, Question::none) << "the match stalled after " << questions << " questions";

    ASSERT_LT(++questions, 2000);
    if (q == Question::play) {
      // Only legal cards rise: an illegal tap leaves the question open.
      const auto hand = userHand(*page->game());
      const auto legal = legalCards(*page->game());
      ++plays;
      ASSERT_FALSE(legal.empty());
      const std::size_t before = hand.size();
      answer(*page, q);
      ASSERT_TRUE(waitFor([&] { return userHand(*page->game()).size() == before - 1; }));
      continue;
    }
    if (q == Question::roundResult) ++rounds;
    if (q == Question::discard) ++discards;
    answer(*page, q);
  }
  const Tolvan& game = *page->game();
  ASSERT_TRUE(game.result());
  EXPECT_TRUE(game.result()->tolvan.has_value());
  EXPECT_GE(game.result()->marks[*game.result()->tolvan], 4);
  EXPECT_GT(plays, 0);
  EXPECT_GT(rounds, 0);
  EXPECT_GT(discards, 0);
  EXPECT_FALSE(game.canUndo());
  EXPECT_FALSE(button(*page, "undoButton"));
  // A finished match leaves nothing to resume.
  EXPECT_FALSE(SavedGame::load().has_value());
}

TEST_F(GameScreen, MasterShowsTheFeltWhileItsModelsLoadThenPlays) {
  GameSettings::instance().setAiDifficulty(AiDifficulty::master);
  auto page = open(newMatch());
  EXPECT_TRUE(page->loadingNeural());
  EXPECT_EQ(page->game(), nullptr) << "nothing but the felt while the models load";
  ASSERT_TRUE(page->view()->scene());
  const auto shown = page->view()->scene()->items();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(dynamic_cast<Background*>(shown.front())) << "the felt, not a flat colour";
  ASSERT_TRUE(waitFor([&] { return page->game() != nullptr; }));
  EXPECT_FALSE(page->loadingNeural());
  EXPECT_TRUE(page->neuralReady()) << "the shipped models load from the asset store";
  // The neural seats answer through their worker and the round goes on.
  for (int i = 0; i < 30; ++i) {
    const Question q = nextQuestion(*page);
    ASSERT_NE(q, Question::none) << "stalled after " << i << " questions";
    if (q == Question::gameOver) break;
    answer(*page, q);
  }
}

TEST_F(GameScreen, LeavingAndResumingFindsTheSameHandAndQuestion) {
  std::vector<Card> hand, legal;
  {
    auto page = open(newMatch());
    int plays = 0;
    for (Question q = nextQuestion(*page); ; q = nextQuestion(*page)) {
      ASSERT_NE(q, Question::none);
      if (q == Question::play && ++plays == 3) break;
      answer(*page, q);
    }
    hand = userHand(*page->game());
    legal = legalCards(*page->game());
  }  // the screen closes mid-round; the stored game stays
  const auto saved = SavedGame::load();
  ASSERT_TRUE(saved.has_value());
  EXPECT_FALSE(saved->match.decisions.empty());

  auto resumed = open(saved);
  ASSERT_EQ(nextQuestion(*resumed), Question::play);
  EXPECT_EQ(userHand(*resumed->game()), hand);
  EXPECT_EQ(legalCards(*resumed->game()), legal);
  EXPECT_FALSE(resumed->game()->table()->pace().still()) << "the replay's zero pace ends with it";
  // The save holds the person's last decision: undo takes it back after a resume too.
  EXPECT_TRUE(resumed->game()->canUndo());
}

// Sizes that add up to 24 cards but that the deal does not follow used to
// reach the engine and corrupt the round; now they read as damaged data.
TEST_F(GameScreen, UnplayableStoredRulesAndSaveGiveADefaultNewMatch) {
  const char* unplayable = R"({"cardsPerHand":6,"widowSize":6,"tolvanMarks":4})";
  Storage::putString(keys::kRules, unplayable);
  SavedGame damaged = newMatch();
  Storage::putString(keys::kSavedGame,
                     QString::fromStdString(damaged.encode()).replace(R"(\"cardsPerHand\":7,\"widowSize\":3)",
                                                                      R"(\"cardsPerHand\":6,\"widowSize\":6)"));
  ASSERT_TRUE(Storage::getString(keys::kSavedGame)->contains(R"(\"widowSize\":6)"));
  EXPECT_FALSE(SavedGame::load().has_value());

  // Reloading reads every stored setting: keep this fixture's pace and opponents.
  GameSettings::instance().load();
  EXPECT_EQ(GameSettings::instance().rules(), GameRules{});
  playAtFullSpeed();
  GameSettings::instance().setAiDifficulty(AiDifficulty::easy);
  auto page = open(newMatch());  // a new match takes the settings' rules
  ASSERT_NE(nextQuestion(*page), Question::none);
  EXPECT_EQ(page->game()->rules(), GameRules{});
  // Seven dealt, or ten while the soloist holds the widow.
  const std::size_t held = userHand(*page->game()).size();
  EXPECT_TRUE(held == 7 || held == 10) << held;
}

TEST_F(GameScreen, UndoReturnsToThePreviousQuestion) {
  auto page = open(newMatch());
  Question q = nextQuestion(*page);
  EXPECT_FALSE(page->game()->canUndo()) << "undo is not offered at the first question";
  std::vector<Card> previousHand;
  Question previous = Question::none;
  while (!(q == Question::play && page->game()->canUndo())) {
    ASSERT_NE(q, Question::none);
    // A discard is one question answered by several taps: note it at its start.
    if (q != Question::discard || page->game()->discardPicks().empty()) {
      previous = q;
      previousHand = userHand(*page->game());
    }
    answer(*page, q);
    q = nextQuestion(*page);
  }
  const auto seedNames = page->names();
  ASSERT_TRUE(waitFor([&] { return button(*page, "undoButton") != nullptr; }));
  QTest::mouseClick(button(*page, "undoButton"), Qt::LeftButton);
  EXPECT_EQ(nextQuestion(*page), previous);
  EXPECT_EQ(userHand(*page->game()), previousHand);
  EXPECT_EQ(page->names(), seedNames) << "undo keeps the opponents";
  EXPECT_FALSE(page->game()->canUndo()) << "undo is one level deep";
}

// With the trick's OK showing, the person's last decision is the card just
// played: undo takes back that card and no more.
TEST_F(GameScreen, UndoDuringANoticeTakesBackOnlyTheLastCard) {
  GameSettings::instance().setTapToClear(true);
  auto page = open(newMatch());
  Question q = nextQuestion(*page);
  while (q != Question::play) {
    ASSERT_NE(q, Question::none);
    answer(*page, q);
    q = nextQuestion(*page);
  }
  const auto hand = userHand(*page->game());
  const auto legal = legalCards(*page->game());
  answer(*page, q);
  ASSERT_EQ(nextQuestion(*page), Question::acknowledge) << "the trick waits for OK";
  EXPECT_TRUE(page->game()->canUndo()) << "a card played can be taken back";
  ASSERT_TRUE(waitFor([&] { return button(*page, "undoButton") != nullptr; }));
  QTest::mouseClick(button(*page, "undoButton"), Qt::LeftButton);
  ASSERT_EQ(nextQuestion(*page), Question::play);
  EXPECT_EQ(userHand(*page->game()), hand) << "back to just before the card was played";
  EXPECT_EQ(legalCards(*page->game()), legal);
}

// The trump lesson covers the table: it takes the keyboard as it shows, Tab
// stays on its button, and Return dismisses it.
TEST_F(GameScreen, TheLessonKeepsTheKeyboardFromTheButtonsUnderIt) {
  GameSettings::instance().setTutorialMode(true);
  auto page = open(newMatch());
  page->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
  QWidget* lesson = nullptr;
  ASSERT_TRUE(waitFor([&] { return (lesson = page->findChild<QWidget*>("lessonCard")) && lesson->isVisible(); }));
  QCoreApplication::processEvents();
  EXPECT_TRUE(lesson->isAncestorOf(QApplication::focusWidget())) << "the lesson shows without the keyboard";
  for (int i = 0; i < 6; ++i) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : page.get(), Qt::Key_Tab);
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_TRUE(lesson->isAncestorOf(QApplication::focusWidget())) << "Tab left the lesson";
  }
  uiExecutor().advanceClock(600);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_TRUE(waitFor([&] { return !page->findChild<QWidget*>("lessonCard"); }));
  EXPECT_FALSE(GameSettings::instance().tutorialMode());
}

// The person's questions up to the put-back, answered by the driver.
Question untilDiscard(MainGamePage& page) {
  Question q = nextQuestion(page);
  while (q != Question::discard && q != Question::none) {
    answer(page, q);
    q = nextQuestion(page);
  }
  return q;
}

QString discardBarText(MainGamePage& page) {
  QWidget* bar = page.overlay()->panel();
  const auto labels = bar ? bar->findChildren<QLabel*>() : QList<QLabel*>{};
  return labels.isEmpty() ? QString() : labels.front()->text();
}

// A picked card tapped on its slot returns to the hand; the other picks move
// up and the bar counts again. A fourth pick is refused.
TEST_F(GameScreen, TappingAPickedCardReturnsItToTheHand) {
  auto page = open(newMatch());
  ASSERT_EQ(untilDiscard(*page), Question::discard);
  Tolvan& game = *page->game();
  const auto hand = userHand(game);
  const CardTable& table = *game.table();
  auto pickedAt = [&](Card card, int slot) {
    const CardComponent* c = table.componentFor(card);
    return c->seat == place::kPicked && c->order == slot && c->pos() == QPointF(table.layout().discardPickX(slot),
                                                                                table.layout().trickCardY());
  };
  tapCard(*page, hand[0]);
  tapCard(*page, hand[1]);
  ASSERT_TRUE(waitFor([&] { return pickedAt(hand[0], 0) && pickedAt(hand[1], 1); }));
  EXPECT_TRUE(waitFor([&] { return discardBarText(*page) == "Put one more card back"; }));

  const CardComponent* first = table.componentFor(hand[0]);
  const double s = table.scale();
  QTest::mouseClick(page->view()->viewport(), Qt::LeftButton, {},
                    QPoint(int(first->x() + 45 * s), int(first->y() + 60 * s)));
  EXPECT_EQ(game.discardPicks(), (CardList{hand[1]}));
  EXPECT_EQ(table.componentFor(hand[0])->seat, 0) << "back in the hand";
  ASSERT_TRUE(waitFor([&] { return pickedAt(hand[1], 0); })) << "the remaining pick takes the first slot";
  EXPECT_TRUE(waitFor([&] { return discardBarText(*page) == "Put 2 more cards back"; }));

  const auto rest = userHand(game);
  for (int i = 0; i < 3; ++i) tapCard(*page, userHand(game).front());
  EXPECT_EQ(game.discardPicks().size(), 3u) << "a fourth pick is refused";
  EXPECT_EQ(userHand(game).size(), rest.size() - 2);
  ASSERT_TRUE(waitFor([&] { return button(*page, "discardOk") != nullptr; }));
  EXPECT_EQ(discardBarText(*page), "Their points still count to you.");
  press(*page, "discardOk");
  EXPECT_NE(nextQuestion(*page), Question::discard);
}

// A drag plays the card under the finger where it ends over the hand; with
// drags to the table switched off, one that ends on the felt plays nothing and
// lowers the card.
TEST_F(GameScreen, DragsPlayOnlyWhenTheyEndOverTheHand) {
  GameSettings::instance().setDragToTable(false);
  auto page = open(newMatch());
  Question q = nextQuestion(*page);
  while (!(q == Question::play && legalCards(*page->game()).size() >= 2)) {
    ASSERT_NE(q, Question::none);
    answer(*page, q);
    q = nextQuestion(*page);
  }
  Tolvan& game = *page->game();
  const CardTable& table = *game.table();
  QWidget* viewport = page->view()->viewport();
  const auto legal = legalCards(game);
  const QPoint from = tapPoint(table, *table.componentFor(legal[0]));
  const std::size_t handSize = userHand(game).size();

  // Up onto the felt and let go: nothing is played.
  QTest::mousePress(viewport, Qt::LeftButton, {}, from);
  QTest::mouseMove(viewport, from + QPoint(0, -20));
  const QPoint felt(from.x(), int(table.layout().trickCardY()));
  QTest::mouseMove(viewport, felt);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, felt);
  EXPECT_TRUE(game.playQuestionPending());
  EXPECT_EQ(table.raised(), nullptr);
  EXPECT_EQ(userHand(game).size(), handSize);

  // Across the hand to the second legal card: that one is played.
  const QPoint to = tapPoint(table, *table.componentFor(legal[1]));
  QTest::mousePress(viewport, Qt::LeftButton, {}, from);
  QTest::mouseMove(viewport, from + QPoint(8, 0));
  QTest::mouseMove(viewport, to);
  EXPECT_EQ(table.raised(), table.componentFor(legal[1])) << "the card under the finger rises";
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
  ASSERT_TRUE(waitFor([&] { return userHand(game).size() == handSize - 1; }));
  const auto after = userHand(game);
  EXPECT_EQ(std::count(after.begin(), after.end(), legal[1]), 0);
  EXPECT_EQ(std::count(after.begin(), after.end(), legal[0]), 1);
}

// At the widow question, from the smallest window up: the panel stays off the
// hand, a raised card off the person's label and the round score, the
// opponents' labels off the scorepad, and a large window enlarges the whole
// table.
TEST_F(GameScreen, PanelAndLabelsKeepClearOfTheHandAndTheScorepadAtEverySize) {
  struct Case {
    int w, h;
    double cardWidth;  // on the screen
  };
  for (const Case& c : {Case{720, 560, 90}, Case{800, 500, 90 * 500.0 / 470}, Case{1280, 720, 108},
                        Case{1920, 1080, 162}}) {
    auto page = std::make_unique<MainGamePage>(newMatch());
    page->resize(c.w, c.h);
    page->show();
    ASSERT_EQ(nextQuestion(*page), Question::widow) << c.w;
    QCoreApplication::processEvents();
    const CardTable& table = *page->game()->table();
    const QGraphicsView& view = *page->view();
    auto onScreen = [&](const QGraphicsItem& item) { return view.mapFromScene(item.sceneBoundingRect()).boundingRect(); };
    int handTop = c.h;
    for (CardComponent* card : table.cards()) {
      if (card->seat == 0) handTop = std::min(handTop, onScreen(*card).top());
    }
    const CardComponent* first = table.componentFor(userHand(*page->game()).front());
    EXPECT_NEAR(view.mapFromScene(QRectF(first->pos(), QSizeF(table.layout().cardWidth(), 1))).boundingRect().width(),
                c.cardWidth, 2)
        << c.w;
    QWidget* panel = page->overlay()->panel();
    ASSERT_TRUE(panel);
    const QRect panelRect(panel->mapTo(page.get(), QPoint(0, 0)), panel->size());
    EXPECT_LE(panelRect.bottom(), handTop) << c.w << "x" << c.h << ": the widow panel covers the hand";
    const TolvanScorepad* pad = nullptr;  // not a Q_OBJECT: findChild cannot tell it
    for (QWidget* w : page->findChildren<QWidget*>()) {
      if (auto* p = dynamic_cast<TolvanScorepad*>(w)) pad = p;
    }
    ASSERT_TRUE(pad);
    // Whichever card of the hand is raised, it stays off the person's own
    // label and the round's score board.
    const auto boxOf = [&](const QGraphicsItem& item, QSizeF size) {
      return view.mapFromScene(item.mapRectToScene(QRectF(QPointF(0, 0), size))).boundingRect();
    };
    const PlayerInfo& own = table.label(0);
    const QRect ownBox = boxOf(own, {own.width(), own.height()});
    const QRect scoreBox = onScreen(table.roundScore());
    for (Card card : userHand(*page->game())) {
      CardComponent* raised = table.componentFor(card);
      raised->setUp(true);
      const QRect cardBox = onScreen(*raised);
      raised->setUp(false);
      EXPECT_FALSE(cardBox.intersects(ownBox)) << c.w << "x" << c.h << ": a raised card covers the person's label";
      EXPECT_FALSE(cardBox.intersects(scoreBox)) << c.w << "x" << c.h << ": a raised card covers the round score";
    }
    for (int seat : {1, 2}) {
      // The label's box, not its highlight margin.
      const PlayerInfo& label = table.label(seat);
      const QRect box = view.mapFromScene(label.mapRectToScene(QRectF(0, 0, label.width(), label.height())))
                            .boundingRect();
      EXPECT_FALSE(box.intersects(pad->geometry()))
          << c.w << "x" << c.h << ": seat " << seat << " under the scorepad " << box.x() << "," << box.y() << " "
          << box.width() << "x" << box.height() << " pad " << pad->x() << "," << pad->y() << " " << pad->width() << "x"
          << pad->height();
    }
  }
}

// The screen owns the settings: a change during a match reaches the game and
// its table at once, and the undo switch takes the offer away.
TEST_F(GameScreen, SettingsChangedDuringAMatchReachTheTableAtOnce) {
  auto page = open(newMatch());
  Question q = nextQuestion(*page);
  while (!(q == Question::play && page->game()->canUndo())) {
    ASSERT_NE(q, Question::none);
    answer(*page, q);
    q = nextQuestion(*page);
  }
  GameSettings& s = GameSettings::instance();
  const TableFelt felt = s.tableFelt();
  const HandOrder order = s.handOrder();
  const bool hints = s.highlightPlayable();
  const Tolvan& game = *page->game();
  s.setAnimationSpeed(AnimationSpeed::slow);
  s.setSoundOn(true);
  s.setTableFelt(TableFelt::blue);
  s.setHandOrder(HandOrder::descending);
  s.setHighlightPlayable(true);
  EXPECT_EQ(game.table()->pace(), s.pace());
  EXPECT_DOUBLE_EQ(game.table()->pace().animBase, 1.6);
  EXPECT_EQ(game.table()->look(), s.tableLook());
  EXPECT_EQ(game.backgroundColor(), s.feltBaseColor());
  s.setUndoEnabled(false);
  EXPECT_FALSE(game.canUndo());
  playAtFullSpeed();
  s.setTableFelt(felt);
  s.setHandOrder(order);
  s.setHighlightPlayable(hints);
}

TEST_F(GameScreen, ARebuildLeavesACardInFlightWhereItIs) {
  auto page = open(newMatch());
  for (Question q = nextQuestion(*page); q != Question::play; q = nextQuestion(*page)) {
    ASSERT_NE(q, Question::none);
    answer(*page, q);
  }
  GameSettings::instance().setAnimationSpeed(AnimationSpeed::slow);
  const Card card = legalCards(*page->game()).front();
  CardComponent* c = page->game()->table()->componentFor(card);
  tapCard(*page, card);
  QVariantAnimation* flight = nullptr;
  ASSERT_TRUE(waitFor([&] { return (flight = c->findChild<QVariantAnimation*>()) != nullptr; }));
  flight->pause();  // the flight holds still so the check does not race the clock
  const QPointF during = c->pos();
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(during.x(), page->game()->table()->layout().trickCardX(i)) << "the card is still on its way";
  }
  page->rebuild();
  EXPECT_EQ(c->pos(), during) << "a rebuild with unchanged insets does not re-place the cards";
  flight->resume();
}

TEST_F(GameScreen, AGameplayChangeFromTheMenuEndsTheMatchWithoutPromisingARestart) {
  QWidget window;
  window.resize(1280, 720);
  auto* nav = new Navigator(&window);
  nav->setGeometry(window.rect());
  nav->addRoute("/", [](const std::any&) { return new QWidget; });
  window.show();
  nav->setRoot("/");
  auto* page = new MainGamePage(newMatch());
  launch(uiExecutor(), nav->push(page, Transition::none));
  ASSERT_NE(nextQuestion(*page), Question::none);
  QTest::mouseClick(button(*page, "menuButton"), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return nav->depth() == 3; }));
  // What the options do on "Change it and end the game" over a running match.
  GameSettings::instance().setAiDifficulty(AiDifficulty::hard);
  SavedGame::remove();
  nav->popUntilRoot();
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(DialogRoute::openOver(&window), nullptr) << "no \"it will be restarted\" for a match that ended";
  EXPECT_EQ(nav->depth(), 1);
  EXPECT_FALSE(SavedGame::load());
}

TEST_F(GameScreen, ALanguageChangeMidGameReachesNamesPanelAndTooltips) {
  auto page = open(newMatch());
  ASSERT_EQ(nextQuestion(*page), Question::widow);
  const QStringList english = page->names();
  GameSettings::instance().setLanguage(AppLanguage::russian);
  S::load(GameSettings::instance().effectiveLocale());  // as the shell does on every change
  ASSERT_TRUE(waitFor([&] { return page->names().value(0) == S::of().player1(); }));
  EXPECT_NE(page->names(), english) << "the opponents are named in Russian";
  EXPECT_EQ(page->game()->table()->label(2).name(), page->names()[2]);
  EXPECT_EQ(page->game()->names(), page->names());
  ASSERT_TRUE(waitFor([&] { return button(*page, "widowTake") != nullptr; }));
  EXPECT_EQ(static_cast<RaisedButton*>(button(*page, "widowTake"))->label(), S::of().widowTake());
  EXPECT_EQ(button(*page, "menuButton")->toolTip(), S::of().menuTitle() + " (Esc)");
  GameSettings::instance().setLanguage(AppLanguage::english);
  S::load(GameSettings::instance().effectiveLocale());
  ASSERT_TRUE(waitFor([&] { return page->names() == english; })) << "the same two figures, back in English";
}

}  // namespace
}  // namespace tolvan::testing
