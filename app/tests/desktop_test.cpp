// The desktop game as a regular player lives with it, through the real shell
// offscreen: a change of language redraws every screen, undo survives the
// menu and a resume, the keys of the game and the menu, and the window's place
// kept in the real settings file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>

#include "app.h"
#include "app_test_support.h"
#include "core/card_art.h"
#include "core/game_settings.h"
#include "core/table_strings.h"
#include "core/texts.h"
#include "core/window_place.h"
#include "game_driver.h"
#include "kit/buttons.h"
#include "kit/dialogs.h"
#include "kit/navigator.h"
#include "kit/scaffolds.h"
#include "screens/main_menu.h"
#include "screens/seat_narrator.h"
#include "screen_teardown.h"

namespace tolvan::testing {
namespace {

void passGuardDelay() { uiExecutor().advanceClock(600); }

void tap(QWidget* w) {
  ASSERT_TRUE(w) << "nothing to tap";
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

template <class Button = RaisedButton>
Button* buttonLabelled(QWidget* root, const QString& label) {
  for (Button* b : root->findChildren<Button*>()) {
    if (b->label() == label && b->isVisible()) return b;
  }
  return nullptr;
}

QStringList accentLabels(QWidget* root) {
  QStringList labels;
  for (AccentButton* b : root->findChildren<AccentButton*>()) {
    if (b->isVisible()) labels.append(b->label());
  }
  return labels;
}

class DesktopTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    GameSettings::instance().resetToDefaults();
    GameSettings::instance().setLanguage(AppLanguage::english);
    playAtFullSpeed();
    GameSettings::instance().setAiDifficulty(AiDifficulty::easy);
  }
  void TearDown() override {
    GameSettings::instance().setLanguage(AppLanguage::english);
    StoreTest::TearDown();
  }

  // The real shell in a window that has the keyboard.
  static std::unique_ptr<TolvanApp> openApp() {
    auto app = std::make_unique<TolvanApp>(false);
    app->resize(1000, 700);
    app->show();
    app->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(app.get()));
    return app;
  }
  // Waits until page is the top screen and every transition has ended.
  static bool settledOn(TolvanApp& app, QWidget* page) {
    return waitFor([&] { return app.navigator()->top() == page && page->pos() == QPoint(0, 0); }, 4000) &&
           (QTest::qWait(320), true);
  }
  static void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus) << "no control has the keyboard";
    QTest::keyClick(focus, Qt::Key(key), modifiers);
    QCoreApplication::processEvents();
  }
  static QString dialogText(QWidget& window) {
    DialogRoute* route = DialogRoute::openOver(&window);
    QStringList texts;
    if (route) {
      for (QLabel* l : route->panel()->findChildren<QLabel*>()) texts << l->text();
    }
    return texts.join('|');
  }
  // Return on the menu's first entry, "New game": the game screen once it has settled.
  static MainGamePage* newGameByReturn(TolvanApp& app) {
    Navigator& nav = *app.navigator();
    passGuardDelay();
    key(Qt::Key_Return);
    if (!waitFor([&] { return nav.depth() == 2; })) return nullptr;
    auto* page = dynamic_cast<MainGamePage*>(nav.top());
    return page && settledOn(app, page) ? page : nullptr;
  }
  // The game resumed from the menu on a match whose first question is the person's widow.
  static MainGamePage* resumeFromMenu(TolvanApp& app, std::int64_t seed) {
    auto* menu = static_cast<MainMenuPage*>(app.navigator()->root());
    freshMatch(seed, GameRules{}).store();
    menu->checkStoredGame();
    passGuardDelay();
    tap(buttonLabelled(menu, tr8(TableStrings::of().resumeGame)));
    if (!waitFor([&] { return app.navigator()->depth() == 2; })) return nullptr;
    return dynamic_cast<MainGamePage*>(app.navigator()->top());
  }
};

// Switched on the settings screen, the menu below is drawn exactly as a fresh
// start in that language draws it; switched during a match, the table's
// banner, card corners and controls follow at once, and so does the in-game menu.
TEST_F(DesktopTest, ALanguageChangeRedrawsEveryScreen) {
  QImage fresh;
  {
    GameSettings::instance().setLanguage(AppLanguage::russian);
    auto app = openApp();
    ASSERT_TRUE(settledOn(*app, app->navigator()->root()));
    fresh = app->navigator()->root()->grab().toImage();
    GameSettings::instance().setLanguage(AppLanguage::english);
  }
  auto app = openApp();
  Navigator& nav = *app->navigator();
  auto* menu = static_cast<MainMenuPage*>(nav.root());
  passGuardDelay();
  tap(buttonLabelled(menu, "Settings"));
  ASSERT_TRUE(waitFor([&] { return nav.depth() == 2; }));
  ASSERT_TRUE(settledOn(*app, nav.top()));
  // Chosen in the Language row by the keyboard, as a person would.
  QWidget* row = nav.top()->findChild<QWidget*>("LanguageRow");
  ASSERT_TRUE(row);
  auto* combo = row->findChild<QComboBox*>();
  ASSERT_TRUE(combo);
  combo->setFocus(Qt::TabFocusReason);
  QTest::keyClick(combo, Qt::Key_Down);
  ASSERT_EQ(GameSettings::instance().language(), AppLanguage::russian);
  QTest::qWait(50);
  nav.back();
  ASSERT_TRUE(settledOn(*app, menu));
  EXPECT_EQ(accentLabels(menu), (QStringList{"Новая игра", "Игра по номеру…", "Открыть партию…", "Играть по сети", "Настройки"}));
  const QImage after = menu->grab().toImage();
  EXPECT_TRUE(after == fresh) << "the menu after the switch differs from a fresh start in Russian";

  // Mid-game, from Russian to English.
  const std::int64_t seed = seedWithWidowForPerson(2026);
  MainGamePage* page = resumeFromMenu(*app, seed);
  ASSERT_TRUE(page);
  ASSERT_EQ(nextQuestion(*page), Question::widow);
  Tolvan& game = *page->game();
  ASSERT_TRUE(game.table()->banner().isVisible());
  const QString russianBanner = game.table()->banner().text();
  GameSettings::instance().setLanguage(AppLanguage::english);
  QCoreApplication::processEvents();
  PascalRandom random(seed);
  const Deal deal = Deal::next(random);
  const SeatNarrator narrator([&] { return page->names(); });
  EXPECT_EQ(game.table()->banner().text(), narrator.widowOwner(0, Widow::decidingJack(deal.hands[0])));
  EXPECT_NE(game.table()->banner().text(), russianBanner);
  const auto english = CardArt::deckNow("en");
  for (CardComponent* c : game.table()->cards()) EXPECT_EQ(c->art().deck, english) << "a card keeps old letters";
  EXPECT_EQ(button(*page, "menuButton")->toolTip(), "Menu (Esc)");
  ASSERT_TRUE(waitFor([&] { return button(*page, "widowTake") != nullptr; }));
  EXPECT_EQ(static_cast<RaisedButton*>(button(*page, "widowTake"))->label(), "Take");

  // The in-game menu over the match, switched while it is open.
  key(Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return nav.depth() == 3; }));
  auto* inGame = static_cast<MainMenuPage*>(nav.top());
  ASSERT_TRUE(settledOn(*app, inGame));
  EXPECT_EQ(accentLabels(inGame).first(), "Resume game");
  GameSettings::instance().setLanguage(AppLanguage::russian);
  EXPECT_EQ(accentLabels(inGame).first(), "Продолжить игру");
  passGuardDelay();
  tap(buttonLabelled(inGame, "Продолжить игру"));
  ASSERT_TRUE(settledOn(*app, page));
  EXPECT_EQ(game.table()->banner().text(), russianBanner);
  EXPECT_EQ(static_cast<RaisedButton*>(button(*page, "widowTake"))->label(), "Взять");
  closeOpenScreens(*app, nav);
}

// Undo offered at a question is still offered after Esc and "Resume game",
// and after the app was left and the match resumed from its save.
TEST_F(DesktopTest, UndoSurvivesTheMenuAndAResume) {
  auto app = openApp();
  Navigator& nav = *app->navigator();
  MainGamePage* page = resumeFromMenu(*app, seedWithWidowForPerson(2026));
  ASSERT_TRUE(page);
  Question q = nextQuestion(*page);
  ASSERT_EQ(q, Question::widow);
  answer(*page, q);
  ASSERT_EQ(nextQuestion(*page), Question::discard);
  ASSERT_TRUE(page->game()->canUndo());
  ASSERT_TRUE(button(*page, "undoButton"));

  key(Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return nav.depth() == 3; }));
  auto* inGame = static_cast<MainMenuPage*>(nav.top());
  ASSERT_TRUE(settledOn(*app, inGame));
  passGuardDelay();
  tap(buttonLabelled(inGame, "Resume game"));
  ASSERT_TRUE(settledOn(*app, page));
  EXPECT_TRUE(page->game()->canUndo());
  EXPECT_TRUE(button(*page, "undoButton")) << "undo is gone after the menu";
  closeOpenScreens(*app, nav);
  app.reset();

  // The app was left; the match opens again from its save.
  const auto saved = SavedGame::load();
  ASSERT_TRUE(saved);
  auto resumed = openGamePage(saved);
  ASSERT_EQ(nextQuestion(*resumed), Question::discard);
  EXPECT_TRUE(resumed->game()->canUndo());
  ASSERT_TRUE(press(*resumed, "undoButton")) << "undo is gone after a resume";
  EXPECT_EQ(nextQuestion(*resumed), Question::widow) << "back before the widow was taken";
}

// Esc, F1, Ctrl+N and Ctrl+Q on the game screen, and the menu that starts
// with its first entry under the keyboard.
TEST_F(DesktopTest, KeysOfTheGameScreenAndTheMenu) {
  auto app = openApp();
  Navigator& nav = *app->navigator();
  auto* menu = static_cast<MainMenuPage*>(nav.root());
  ASSERT_TRUE(settledOn(*app, menu));
  EXPECT_EQ(QApplication::focusWidget(), menu->scaffold()->buttons().first()) << "Enter starts the first entry";
  MainGamePage* page = newGameByReturn(*app);
  ASSERT_TRUE(page);
  ASSERT_NE(nextQuestion(*page), Question::none);

  key(Qt::Key_F1);
  ASSERT_TRUE(waitFor([&] { return nav.depth() == 3; }));
  ASSERT_TRUE(settledOn(*app, nav.top()));
  key(Qt::Key_Escape);
  ASSERT_TRUE(settledOn(*app, page));

  // A new game asks first; yes deals a new match.
  const std::int64_t seed = page->game()->seed();
  QTest::qWait(2);
  key(Qt::Key_N, Qt::ControlModifier);
  ASSERT_TRUE(waitFor([&] { return DialogRoute::openOver(app.get()) != nullptr; }));
  EXPECT_TRUE(dialogText(*app).contains("Start a new game?"));
  passGuardDelay();
  tap(buttonLabelled<PillButton>(DialogRoute::openOver(app.get()), S::of().menuNewGame()));
  ASSERT_TRUE(waitFor([&] { return page->game() && page->game()->seed() != seed; }));

  // Quitting says the match is kept; Esc keeps the app open.
  ASSERT_NE(nextQuestion(*page), Question::none);
  key(Qt::Key_Q, Qt::ControlModifier);
  ASSERT_TRUE(waitFor([&] { return DialogRoute::openOver(app.get()) != nullptr; }));
  EXPECT_TRUE(dialogText(*app).contains("Your match is kept")) << dialogText(*app).toStdString();
  key(Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return DialogRoute::openOver(app.get()) == nullptr; }));
  EXPECT_EQ(nav.top(), page);

  // The in-game menu by Esc; Enter on its first entry resumes.
  key(Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return nav.depth() == 3; }));
  ASSERT_TRUE(settledOn(*app, nav.top()));
  passGuardDelay();
  key(Qt::Key_Return);
  ASSERT_TRUE(settledOn(*app, page));
  closeOpenScreens(*app, nav);
}

// A first game from the menu by Return: the trump lesson that covers it takes
// the keyboard, and Return again dismisses it.
TEST_F(DesktopTest, TheFirstGamesLessonAnswersToTheKeyboard) {
  GameSettings::instance().setTutorialMode(true);
  auto app = openApp();
  Navigator& nav = *app->navigator();
  ASSERT_TRUE(settledOn(*app, nav.root()));
  MainGamePage* page = newGameByReturn(*app);
  ASSERT_TRUE(page);
  QWidget* lesson = nullptr;
  ASSERT_TRUE(waitFor([&] { return (lesson = page->findChild<QWidget*>("lessonCard")) && lesson->isVisible(); }));
  QCoreApplication::processEvents();
  ASSERT_TRUE(lesson->isAncestorOf(QApplication::focusWidget())) << "the lesson shows without the keyboard";
  passGuardDelay();
  key(Qt::Key_Return);
  EXPECT_TRUE(waitFor([&] { return !page->findChild<QWidget*>("lessonCard"); }));
  EXPECT_NE(nextQuestion(*page), Question::none);
  closeOpenScreens(*app, nav);
}

// The window opens where it was left, maximised or not, from the real
// settings file; a stored place that is damaged, too small or off every
// screen is not used.
TEST_F(DesktopTest, WindowPlaceIsRememberedAndReadStrictly) {
  const QRect fallback(10, 10, 1000, 700);
  {
    auto app = openApp();
    app->setGeometry(40, 50, 900, 600);
    app->close();
  }
  EXPECT_EQ(storedValue(keys::kWindowPlace), "40,50,900,600,0");
  QWidget window;
  window.setMinimumSize(720, 560);
  placeWindow(window, fallback);
  EXPECT_EQ(window.geometry(), QRect(40, 50, 900, 600));

  Storage::putString(keys::kWindowPlace, "40,50,900,600,1");
  QWidget maximized;
  maximized.setMinimumSize(720, 560);
  placeWindow(maximized, fallback);
  EXPECT_TRUE(maximized.windowState() & Qt::WindowMaximized);
  EXPECT_EQ(maximized.geometry(), QRect(40, 50, 900, 600)) << "the size it returns to";

  for (const char* text : {"", "40,50,900", "40,50,900,600,0,1", "a,b,c,d,e", "40,50,900,600,2", "40,50,-900,600,0",
                           "40, 50,900,600,0", "40,50,300,200,0", "90000,90000,900,600,0", "1e3,50,900,600,0"}) {
    Storage::putString(keys::kWindowPlace, text);
    QWidget w;
    w.setMinimumSize(720, 560);
    placeWindow(w, fallback);
    EXPECT_EQ(w.geometry(), fallback) << text;
    EXPECT_FALSE(w.windowState() & Qt::WindowMaximized) << text;
  }
  EXPECT_EQ(parseWindowPlace("0,0,1280,720,1"), (WindowPlace{QRect(0, 0, 1280, 720), true}));
  EXPECT_EQ(windowPlaceText({QRect(-20, 5, 800, 600), false}), "-20,5,800,600,0");
}

}  // namespace
}  // namespace tolvan::testing
