// Playing without a mouse and the table's answers to the person: a whole
// round by keys alone, the rules' reason for a refused card, the seats' name
// tags on the trick, the last trick's view, and a card dragged onto the felt.
#include <gtest/gtest.h>

#include <QApplication>

#include "app_test_support.h"
#include "screen_teardown.h"
#include "core/card_words.h"
#include "core/game_settings.h"
#include "core/texts.h"
#include "async/launch.h"
#include "game_driver.h"
#include "kit/navigator.h"
#include "screens/hint_control.h"
#include "screens/seat_narrator.h"

namespace tolvan::testing {
namespace {

class KeyboardPlay : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    playAtFullSpeed();
    GameSettings& s = GameSettings::instance();
    s.setAiDifficulty(AiDifficulty::easy);
    s.setHighlightPlayable(false);
    s.setTrickSeats(true);
    s.setDragToTable(true);
    s.setRules(GameRules{});
  }

  std::unique_ptr<MainGamePage> open() {
    auto page = std::make_unique<MainGamePage>(freshMatch(seedWithWidowForPerson(2026), GameRules{}));
    page->resize(1280, 720);
    page->show();
    page->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(page.get()));
    return page;
  }

  static void key(MainGamePage& page, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : &page, Qt::Key(key), modifiers);
    QCoreApplication::processEvents();
  }

  // Tabs until the named button has the focus; false after a full round of stops.
  static bool tabTo(MainGamePage& page, const QString& name) {
    for (int i = 0; i < 12; ++i) {
      QWidget* focus = QApplication::focusWidget();
      if (focus && focus->objectName() == name) return true;
      key(page, Qt::Key_Tab);
    }
    return false;
  }

  // The trick on the table as the engine holds it: cards in the order played, with their seats.
  static Trick trickOnTable(const Tolvan& game) {
    std::vector<CardComponent*> cards;
    for (CardComponent* c : game.table()->cards()) {
      if (c->seat == place::kTrick) cards.push_back(c);
    }
    std::sort(cards.begin(), cards.end(), [](auto* a, auto* b) { return a->order < b->order; });
    Trick trick;
    trick.rules = game.rules();
    if (!cards.empty()) trick.leader = cards.front()->playedBy;
    for (CardComponent* c : cards) trick.add(c->playedBy, c->card);
    return trick;
  }

  // Answers by the driver until a play question with a card the rules refuse.
  static void untilRefusablePlay(MainGamePage& page) {
    for (Question q = nextQuestion(page);; q = nextQuestion(page)) {
      ASSERT_NE(q, Question::none);
      if (q == Question::play && legalCards(*page.game()).size() < userHand(*page.game()).size()) return;
      answer(page, q);
    }
  }
};

// Widow, put-back, seven tricks and the round's result, by Tab, arrows and
// Return only; illegal cards on the way are refused and the ring moves on.
TEST_F(KeyboardPlay, PlaysAWholeRoundByKeysOnly) {
  auto page = open();
  Tolvan* game = nullptr;
  int plays = 0, refusals = 0, picks = 0;
  for (Question q = nextQuestion(*page); q != Question::roundResult; q = nextQuestion(*page)) {
    ASSERT_NE(q, Question::none) << "stalled after " << plays << " plays";
    game = page->game();
    uiExecutor().advanceClock(600);
    switch (q) {
      case Question::widow:
        ASSERT_TRUE(tabTo(*page, "widowTake"));
        key(*page, Qt::Key_Return);
        break;
      case Question::discard:
        if (QWidget* ok = button(*page, "discardOk")) {
          EXPECT_EQ(QApplication::focusWidget(), ok) << "the put-back's OK takes the focus";
          key(*page, Qt::Key_Return);
        } else {
          key(*page, Qt::Key_Left);
          ASSERT_TRUE(game->focusCard());
          EXPECT_EQ(page->view()->accessibleName(), spokenCardName(*game->focusCard(), S::of()));
          const std::size_t before = game->discardPicks().size();
          key(*page, Qt::Key_Return);
          ASSERT_EQ(game->discardPicks().size(), before + 1);
          ++picks;
        }
        break;
      case Question::play: {
        const std::size_t hand = userHand(*game).size();
        key(*page, Qt::Key_Right);
        ASSERT_TRUE(game->focusCard());
        if (!game->table()->isLegal(*game->focusCard())) {
          key(*page, Qt::Key_Return);
          EXPECT_TRUE(game->playQuestionPending()) << "an illegal card is refused";
          EXPECT_FALSE(game->table()->reason().text().isEmpty());
          ++refusals;
          // From the left end, rightwards to the first card the rules allow.
          for (int i = 0; i < 8; ++i) key(*page, Qt::Key_Left);
          for (int i = 0; i < 8 && !game->table()->isLegal(*game->focusCard()); ++i) key(*page, Qt::Key_Right);
        }
        key(*page, Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return userHand(*game).size() == hand - 1; }));
        ++plays;
        break;
      }
      default:
        FAIL() << "unexpected question " << int(q);
    }
  }
  EXPECT_EQ(plays, 7);
  EXPECT_EQ(picks, 3);
  EXPECT_GT(refusals, 0) << "the seed should offer an illegal card on the way";
  uiExecutor().advanceClock(600);
  EXPECT_EQ(QApplication::focusWidget(), button(*page, "roundResultOk")) << "the result's OK takes the focus";
  EXPECT_EQ(page->overlay()->panel()->accessibleName(), S::of().roundOverTitle());
  key(*page, Qt::Key_Return);
  EXPECT_TRUE(waitFor([&] { return !button(*page, "roundResultOk"); }));
}

// Clicks and keys mixed through a whole round, notices included: whatever a
// click pressed (a panel's button that goes with its panel, a trick's OK),
// the next question answers to keys at once. Last, the result's OK is
// reached by Tab and pressed by the mouse, which takes the keyboard's control
// away under it: the next round still answers to keys.
TEST_F(KeyboardPlay, EveryQuestionAnswersToKeysAfterClicks) {
  GameSettings::instance().setTapToClear(true);
  GameSettings::instance().setHighlightPlayable(true);
  auto page = open();
  const auto keysHere = [&] {
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == page.get() || page->isAncestorOf(focus));
  };
  int step = 0, byKeys = 0;
  Question q = nextQuestion(*page);
  for (; q != Question::roundResult; q = nextQuestion(*page), ++step) {
    ASSERT_NE(q, Question::none) << "stalled at step " << step;
    Tolvan& game = *page->game();
    uiExecutor().advanceClock(600);
    ASSERT_TRUE(keysHere()) << "question " << step << " of kind " << int(q) << " has no keyboard";
    if (step % 2 == 0) {
      answer(*page, q);
      continue;
    }
    ++byKeys;
    switch (q) {
      case Question::widow:
      case Question::acknowledge:
        // The panel's first button holds the keyboard: Enter presses it.
        key(*page, Qt::Key_Return);
        break;
      case Question::discard:
        if (button(*page, "discardOk")) {
          key(*page, Qt::Key_Return);
        } else {
          const std::size_t picked = game.discardPicks().size();
          key(*page, Qt::Key_Right);
          key(*page, Qt::Key_Return);
          EXPECT_EQ(game.discardPicks().size(), picked + 1);
        }
        break;
      case Question::play: {
        const std::size_t hand = userHand(game).size();
        key(*page, Qt::Key_Right);
        key(*page, Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return userHand(game).size() == hand - 1; })) << "step " << step;
        break;
      }
      default:
        FAIL() << "unexpected question " << int(q);
    }
  }
  EXPECT_GE(byKeys, 5);
  uiExecutor().advanceClock(600);
  ASSERT_TRUE(tabTo(*page, "roundResultOk"));
  QTest::mouseClick(button(*page, "roundResultOk"), Qt::LeftButton);
  q = nextQuestion(*page);
  ASSERT_NE(q, Question::none);
  EXPECT_TRUE(keysHere()) << "the next round's first question has the keyboard";
  // Esc still opens the menu from wherever the keyboard is now.
  int menus = 0;
  page->openMenu = [&] { ++menus; };
  key(*page, Qt::Key_Escape);
  EXPECT_EQ(menus, 1);
}

// A click on Suggest at a card, and the score sheet opened and closed by the
// mouse at the round's result: the keys answer the question right after. At
// a trick's OK, Right has no card to go to and leaves the keyboard on OK.
TEST_F(KeyboardPlay, KeysAnswerAfterSuggestAndTheScoreSheet) {
  GameSettings::instance().setHintOn(true);
  GameSettings::instance().setTapToClear(true);
  auto page = open();
  Question q = nextQuestion(*page);
  for (; q != Question::play; q = nextQuestion(*page)) {
    ASSERT_NE(q, Question::none);
    answer(*page, q);
  }
  Tolvan& game = *page->game();
  ASSERT_TRUE(press(*page, "hintButton"));
  ASSERT_TRUE(waitFor([&] { return page->hint()->shown().has_value(); }, 30000));
  // Along the hand by Right until Return plays a card the rules allow.
  const std::size_t hand = userHand(game).size();
  for (std::size_t i = 0; i < hand && userHand(game).size() == hand; ++i) {
    key(*page, Qt::Key_Right);
    key(*page, Qt::Key_Return);
    QTest::qWait(20);
  }
  ASSERT_TRUE(waitFor([&] { return userHand(game).size() == hand - 1; })) << "no card played by keys after Suggest";

  for (q = nextQuestion(*page); q != Question::acknowledge; q = nextQuestion(*page)) {
    ASSERT_NE(q, Question::none);
    answer(*page, q);
  }
  uiExecutor().advanceClock(600);
  QWidget* ok = button(*page, "acknowledgeOk");
  key(*page, Qt::Key_Right);
  key(*page, Qt::Key_Return);
  EXPECT_TRUE(waitFor([&] { return button(*page, "acknowledgeOk") != ok; })) << "Right took the keyboard off OK";

  for (q = nextQuestion(*page); q != Question::roundResult; q = nextQuestion(*page)) {
    ASSERT_NE(q, Question::none);
    answer(*page, q);
  }
  auto* pad = page->findChild<QWidget*>("scorepad");
  ASSERT_TRUE(pad);
  QTest::mouseClick(pad, Qt::LeftButton, {}, pad->rect().center());
  ASSERT_TRUE(page->sheet());
  ASSERT_TRUE(press(*page, "scoreSheetClose"));
  ASSERT_FALSE(page->sheet());
  uiExecutor().advanceClock(600);
  key(*page, Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return nextQuestion(*page) != Question::roundResult; }))
      << "Enter did not press the result's OK after the sheet closed";
  EXPECT_NE(nextQuestion(*page), Question::none);
}

// The reason is the rules engine's for the position on the table, by key and by tap.
TEST_F(KeyboardPlay, AnIllegalCardGetsTheRulesReason) {
  auto page = open();
  untilRefusablePlay(*page);
  Tolvan& game = *page->game();
  CardList hand;
  Card illegal{};
  for (Card c : userHand(game)) {
    hand.push_back(c);
    if (!game.table()->isLegal(c)) illegal = c;
  }
  const auto refusal = playRefusal(hand, trickOnTable(game), game.rules(), illegal);
  ASSERT_TRUE(refusal.has_value());

  // With the hints on, the ring reaches legal cards only.
  GameSettings::instance().setHighlightPlayable(true);
  page->view()->setFocus();
  for (int step : {1, 1, 1, 1, 1, 1, 1, -1, -1, -1, -1, -1, -1, -1}) {
    QTest::keyClick(page->view(), step > 0 ? Qt::Key_Right : Qt::Key_Left);
    ASSERT_TRUE(game.focusCard());
    EXPECT_TRUE(game.table()->isLegal(*game.focusCard()));
  }
  GameSettings::instance().setHighlightPlayable(false);

  tapCard(*page, illegal);
  EXPECT_FALSE(game.focusCard()) << "the pointer takes the ring away";
  EXPECT_TRUE(game.playQuestionPending());
  EXPECT_EQ(game.table()->reason().text(), refusalText(*refusal, S::of()));
  EXPECT_TRUE(game.table()->reason().isVisible());
  EXPECT_TRUE(game.table()->componentFor(illegal)->shaking());
  EXPECT_EQ(game.table()->raised(), nullptr) << "a refused card does not rise";
}

// Each card on the trick wears its player's name; the option takes the tags off.
TEST_F(KeyboardPlay, TrickCardsNameTheirPlayers) {
  auto page = open();
  Question q = nextQuestion(*page);
  while (!(q == Question::play && !trickOnTable(*page->game()).plays.empty())) {
    ASSERT_NE(q, Question::none);
    answer(*page, q);
    q = nextQuestion(*page);
  }
  const Tolvan& game = *page->game();
  for (CardComponent* c : game.table()->cards()) {
    if (c->seat == place::kTrick) {
      EXPECT_EQ(c->seatTag(), page->names()[c->playedBy]);
    }
  }
  GameSettings::instance().setTrickSeats(false);
  QCoreApplication::processEvents();
  for (CardComponent* c : game.table()->cards()) {
    if (c->seat == place::kTrick) {
      EXPECT_TRUE(c->seatTag().isEmpty());
    }
  }
}

// The last trick shows while the person is asked to play: a tap of the key
// keeps it up until the next, a hold shows it only while held, the button
// does the same, and playing a card puts it away.
TEST_F(KeyboardPlay, LastTrickByKeyAndButton) {
  auto page = open();
  Question q = nextQuestion(*page);
  while (!(q == Question::play && page->game()->canShowLastTrick())) {
    ASSERT_NE(q, Question::none);
    EXPECT_FALSE(button(*page, "lastTrickButton")) << "only while asked to play after a trick";
    answer(*page, q);
    q = nextQuestion(*page);
  }
  Tolvan& game = *page->game();
  const LastTrickView& view = game.table()->lastTrickView();
  ASSERT_TRUE(waitFor([&] { return button(*page, "lastTrickButton") != nullptr; }));
  EXPECT_EQ(button(*page, "lastTrickButton")->accessibleName(), S::of().playLastTrick());
  page->view()->setFocus();
  QWidget* v = page->view();

  QTest::keyClick(v, Qt::Key_L);
  ASSERT_TRUE(view.isVisible());
  const TableObserver::CompletedTrick& last = *game.observer()->lastTrick();
  ASSERT_EQ(view.cards().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(view.cards()[i]->card, last.trick.plays[i].card);
    EXPECT_EQ(view.cards()[i]->seatTag(), page->names()[last.trick.plays[i].seat]);
    EXPECT_EQ(view.cards()[i]->focusMarked(), last.trick.plays[i].seat == last.winner) << "the winner is ringed";
  }
  const SeatNarrator narrator([&] { return page->names(); });
  EXPECT_EQ(view.shown().caption, narrator.trickWon(last.winner, last.points));
  QTest::keyClick(v, Qt::Key_L);
  EXPECT_FALSE(view.isVisible()) << "tapped again";

  QTest::keyPress(v, Qt::Key_L);
  EXPECT_TRUE(view.isVisible());
  uiExecutor().advanceClock(400);
  QTest::keyRelease(v, Qt::Key_L);
  EXPECT_FALSE(view.isVisible()) << "released after a hold";

  QTest::mouseClick(button(*page, "lastTrickButton"), Qt::LeftButton);
  EXPECT_TRUE(view.isVisible());
  tapCard(*page, legalCards(game).front());
  EXPECT_FALSE(view.isVisible()) << "playing puts it away";
}

// A card dragged up onto the felt follows the pointer; dropped there it is
// played when legal and flies back, with the reason, when not.
TEST_F(KeyboardPlay, DragOntoTheFeltPlaysALegalCardAndReturnsARefusedOne) {
  auto page = open();
  untilRefusablePlay(*page);
  Tolvan& game = *page->game();
  const CardTable& table = *game.table();
  QWidget* viewport = page->view()->viewport();
  Card illegal{};
  for (Card c : userHand(game)) {
    if (!table.isLegal(c)) illegal = c;
  }
  const std::size_t handSize = userHand(game).size();
  const QPointF home = table.componentFor(illegal)->pos();
  QPoint from = tapPoint(table, *table.componentFor(illegal));
  const QPoint felt(viewport->width() / 2, int(table.layout().trickCardY()));
  QTest::mousePress(viewport, Qt::LeftButton, {}, from);
  QTest::mouseMove(viewport, from + QPoint(0, -20));
  QTest::mouseMove(viewport, felt);
  ASSERT_EQ(table.lifted(), table.componentFor(illegal));
  EXPECT_LT(table.componentFor(illegal)->y(), home.y() - 100) << "the card follows the pointer";
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, felt);
  EXPECT_TRUE(game.playQuestionPending());
  EXPECT_FALSE(table.reason().text().isEmpty());
  ASSERT_TRUE(waitFor([&] { return table.componentFor(illegal)->pos() == home; })) << "flies back";
  EXPECT_EQ(userHand(game).size(), handSize);

  const Card legal = legalCards(game).front();
  from = tapPoint(table, *table.componentFor(legal));
  QTest::mousePress(viewport, Qt::LeftButton, {}, from);
  QTest::mouseMove(viewport, from + QPoint(0, -20));
  QTest::mouseMove(viewport, felt);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, felt);
  ASSERT_TRUE(waitFor([&] { return userHand(game).size() == handSize - 1; }));
  EXPECT_EQ(table.componentFor(legal)->seat, place::kTrick);
}

// The screen's own keys: Esc opens the menu, Ctrl+Z takes the last decision back.
TEST_F(KeyboardPlay, EscapeOpensTheMenuAndControlZUndoes) {
  auto page = open();
  int menus = 0;
  page->openMenu = [&] { ++menus; };
  Question q = nextQuestion(*page);
  answer(*page, q);  // one decision to take back
  q = nextQuestion(*page);
  ASSERT_TRUE(page->game()->canUndo());
  const std::size_t decisions = page->game()->currentSave()->decisions.size();
  page->view()->setFocus();
  key(*page, Qt::Key_Escape);
  EXPECT_EQ(menus, 1);
  key(*page, Qt::Key_Z, Qt::ControlModifier);
  ASSERT_NE(nextQuestion(*page), Question::none);
  EXPECT_LT(page->game()->currentSave()->decisions.size(), decisions) << "back before the last decision";
}

// F1 opens the rules over the game; the system back action still closes them.
TEST_F(KeyboardPlay, F1OpensTheRules) {
  QWidget window;
  window.resize(1280, 720);
  auto* nav = new Navigator(&window);
  nav->setGeometry(window.rect());
  nav->addRoute("/", [](const std::any&) { return new QWidget; });
  nav->addRoute("/rules", [](const std::any&) {
    auto* rules = new QWidget;
    rules->setObjectName("rules");
    return rules;
  });
  window.show();
  nav->setRoot("/");
  auto* page = new MainGamePage(freshMatch(seedWithWidowForPerson(2026), GameRules{}));
  launch(uiExecutor(), nav->push(page, Transition::none));
  ASSERT_NE(nextQuestion(*page), Question::none);
  QTest::keyClick(page, Qt::Key_F1);
  ASSERT_TRUE(waitFor([&] { return nav->depth() == 3; }));
  EXPECT_EQ(nav->top()->objectName(), "rules");
  nav->back();
  EXPECT_TRUE(waitFor([&] { return nav->top() == page; }));
  closeOpenScreens(window, *nav);
}

}  // namespace
}  // namespace tolvan::testing
