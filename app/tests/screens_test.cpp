#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>

#include "app.h"
#include "app_test_support.h"
#include "async/launch.h"
#include "core/crash_reporter.h"
#include "core/game_settings.h"
#include "core/texts.h"
#include "game/saved_game.h"
#include "kit/boot_splash.h"
#include "kit/navigator.h"
#include "kit/settings_rows.h"
#include "screens/deal_number_dialog.h"
#include "screens/main_menu.h"
#include "screens/options.h"
#include "screens/rules.h"
#include "screen_teardown.h"
#include "widget_test_support.h"

namespace tolvan {
namespace {

using testing::accentLabels;
using testing::closeOpenScreens;
using testing::passGuardDelay;
using testing::tap;
using testing::waitFor;

// A save without decisions is enough here: most tests only need a match to be present in the
// store.
SavedGame someGame() {
  MatchSave save;
  save.snapshot.seed = 99;
  return SavedGame{save, AiDifficulty::normal};
}

// The entries depend on the running game, on a stored match and on which screens exist. While an
// online game runs, a stored match changes nothing: only resuming, leaving and the settings
// remain.
TEST(MenuEntries, FollowTheRunningGameAndTheStore) {
  using E = MenuEntry;
  struct Case {
    RunningGame running;
    bool save;
    std::vector<E> entries;
  };
  const Case cases[] = {
      {RunningGame::none, false, {E::newGame, E::newGameByNumber, E::openRecord, E::playOnline, E::settings}},
      {RunningGame::none, true, {E::resumeGame, E::newGame, E::newGameByNumber, E::openRecord, E::playOnline, E::settings}},
      {RunningGame::singlePlayer, false, {E::resumeGame, E::newGame, E::playOnline, E::settings}},
      {RunningGame::online, true, {E::resumeGame, E::leaveGame, E::settings}},
  };
  // The two flags after the state stand for the game screen and the online screen. Without the
  // second, both playing online and returning to a kept seat disappear, as a later case shows.
  for (const Case& c : cases) EXPECT_EQ(menuEntries({c.running, c.save}, true, true), c.entries);
  // Screens this build lacks are not offered.
  EXPECT_EQ(menuEntries({RunningGame::none, true}, false, false), std::vector<E>{E::settings});
  // A running game can be resumed without any stored match.
  EXPECT_TRUE((MenuState{RunningGame::online, false}).canResume());
  // An online seat kept over a restart is offered first, and only from the root menu.
  EXPECT_EQ(menuEntries({RunningGame::none, true, true}, true, true),
            (std::vector<E>{E::returnToTable, E::resumeGame, E::newGame, E::newGameByNumber, E::openRecord, E::playOnline, E::settings}));
  EXPECT_EQ(menuEntries({RunningGame::online, false, true}, true, true),
            (std::vector<E>{E::resumeGame, E::leaveGame, E::settings}));
  EXPECT_EQ(menuEntries({RunningGame::none, false, true}, true, false),
            (std::vector<E>{E::newGame, E::newGameByNumber, E::openRecord, E::settings}));
  // A local match's menu saves its record when the game screen can write one.
  EXPECT_EQ(menuEntries({RunningGame::singlePlayer, false, false, false, true}, true, true),
            (std::vector<E>{E::resumeGame, E::newGame, E::saveRecord, E::playOnline, E::settings}));
  // An online match's menu shows its fairness.
  EXPECT_EQ(menuEntries({RunningGame::online, false, false, true}, true, true),
            (std::vector<E>{E::resumeGame, E::fairDeal, E::leaveGame, E::settings}));
}

// A navigator in a window, with stand-ins for the game and online screens.
class ScreensTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    GameSettings::instance().resetToDefaults();
    // The tests find buttons by their English labels, so the language must not depend on the
    // machine.
    S::load(QLocale(QLocale::English));
    window.resize(1000, 700);
    navigator = new Navigator(&window);
    navigator->setGeometry(window.rect());
    navigator->addRoute("/game", [this](const std::any& a) {
      gameOpened = true;
      // A resumed match or a typed deal number arrives as an argument, while a plain new game
      // brings none. The pointer form of any_cast gives null for another type, so openedSave is
      // filled only by a real SavedGame.
      resumed = a.has_value();
      if (const auto* save = std::any_cast<SavedGame>(&a)) openedSave = *save;
      return new QWidget;
    });
    navigator->addRoute("/multiplayer", [](const std::any&) { return new QWidget; });
    navigator->addRoute("/", [](const std::any&) { return new MainMenuPage(RunningGame::none); });
    window.show();
  }
  void TearDown() override {
    // Open screens are closed before the base fixture is torn down, so the tasks that end with
    // them do not run after it.
    closeOpenScreens(window, *navigator);
    StoreTest::TearDown();
  }
  MainMenuPage* rootMenu() {
    navigator->setRoot("/");
    // The cast holds because the "/" route above builds a MainMenuPage.
    auto* menu = static_cast<MainMenuPage*>(navigator->root());
    // Quitting only counts here, so a test can press Quit without ending the test program.
    menu->setQuitAction([this](QWidget*) { ++quits; });
    return menu;
  }
  QWidget window;
  Navigator* navigator = nullptr;
  bool gameOpened = false;
  bool resumed = false;
  std::optional<SavedGame> openedSave;
  int quits = 0;
};

TEST_F(ScreensTest, RootMenuOffersResumeWhenAGameIsStored) {
  MainMenuPage* menu = rootMenu();
  EXPECT_EQ(accentLabels(menu), (QStringList{"New game", "New game by number…", "Open record…", "Play online", "Settings"}));
  someGame().store();
  // The menu does not notice the new save by itself; it has to be told to look, and the sixth
  // entry appears some time later.
  menu->checkStoredGame();
  ASSERT_TRUE(waitFor([&] { return accentLabels(menu).size() == 6; }));
  EXPECT_EQ(accentLabels(menu).first(), "Resume game");
  passGuardDelay();
  tap(testing::buttonLabelled(menu, "Resume game"));
  ASSERT_TRUE(waitFor([&] { return gameOpened; }));
  EXPECT_TRUE(resumed);
}

// Covers both ways to start over a stored match. With the question dismissed the save must
// survive, and with confirmation switched off the new game starts at once and the save is gone.
TEST_F(ScreensTest, NewGameOverAStoredGameAsksFirst) {
  someGame().store();
  MainMenuPage* menu = rootMenu();
  passGuardDelay();
  tap(testing::buttonLabelled(menu, "New game"));
  ASSERT_TRUE(waitFor([&] { return DialogRoute::openOver(&window) != nullptr; }));
  tap(DialogRoute::openOver(&window), QPoint(3, 3));  // dismissed: nothing changes
  ASSERT_EQ(DialogRoute::openOver(&window), nullptr);
  ASSERT_TRUE(testing::runPosted());  // the answer has reached the menu
  EXPECT_FALSE(gameOpened);
  EXPECT_TRUE(SavedGame::load());
  EXPECT_TRUE(menu->state().save);

  GameSettings::instance().setConfirmQuit(false);
  passGuardDelay();
  tap(testing::buttonLabelled(menu, "New game"));
  ASSERT_TRUE(waitFor([&] { return gameOpened; }));
  // The route got no argument, so this is a fresh match and not the stored one.
  EXPECT_FALSE(resumed);
  EXPECT_FALSE(SavedGame::load());
}

// Spaces around the number are trimmed and leading zeros do not make it too long. The largest
// accepted value is 4294967295, the top of 32 bits; one more, or a run of digits far beyond it,
// must be reported as too large and not wrap round to a small number.
TEST(DealNumber, DigitsInRangeOnly) {
  using R = std::variant<std::uint32_t, DealNumberError>;
  const std::pair<const char*, R> cases[] = {
      {"0", R{0u}},
      {" 424242 ", R{424242u}},
      {"0004294967295", R{4294967295u}},
      {"4294967296", R{DealNumberError::tooLarge}},
      {"99999999999999999999999", R{DealNumberError::tooLarge}},
      {"", R{DealNumberError::empty}},
      {"   ", R{DealNumberError::empty}},
      {"12a", R{DealNumberError::notDigits}},
      {"-5", R{DealNumberError::notDigits}},
      {"+5", R{DealNumberError::notDigits}},
      {"1 2", R{DealNumberError::notDigits}},
      {"١٢", R{DealNumberError::notDigits}},  // Arabic-Indic digits
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parseDealNumber(QString::fromUtf8(text)), expected) << text;
  // Seeds that differ above bit 31 deal alike, and share their number.
  EXPECT_EQ(dealNumberOf(424242 + (std::int64_t{1} << 32)), 424242u);
}

TEST_F(ScreensTest, NewGameByNumberRefusesBadNumbersAndDealsTheTypedOne) {
  MainMenuPage* menu = rootMenu();
  passGuardDelay();
  tap(testing::buttonLabelled(menu, "New game by number…"));
  ASSERT_TRUE(waitFor([&] { return DialogRoute::openOver(&window) != nullptr; }));
  DialogRoute* dialog = DialogRoute::openOver(&window);
  auto* field = dialog->findChild<QLineEdit*>("dealNumberField");
  auto* error = dialog->findChild<QLabel*>("dealNumberError");
  ASSERT_TRUE(field && error);
  const std::pair<const char*, DealNumberError> refused[] = {
      {"12a", DealNumberError::notDigits}, {"4294967296", DealNumberError::tooLarge}, {"", DealNumberError::empty}};
  // The same dialog must stay open after each refusal with the matching message, so the player can
  // correct the text. The empty text comes last to show that the message changes with the reason.
  for (const auto& [text, reason] : refused) {
    field->setText(QString::fromUtf8(text));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(error->text(), dealNumberErrorText(reason)) << text;
    EXPECT_EQ(DialogRoute::openOver(&window), dialog);
    EXPECT_FALSE(gameOpened);
  }
  field->setText("424242");
  QTest::keyClick(field, Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return gameOpened; }));
  ASSERT_TRUE(openedSave.has_value());
  // The typed number becomes the seed of a save at round 0 with no decisions, which is how the
  // game screen is told which cards to deal.
  EXPECT_EQ(openedSave->match.snapshot.seed, 424242);
  EXPECT_EQ(openedSave->match.snapshot.round, 0);
  EXPECT_TRUE(openedSave->match.decisions.empty());
}

TEST_F(ScreensTest, InGameMenuClosesWithItsOutcome) {
  rootMenu();
  auto* inGame = new MainMenuPage(RunningGame::singlePlayer);
  // The completion is kept because the menu hands its choice back as the result of this push.
  Completion<QVariant> closed = launch(uiExecutor(), navigator->push(inGame, Transition::slideFromLeft));
  EXPECT_EQ(accentLabels(inGame), (QStringList{"Resume game", "New game", "Play online", "Settings"}));
  // The save is stored only so that the last check can show that the menu left it alone. With
  // confirmation off, the tap closes the menu without a dialog in between.
  someGame().store();
  GameSettings::instance().setConfirmQuit(false);
  passGuardDelay();
  tap(testing::buttonLabelled(inGame, "New game"));
  ASSERT_TRUE(waitFor([&] { return closed.isDone(); }));
  EXPECT_EQ(closed.result().toInt(), int(MenuOutcome::newGame));
  EXPECT_TRUE(SavedGame::load());  // the menu leaves the store to the game screen
}

TEST_F(ScreensTest, BackOnTheRootMenuAsksToQuitAndNeverCloses) {
  MainMenuPage* menu = rootMenu();
  navigator->back();
  DialogRoute* route = nullptr;
  // The condition also assigns the route, so the wait and the lookup of the dialog are one step.
  ASSERT_TRUE(waitFor([&] { return (route = DialogRoute::openOver(&window)) != nullptr; }));
  // Reads whichever dialog is open at the time of the call, so it serves both questions below. It
  // must not be called with none open, since the result of openOver is used unchecked.
  const auto texts = [&] {
    QStringList out;
    for (QLabel* l : DialogRoute::openOver(&window)->panel()->findChildren<QLabel*>()) out << l->text();
    return out;
  };
  // With no game to leave the dialog does not speak of leaving one.
  EXPECT_TRUE(texts().join('|').contains("The game closes. Anything unfinished is kept for next time.")) << texts().join('|').toStdString();
  passGuardDelay();
  tap(testing::buttonLabelled<PillButton>(route, "Quit"));
  ASSERT_TRUE(waitFor([&] { return quits == 1; }));
  // Quitting went through the menu's own action; the root screen itself was not popped.
  EXPECT_EQ(navigator->top(), menu);

  someGame().store();
  menu->checkStoredGame();
  // The first dialog must also be gone, or the next wait could be met by the old one and read its
  // text.
  ASSERT_TRUE(waitFor([&] { return menu->state().save && !DialogRoute::openOver(&window); }));
  navigator->back();
  ASSERT_TRUE(waitFor([&] { return DialogRoute::openOver(&window) != nullptr; }));
  EXPECT_TRUE(texts().join('|').contains("Close the app? Your match is kept, and you can resume it next time."))
      << texts().join('|').toStdString();
}

// Only the top screen takes input: Tab never lands on a covered screen, and
// neither Enter nor a click presses its buttons; closing the cover gives the
// screen back.
TEST_F(ScreensTest, KeyboardAndClicksReachOnlyTheTopScreen) {
  MainMenuPage* menu = rootMenu();
  AccentButton* newGame = testing::buttonLabelled<AccentButton>(menu, "New game");
  ASSERT_TRUE(newGame);
  int takes = 0;
  auto* game = new QWidget;
  // The covering screen has a single button, so focus found anywhere in the menu would mean that
  // the cover leaks.
  auto* take = new DialogButton("Take", [&] { ++takes; }, game);
  take->setGeometry(400, 300, 132, 38);
  launch(uiExecutor(), navigator->push(game));
  // Qt gives keyboard focus only within the active window, so the Tab presses below need this
  // first.
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  // Twelve presses go round the one button many times over, giving the focus every chance to slip
  // into the menu.
  for (int i = 0; i < 12; ++i) {
    QWidget* focus = QApplication::focusWidget();
    // While nothing has the focus the window itself gets the Tab, which must then put the focus
    // somewhere.
    QTest::keyClick(focus ? focus : &window, Qt::Key_Tab);
    focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    EXPECT_FALSE(menu->isAncestorOf(focus)) << "Tab reached the covered menu: " << qPrintable(focus->objectName());
  }
  passGuardDelay();
  QTest::keyClick(take, Qt::Key_Return);
  EXPECT_EQ(takes, 1);
  passGuardDelay();
  // Both events go straight to the covered button, past the focus and the widget lying on top, so
  // the button itself has to refuse them.
  tap(newGame);
  QTest::keyClick(newGame, Qt::Key_Return);
  // The menu is hidden only some time after the push, so the check that nothing was pressed comes
  // after this wait.
  ASSERT_TRUE(waitFor([&] { return !menu->isVisible(); }));
  EXPECT_FALSE(gameOpened) << "the covered menu's New game was pressed";
  EXPECT_EQ(navigator->top(), game);

  navigator->pop(game);
  EXPECT_TRUE(menu->isVisible() && menu->isEnabled());
  EXPECT_EQ(QApplication::focusWidget(), newGame) << "the uncovered menu takes the keyboard, first action first";
}

// A new game is not offered during an online one: the player has to leave the table first.
TEST_F(ScreensTest, OnlineMenuOffersLeave) {
  rootMenu();
  auto* over = new MainMenuPage(RunningGame::online);
  launch(uiExecutor(), navigator->push(over));
  EXPECT_EQ(accentLabels(over), (QStringList{"Resume game", "Leave game", "Settings"}));
}

// Options.

class OptionsTest : public ScreensTest {
 protected:
  // The root menu lies beneath the options page, so the navigator starts two deep. The test that
  // expects a depth of 1 relies on this.
  OptionsPage* open(RunningGame running) {
    rootMenu();
    auto* page = new OptionsPage(running);
    launch(uiExecutor(), navigator->push(page));
    return page;
  }
  static QString note(OptionsPage* page) {
    auto* label = page->findChild<QLabel*>("EndsMatchNote");
    // A missing label gives a text of its own, so a test that expects an empty note also proves
    // that the label is there.
    return label ? label->text() : QString("<none>");
  }
  // The row is looked up at each call, so a test holds no pointer to it across a change of the
  // page.
  static SwitchRow* row(OptionsPage* page, const char* name) { return page->findChild<SwitchRow*>(name); }
  // The message of the question open over the window.
  QString question() {
    // With no dialog open the result is empty.
    QStringList texts;
    if (DialogRoute* route = DialogRoute::openOver(&window)) {
      for (QLabel* l : route->panel()->findChildren<QLabel*>()) texts << l->text();
    }
    return texts.join('|');
  }
};

// With no match to lose there is no note and no question, and the switch takes effect directly.
TEST_F(OptionsTest, WithNothingStoredAnAgreementChangesAtOnce) {
  OptionsPage* page = open(RunningGame::none);
  EXPECT_EQ(note(page), "");
  tap(row(page, "MustBeatRow")->switchButton());
  EXPECT_TRUE(GameSettings::instance().rules().mustBeat);
  EXPECT_EQ(DialogRoute::openOver(&window), nullptr);
}

// This build has no crash-report collector: the screen offers no reports.
TEST_F(OptionsTest, ReportsThatCannotBeSentAreNotOffered) {
  // The checks below hold only without a collector, so the test stops here if one is present.
  ASSERT_FALSE(CrashReporter::available());
  OptionsPage* page = open(RunningGame::none);
  QStringList texts;
  for (QLabel* l : page->findChildren<QLabel*>()) texts << l->text();
  // Finding the sound setting proves that the labels were really read; otherwise the missing
  // reports entry would prove nothing.
  EXPECT_TRUE(texts.contains(S::of().settingsSound()));
  EXPECT_FALSE(texts.contains(S::of().settingsCrashReports()));
}

TEST_F(OptionsTest, StoredMatchAsksBeforeTheDifficultyChanges) {
  someGame().store();
  OptionsPage* page = open(RunningGame::none);
  // The page finds the stored match some time after it opens. The warning note depends on that,
  // since it is empty when nothing is stored.
  ASSERT_TRUE(waitFor([&] { return page->hasStoredGame(); }));
  EXPECT_EQ(note(page), "Changing the difficulty or a rule ends a game in progress.");
  const auto combo = [&] { return page->findChild<ChoiceRow*>("DifficultyRow")->comboBox(); };

  combo()->setFocus();
  QTest::keyClick(combo(), Qt::Key_Down);  // Normal → Hard
  ASSERT_TRUE(waitFor([&] { return DialogRoute::openOver(&window) != nullptr; }));
  // It speaks of the difficulty, not of rules.
  EXPECT_TRUE(question().contains("Changing the difficulty ends the match in progress")) << question().toStdString();
  EXPECT_FALSE(question().contains("rule")) << question().toStdString();
  ASSERT_TRUE(testing::tapTextButton(&window, "Cancel"));
  // Cancelling must also move the box back to Normal, as the key press had already moved it to
  // Hard. The setting and the save stay as they were.
  ASSERT_TRUE(waitFor([&] { return combo()->currentIndex() == int(AiDifficulty::normal); }));
  EXPECT_EQ(GameSettings::instance().aiDifficulty(), AiDifficulty::normal);
  EXPECT_TRUE(SavedGame::load());

  // The box has to be back on Normal for this: one step down then means Hard again.
  combo()->setFocus();
  QTest::keyClick(combo(), Qt::Key_Down);
  DialogRoute* route = nullptr;
  ASSERT_TRUE(waitFor([&] { return (route = DialogRoute::openOver(&window)) != nullptr; }));
  passGuardDelay();
  tap(testing::buttonLabelled<PillButton>(route, "Change it and end the game"));
  ASSERT_TRUE(waitFor([&] { return GameSettings::instance().aiDifficulty() == AiDifficulty::hard; }));
  EXPECT_FALSE(SavedGame::load());
  // Once the match is gone there is nothing left to warn about, so the note empties.
  ASSERT_TRUE(waitFor([&] { return note(page) == ""; }));
}

// The rules belong to the table while an online game is on, so a tap only brings up a message and
// the switch goes back. The felt is the player's own and changes at once.
TEST_F(OptionsTest, OverAnOnlineTableGameplayIsLockedButTheFeltIsNot) {
  OptionsPage* page = open(RunningGame::online);
  EXPECT_EQ(note(page), "Locked while a network game is on.");
  tap(row(page, "MustTrumpRow")->switchButton());
  DialogRoute* route = nullptr;
  ASSERT_TRUE(waitFor([&] { return (route = DialogRoute::openOver(&window)) != nullptr; }));
  passGuardDelay();
  tap(testing::buttonLabelled<PillButton>(route, "OK"));
  ASSERT_TRUE(waitFor([&] { return DialogRoute::openOver(&window) == nullptr; }));
  // The defaults have this rule on, so finding it still on means that the tap changed nothing.
  EXPECT_TRUE(GameSettings::instance().rules().mustTrumpWhenVoid);
  // The row is checked for null because the condition is tried repeatedly and may run at a moment
  // when the page has no such row.
  ASSERT_TRUE(waitFor([&] { return row(page, "MustTrumpRow") && row(page, "MustTrumpRow")->switchButton()->isChecked(); }));
  auto* felt = page->findChild<ChoiceRow*>("FeltRow")->comboBox();
  felt->setFocus();
  QTest::keyClick(felt, Qt::Key_Down);
  EXPECT_EQ(GameSettings::instance().tableFelt(), TableFelt::green);
}

TEST_F(OptionsTest, FromTheInGameMenuAConfirmedChangeReturnsToTheRootMenu) {
  OptionsPage* page = open(RunningGame::singlePlayer);
  // Nothing is stored here: the running match alone is enough for the warning.
  EXPECT_EQ(note(page), "Changing the difficulty or a rule ends a game in progress.");
  tap(row(page, "MustBeatRow")->switchButton());
  DialogRoute* route = nullptr;
  ASSERT_TRUE(waitFor([&] { return (route = DialogRoute::openOver(&window)) != nullptr; }));
  EXPECT_TRUE(question().contains("the rules it was dealt with")) << question().toStdString();
  passGuardDelay();
  tap(testing::buttonLabelled<PillButton>(route, "Change it and end the game"));
  // Only the root menu is left, as the match that the options were opened from has ended.
  ASSERT_TRUE(waitFor([&] { return navigator->depth() == 1; }));
  EXPECT_TRUE(GameSettings::instance().rules().mustBeat);
}

// Rules.

TEST(RulesMarkdown, ParseCases) {
  using namespace rules_md;
  struct Case {
    const char* what;
    const char* text;
    std::vector<Section> expected;
  };
  // A table always has two columns: the heading row is dropped, a third cell is cut off and a row
  // with a single cell is skipped. In the last case the text between the two comments must
  // survive, so a comment may not stretch to the last closing mark; the spaces around it stay,
  // which gives "x  y  z".
  const Case cases[] = {
      {"two sections", "# A\nline one\nline two\n\n# B\n",
       {{"A", {Paragraph{"line one line two"}}}, {"B", {}}}},
      {"table", "# T\n| H1 | H2 |\n|---|:-:|\n| a | 1 |\n| b | 2 |\n",
       {{"T", {Table{{{"a", "1"}, {"b", "2"}}}}}}},
      {"three cells and one cell", "# T\n| h | h |\n| a | b | c |\n| lonely |\n",
       {{"T", {Table{{{"a", "b"}}}}}}},
      {"text before the first heading", "stray\n# A\nkept\n", {{"A", {Paragraph{"kept"}}}}},
      {"bullets then text", "# A\n- one\n* two\nafter\n", {{"A", {Bullets{{"one", "two"}}, Paragraph{"after"}}}}},
      {"comment over two lines", "<!-- a\nb -->\n# A\n### Sub\n", {{"A", {Heading{"Sub"}}}}},
      {"level two is text", "# A\n## not a heading\n", {{"A", {Paragraph{"## not a heading"}}}}},
      {"each comment ends at its own end", "# A\nx <!-- 1 --> y <!-- 2 --> z\n", {{"A", {Paragraph{"x  y  z"}}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse(c.text), c.expected) << c.what;
}

// The two flags of a run are bold and italic, in that order. An empty text still gives one empty
// run, and angle brackets are escaped so that they show as text in the label; bold is rendered as
// a colour.
TEST(RulesMarkdown, InlineRuns) {
  using rules_md::Run;
  EXPECT_EQ(rules_md::inlineRuns("a **b** c *d* e"),
            (std::vector<Run>{{false, false, "a "}, {true, false, "b"}, {false, false, " c "},
                              {false, true, "d"}, {false, false, " e"}}));
  EXPECT_EQ(rules_md::inlineRuns(""), (std::vector<Run>{{false, false, ""}}));
  EXPECT_EQ(rules_md::spans("<b> **x**"), "&lt;b&gt; <span style=\"color:#E0A868;\">x</span>");
}

TEST(RulesPageTest, ShippedFilesParseIntoSections) {
  for (const char* language : {"en", "ru"}) {
    QFile file(RulesPage::assetFor(language));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << language;
    const auto sections = rules_md::parse(QString::fromUtf8(file.readAll()));
    // A file that opens but is parsed wrongly would give few sections or empty ones, so both are
    // checked in each language.
    EXPECT_GE(sections.size(), 8u) << language;
    for (const auto& s : sections) EXPECT_FALSE(s.blocks.empty()) << s.title.toStdString();
  }
  EXPECT_EQ(RulesPage::assetFor("ru"), ":/assets/rules/rules_ru.md");
  // A language without rules of its own falls back to the English ones.
  EXPECT_EQ(RulesPage::assetFor("de"), ":/assets/rules/rules_en.md");
}

TEST(RulesPageTest, MissingAssetShowsTheMessageAndSectionsToggle) {
  S::load(QLocale(QLocale::English));
  RulesPage missing(":/assets/rules/rules_xx.md");
  missing.resize(800, 600);
  missing.show();
  // Loading ends some time after the page is shown, for a missing file as well as for a good one.
  ASSERT_TRUE(waitFor([&] { return missing.failed(); }));
  EXPECT_EQ(missing.findChild<QLabel*>("RulesUnavailable")->text(), "The rules could not be loaded.");

  RulesPage rules;
  rules.resize(800, 600);
  rules.show();
  ASSERT_TRUE(waitFor([&] { return rules.loaded(); }));
  EXPECT_TRUE(rules.expanded().empty());
  // Sections open independently: 2 opens, 3 opens beside it, and the second toggle of 2 closes it
  // alone, leaving 3.
  rules.toggle(2);
  rules.toggle(3);
  rules.toggle(2);
  EXPECT_EQ(rules.expanded(), std::set<int>{3});
}

// The shell.

TEST_F(ScreensTest, ShellFollowsTheLanguageSetting) {
  GameSettings::instance().setLanguage(AppLanguage::russian);
  TolvanApp app(false);
  app.resize(900, 600);
  app.show();
  EXPECT_EQ(S::of().localeName(), "ru_RU");
  EXPECT_EQ(app.windowTitle(), "Толван");
  EXPECT_EQ(accentLabels(app.navigator()->root()), (QStringList{"Новая игра", "Игра по номеру…", "Открыть партию…", "Играть по сети", "Настройки"}));
  // The language changes under the open window, so the title and the menu's labels must follow
  // without a restart.
  GameSettings::instance().setLanguage(AppLanguage::english);
  EXPECT_EQ(app.windowTitle(), "Tolvan");
  // Both measures lie below the minimum, so both are raised.
  app.resize(640, 400);
  EXPECT_EQ(app.size(), QSize(720, 560)) << "the window keeps its minimum size";
  EXPECT_EQ(accentLabels(app.navigator()->root()), (QStringList{"New game", "New game by number…", "Open record…", "Play online", "Settings"}));
}

TEST_F(ScreensTest, SplashSwallowsTapsUntilItHasFaded) {
  TolvanApp app(true);
  app.resize(900, 600);
  app.show();
  ASSERT_TRUE(app.splash()->splashVisible());
  // The app has a navigator and a menu of its own, so this test counts here and not in the
  // fixture.
  int quits = 0;
  static_cast<MainMenuPage*>(app.navigator()->root())->setQuitAction([&](QWidget*) { ++quits; });
  // Without a confirmation a click that got through would count at once, so a count of 0 really
  // means that the splash took it.
  GameSettings::instance().setConfirmQuit(false);
  passGuardDelay();
  CircleButton* quit = nullptr;
  // More than one button may carry this name, so the visible one is picked.
  for (auto* b : app.findChildren<CircleButton*>("QuitButton")) {
    if (b->isVisible()) quit = b;
  }
  ASSERT_TRUE(quit);
  const QPoint at = quit->mapTo(&app, quit->rect().center());
  // The click goes to whatever widget lies topmost at that point, as a real one would. Sent
  // straight to the quit button it would bypass the splash and test nothing.
  QTest::mouseClick(app.childAt(at), Qt::LeftButton, {}, app.childAt(at)->mapFrom(&app, at));
  EXPECT_EQ(quits, 0);
  ASSERT_TRUE(waitFor([&] { return !app.splash()->splashVisible(); }, 4000));
  QTest::mouseClick(app.childAt(at), Qt::LeftButton, {}, app.childAt(at)->mapFrom(&app, at));
  EXPECT_EQ(quits, 1);
  // The splash starts fully opaque, its logo has vanished by 0.6 and ends slightly enlarged.
  EXPECT_DOUBLE_EQ(BootSplash::layerOpacity(0), 1.0);
  EXPECT_DOUBLE_EQ(BootSplash::logoOpacity(0.6), 0.0);
  EXPECT_DOUBLE_EQ(BootSplash::logoScale(1), 1.08);
}

}  // namespace
}  // namespace tolvan

namespace tolvan::testing {
namespace {

TEST(ServerOption, NamesAWebSocketServerOrFails) {
  struct Case {
    QStringList arguments;
    std::optional<QString> url;  // none: the option is absent
    bool error;
  };
  // The address may follow as a separate argument or after an equals sign. A missing value, a
  // scheme other than a web socket's and an address without a host are errors, not an absent
  // option.
  const std::vector<Case> cases = {
      {{}, std::nullopt, false},
      {{"--measure-startup"}, std::nullopt, false},
      {{"--server", "ws://127.0.0.1:8765/"}, "ws://127.0.0.1:8765/", false},
      {{"--server=wss://play.example.org/ws"}, "wss://play.example.org/ws", false},
      {{"--server"}, std::nullopt, true},
      {{"--server", "http://127.0.0.1:8765/"}, std::nullopt, true},
      {{"--server", "ws://"}, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const auto result = serverOption(c.arguments);
    EXPECT_EQ(std::holds_alternative<ServerOptionError>(result), c.error);
    // An absent option and an error both leave this null, so the check above is what tells them
    // apart.
    const auto* url = std::get_if<QString>(&result);
    EXPECT_EQ(url ? std::optional<QString>(*url) : std::nullopt, c.url);
  }
  // A record to open is any argument that is not an option or the server's address.
  EXPECT_EQ(fileArgument({"--server", "ws://127.0.0.1:1/", "match.tolvan"}), "match.tolvan");
  // A space inside the path does not split it, since the arguments arrive already separated.
  EXPECT_EQ(fileArgument({"--measure-startup", "/tmp/a b.tolvan"}), "/tmp/a b.tolvan");
  // The address belongs to the option before it and must not be taken for a record to open.
  EXPECT_EQ(fileArgument({"--server", "ws://127.0.0.1:1/"}), std::nullopt);
  EXPECT_EQ(fileArgument({"--server=ws://127.0.0.1:1/"}), std::nullopt);
}

}  // namespace
}  // namespace tolvan::testing
