/*
 * Drives the app's own widgets, dialogs and small helpers in a real window with synthetic taps and
 * key presses, and checks what the player would get from them. Tests that need a window share one
 * fixture, which supplies it in a fixed language and size. Time-dependent behaviour runs on the UI
 * executor's clock, which tests move forward by hand instead of sleeping. Dialogs are launched as
 * coroutines: the test finds the open route over the window, acts on it, then waits for the
 * Completion to carry the answer. The last tests are plain functions on colours, images and
 * addresses and need no fixture.
 */
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app_test_support.h"
#include "async/launch.h"
#include "build_config.h"
#include "core/game_settings.h"
#include "core/table_strings.h"
#include "core/texts.h"
#include "kit/about.h"
#include "kit/choice_chips.h"
#include "kit/dialog_scrim.h"
#include "kit/game_skin.h"
#include "kit/label_and_value.h"
#include "kit/notice.h"
#include "kit/panels.h"
#include "kit/scaffolds.h"
#include "kit/skin_style.h"
#include "screens/game_buttons.h"
#include "widget_test_support.h"

namespace tolvan {
namespace {

using testing::passGuardDelay;
using testing::tap;
using testing::waitFor;

class KitTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // Buttons and notes are looked up and compared by their English wording below, so the language
    // must not depend on the machine.
    S::load(QLocale(QLocale::English));
    window.resize(800, 600);
    window.show();
  }
  void TearDown() override {
    // A test that holds the clock does not release it itself, and a failed ASSERT returns early,
    // so the release belongs here. Otherwise the next test would start with a clock that stands
    // still.
    uiExecutor().holdClock(false);
    StoreTest::TearDown();
  }
  // Widgets created with &window as parent are owned by it, so the tests never delete their
  // buttons. It outlives the locals of the test body, so a button's action that captures such a
  // local must not run after the body has returned.
  QWidget window;
};

// The ignored tap must not restart the wait. The taps that matter come at 0, 300 and 600 ms: the
// second is dropped, and the third runs because it is counted from the first. Counted from the
// second it would be only 300 ms in, which was just shown to be too early, and runs would stay at
// 1.
TEST_F(KitTest, TapGuardRunsOnceForTwoQuickTapsAndArmsAgain) {
  int runs = 0;
  auto* button = new PillButton("Go", [&] { ++runs; }, false, &window);
  button->setGeometry(10, 10, 200, 62);
  button->show();
  tap(button);  // a new button is deaf for its first 500 ms
  EXPECT_EQ(runs, 0);
  passGuardDelay();
  tap(button);
  uiExecutor().advanceClock(300);
  tap(button);
  EXPECT_EQ(runs, 1);
  uiExecutor().advanceClock(300);  // 600 ms after the first tap
  tap(button);
  EXPECT_EQ(runs, 2);
}

// No time is passed before or between the taps, so this button has neither the deaf start nor the
// pause between taps that PillButton has.
TEST_F(KitTest, CircleButtonFiresOnEveryTap) {
  int runs = 0;
  auto* button = new CircleButton(Icon::close, Qt::red, "Quit", [&] { ++runs; }, &window);
  button->show();
  for (int i = 0; i < 3; ++i) tap(button);
  EXPECT_EQ(runs, 3);
}

TEST_F(KitTest, AccentButtonIsBusyWhileItsActionRuns) {
  // Keeps the action suspended until complete() is called, so the test decides how long the button
  // stays busy.
  Completion<void> release(uiExecutor());
  int starts = 0;
  auto* button = new AccentButton("Deal", [&]() -> Task<void> {
    ++starts;
    co_await release;
  }, &window);
  button->setGeometry(10, 10, 300, 62);
  button->show();
  passGuardDelay();
  tap(button);
  ASSERT_TRUE(button->busy());
  EXPECT_FALSE(button->isEnabled());
  // With the guard time over, only the busy state can be what stops the next tap.
  passGuardDelay();
  tap(button);  // ignored while busy, however long it takes
  EXPECT_EQ(starts, 1);
  EXPECT_FALSE(button->pressed());
  release.complete();
  ASSERT_TRUE(waitFor([&] { return !button->busy(); }));
  EXPECT_TRUE(button->isEnabled());
}

TEST_F(KitTest, ConfirmationDismissedByTheBackdropIsFalse) {
  // The coroutine runs up to its first wait inside launch(), so the dialog is already open on the
  // next line without a turn of the event loop.
  Completion<bool> answer = launch(uiExecutor(), showAppConfirm(&window, "Reset?", "Sure?", "Reset"));
  DialogRoute* route = DialogRoute::openOver(&window);
  ASSERT_TRUE(route);
  QLabel* text = nullptr;
  for (QLabel* l : route->findChildren<QLabel*>()) {
    if (l->text().contains("Sure?")) text = l;
  }
  ASSERT_TRUE(text);
  tap(text, text->rect().center());  // the panel's text passes the press up
  EXPECT_EQ(DialogRoute::openOver(&window), route) << "a tap on the text keeps the dialog open";
  // Lets anything already queued run first. Without this an answer still on its way would go
  // unnoticed and the check below would pass for the wrong reason.
  ASSERT_TRUE(testing::runPosted());
  EXPECT_FALSE(answer.isDone());
  tap(route, QPoint(5, 5));  // outside the panel
  ASSERT_TRUE(waitFor([&] { return answer.isDone(); }));
  EXPECT_FALSE(answer.result());
}

TEST_F(KitTest, ConfirmButtonIsDeafRightAfterTheDialogOpens) {
  // "Right after" on the executor's clock, however slowly a busy machine draws the dialog.
  uiExecutor().holdClock(true);
  Completion<bool> answer = launch(uiExecutor(), showAppConfirm(&window, "Reset?", "Sure?", "Reset"));
  DialogRoute* route = DialogRoute::openOver(&window);
  ASSERT_TRUE(route);
  auto* confirm = testing::buttonLabelled<PillButton>(route, "Reset");
  ASSERT_TRUE(confirm);
  // Press and release are sent apart, so that the pressed look can be checked between them.
  QTest::mousePress(confirm, Qt::LeftButton, {}, confirm->rect().center());
  EXPECT_FALSE(confirm->pressed());
  QTest::mouseRelease(confirm, Qt::LeftButton, {}, confirm->rect().center());
  EXPECT_EQ(DialogRoute::openOver(&window), route);
  ASSERT_TRUE(testing::runPosted());
  EXPECT_FALSE(answer.isDone());
  // The same button now answers, which shows that the earlier tap failed because of the time and
  // not because of its position.
  passGuardDelay();
  tap(confirm);
  ASSERT_TRUE(waitFor([&] { return answer.isDone(); }));
  EXPECT_TRUE(answer.result());
}

TEST_F(KitTest, CancelAndEscapeAnswerNo) {
  Completion<bool> first = launch(uiExecutor(), showAppConfirm(&window, "Quit", "Close?", "Quit"));
  ASSERT_TRUE(testing::tapTextButton(&window, "Cancel"));
  ASSERT_TRUE(waitFor([&] { return first.isDone(); }));
  EXPECT_FALSE(first.result());
  Completion<bool> second = launch(uiExecutor(), showAppConfirm(&window, "Quit", "Close?", "Quit"));
  QTest::keyClick(DialogRoute::openOver(&window), Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return second.isDone(); }));
  EXPECT_FALSE(second.result());
}

// Every control of the skin is reached by Tab alone and shows a ring while it
// holds the focus; a click does not take the focus.
TEST_F(KitTest, FocusedControlsShowARing) {
  // Qt gives a widget the keyboard focus only in an active window, so hasFocus() below would fail
  // without this.
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const std::vector<std::pair<const char*, QWidget*>> controls = {
      {"AccentButton", new AccentButton("Play", []() -> Task<void> { co_return; }, &window)},
      {"PillButton", new PillButton("OK", [] {}, false, &window)},
      {"DialogButton", new DialogButton("Take", [] {}, &window)},
      {"CircleButton", new CircleButton(Icon::info, Qt::black, "About", [] {}, &window)},
      {"TextButton", new TextButton("Cancel", Qt::gray, [] {}, &window)},
      {"SettingsLinkRow", new SettingsLinkRow("About", Icon::info, [] {}, false, &window)},
      {"SkinSwitch", new SkinSwitch(&window)},
      {"CornerButton", new CornerButton(CornerIcon::menu, "Menu", [] {}, &window)},
      {"ChoiceChips", new ChoiceChips({"Easy", "Normal", "Hard"}, 1, [](int) {}, &window)},
  };
  // Stacks the controls in a column with 8 pixels between them, each at least 60 wide even if its
  // size hint is smaller.
  int y = 10;
  for (auto& [name, w] : controls) {
    w->setGeometry(20, y, std::max(w->sizeHint().width(), 60), w->sizeHint().height());
    w->show();
    y += w->height() + 8;
  }
  for (auto& [name, w] : controls) {
    // Compared for equality because Qt::StrongFocus also contains TabFocus but would let a click
    // take the focus.
    EXPECT_EQ(w->focusPolicy(), Qt::TabFocus) << name;
    const QImage plain = w->grab().toImage();
    w->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(w->hasFocus()) << name;
    EXPECT_NE(w->grab().toImage(), plain) << name << " shows no focus ring";
    w->clearFocus();
    EXPECT_EQ(w->grab().toImage(), plain) << name << " keeps its ring without focus";
  }
  // Chips move with the arrow keys.
  int chosen = -1;
  // Starts at the middle chip, index 1 of 0 to 2. Right goes to 2, a second Right stays at 2, and
  // Left comes back to 1.
  ChoiceChips chips({"Easy", "Normal", "Hard"}, 1, [&](int i) { chosen = i; }, &window);
  QTest::keyClick(&chips, Qt::Key_Right);
  EXPECT_EQ(chosen, 2);
  QTest::keyClick(&chips, Qt::Key_Right);
  EXPECT_EQ(chips.selected(), 2) << "no chip past the last";
  QTest::keyClick(&chips, Qt::Key_Left);
  EXPECT_EQ(chosen, 1);
}

// A dialog is modal for the keyboard too: Tab stays inside it, and what lies
// under it takes input again once it closes.
TEST_F(KitTest, DialogKeepsTheKeyboardToItself) {
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  auto* below = new QWidget(&window);
  below->setGeometry(window.rect());
  auto* behind = new DialogButton("Behind", [] {}, below);
  behind->setGeometry(20, 20, 132, 38);
  below->show();
  Completion<bool> answer = launch(uiExecutor(), showAppConfirm(&window, "Reset?", "Sure?", "Reset"));
  DialogRoute* route = DialogRoute::openOver(&window);
  ASSERT_TRUE(route);
  for (int i = 0; i < 8; ++i) {
    QWidget* focus = QApplication::focusWidget();
    // Each press goes to the widget that holds the focus, as from a real keyboard, or to the route
    // while nothing holds it yet.
    QTest::keyClick(focus ? focus : route, Qt::Key_Tab);
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_TRUE(route->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == route);
  }
  // In Qt a widget also counts as disabled while an ancestor is, so this holds whether the dialog
  // disables the button or the widget around it.
  EXPECT_FALSE(behind->isEnabled());
  QTest::keyClick(route, Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return answer.isDone(); }));
  EXPECT_FALSE(answer.result());
  EXPECT_TRUE(behind->isEnabled());
}

TEST_F(KitTest, RestoreDefaultsRowResetsOnlyOnYes) {
  int resets = 0;
  SettingsLinkRow* row = makeRestoreDefaultsRow([&] { ++resets; });
  // The row is made without a parent, so the window takes ownership here. show() has to come
  // afterwards, because setParent() leaves a widget hidden.
  row->setParent(&window);
  row->setGeometry(0, 0, 400, 54);
  row->show();
  tap(row);
  ASSERT_TRUE(testing::tapTextButton(&window, "Cancel"));
  ASSERT_EQ(DialogRoute::openOver(&window), nullptr);
  ASSERT_TRUE(testing::runPosted());  // the answer has reached the row
  EXPECT_EQ(resets, 0);
  tap(row);
  DialogRoute* route = DialogRoute::openOver(&window);
  ASSERT_TRUE(route);
  EXPECT_TRUE(route->panel()->findChild<QLabel*>() != nullptr);
  passGuardDelay();
  tap(testing::buttonLabelled<PillButton>(route, "Reset"));
  ASSERT_TRUE(waitFor([&] { return resets == 1; }));
}

// The two need 80 + 100 = 180 pixels before any gap: 300 is enough, 150 is not. On one line the
// height is that of the taller, 20. Stacked, the value starts at 20 + 6 = 26 and the whole is 42
// high.
TEST_F(KitTest, LabelAndValueSharesALineOnlyWhenBothFit) {
  struct Case {
    int width;
    bool oneLine;
  };
  for (const Case& c : {Case{300, true}, Case{150, false}}) {
    QWidget holder;
    auto* label = new QWidget;
    label->setFixedSize(80, 20);
    auto* value = new QWidget;
    value->setFixedSize(100, 16);
    auto* layout = new LabelAndValue(label, value, &holder);
    holder.resize(c.width, layout->heightForWidth(c.width));
    // The holder is never shown, so nothing would lay it out; the geometry is set by hand.
    layout->setGeometry(holder.rect());
    EXPECT_EQ(layout->fitsOneLine(c.width), c.oneLine);
    if (c.oneLine) {
      // QRect::right() is x + width - 1, hence the added one.
      EXPECT_EQ(value->geometry().right() + 1, c.width);  // the note ends at the right edge
      EXPECT_EQ(value->y(), 0);
      EXPECT_EQ(layout->heightForWidth(c.width), 20);
    } else {
      EXPECT_EQ(value->x(), 0);
      EXPECT_EQ(value->y(), 20 + 6);
      EXPECT_EQ(layout->heightForWidth(c.width), 20 + 6 + 16);
    }
  }
}

TEST_F(KitTest, MenuScaffoldIsWideBelow520) {
  // Every ordered comparison with NaN is false, so a test for "at least 520" would answer wide
  // here. The rule has to be "not below 520".
  EXPECT_TRUE(MenuScaffold::tallFor(std::nan("")));
  for (int height : {519, 520}) {
    auto* menu = new MenuScaffold(new QLabel("Tolvan"), new QLabel("Tolvan"),
                                  {{"New game", []() -> Task<void> { co_return; }},
                                   {"Settings", []() -> Task<void> { co_return; }}},
                                  {}, nullptr, &window);
    menu->setGeometry(0, 0, 800, height);
    menu->show();
    // Lets the event loop deliver the pending show and layout events before anything is measured.
    QTest::qWait(10);
    EXPECT_EQ(menu->isTall(), height >= 520) << height;
    for (AccentButton* b : menu->buttons()) {
      if (height < 520) {
        EXPECT_EQ(b->width(), 270);
      } else {
        EXPECT_LE(b->width(), 320);
      }
    }
    delete menu;
  }
  // Six actions and a footer at the smallest window, with the root menu's
  // title and icon buttons: a column would run into the footer, so they flow
  // in rows, all of them above it.
  QList<MenuAction> six;
  for (int i = 0; i < 6; ++i) six.append({QString("Action %1").arg(i), []() -> Task<void> { co_return; }});
  six[1].label = QString::fromUtf8("New game by number…");  // whole in its row, not cut
  // Both menus are 560 high, above the 520 limit, so here the content decides: six actions do not
  // fit in a column, the first three do.
  for (const auto& [actions, tall] : {std::pair{six, false}, std::pair{six.mid(0, 3), true}}) {
    auto* footer = new QLabel("Imprint | Website");
    auto* quit = new QPushButton("x");
    quit->setFixedSize(48, 48);
    auto* title = new QLabel("Tolvan");
    title->setFixedHeight(54);
    auto* menu = new MenuScaffold(title, new QLabel("Tolvan"), actions, {quit}, footer, &window);
    menu->setGeometry(0, 0, 800, 560);
    menu->show();
    QTest::qWait(10);
    EXPECT_EQ(menu->isTall(), tall) << actions.size();
    EXPECT_LE(quit->mapTo(menu, QPoint(0, quit->height())).y(), footer->y()) << actions.size();
    if (!tall) {
      // Wider than 270 for the long label, yet still two to a row.
      const QList<AccentButton*>& b = menu->buttons();
      // The cap is (800 - 48 - 16) / 2 = 368. A label that needs less must be shown whole; one
      // that needs more may stop at 368, so that two still fit side by side.
      EXPECT_GE(b[1]->width(), std::min(b[1]->wholeLabelWidth(), (800 - 48 - 16) / 2));
      EXPECT_EQ(b[0]->width(), b[1]->width());
      EXPECT_EQ(b[0]->y(), b[1]->y());
    }
    delete menu;
  }
}

// Either a running game or a stored one is enough for the warning, and a network game takes
// precedence over a stored one. With neither there is still a label, but an empty one.
TEST_F(KitTest, EndsMatchNote) {
  struct Case {
    RunningGame running;
    bool stored;
    const char* text;
  };
  const Case cases[] = {
      {RunningGame::none, false, ""},
      {RunningGame::none, true, "Changing the difficulty or a rule ends a game in progress."},
      {RunningGame::singlePlayer, false, "Changing the difficulty or a rule ends a game in progress."},
      {RunningGame::online, true, "Locked while a network game is on."},
  };
  for (const Case& c : cases) {
    // The label comes without a parent, so the test has to own it.
    std::unique_ptr<QLabel> note(makeEndsMatchNote(c.running, c.stored));
    EXPECT_EQ(note->text(), c.text);
  }
}

TEST_F(KitTest, NoticeReplacesTheLastAndFadesAway) {
  showNotice(&window, "Table code copied", 400);
  showNotice(&window, "Connection lost", 400);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the replaced one goes
  // Searches the window afresh on each call and returns texts, not pointers, since a notice may be
  // deleted between two polls.
  const auto notices = [&] {
    QStringList texts;
    for (auto* l : window.findChildren<QLabel*>("Notice", Qt::FindDirectChildrenOnly)) texts.append(l->text());
    return texts;
  };
  EXPECT_EQ(notices(), QStringList{"Connection lost"});
  EXPECT_TRUE(waitFor([&] { return notices().isEmpty(); }));
}

TEST(DialogScrim, ColourMatrixThenBlack) {
  // Grey keeps its hue; the rows of the matrix each sum to one.
  EXPECT_EQ(scrimColor(qRgb(100, 100, 100)), qRgb(58, 58, 58));
  // Pure red: 0.56715 × 255 × 0.58 = 83.9, 0.11715 × 255 × 0.58 = 17.3.
  EXPECT_EQ(scrimColor(qRgb(255, 0, 0)), qRgb(84, 17, 17));
  QImage flat(40, 30, QImage::Format_RGB32);
  flat.fill(qRgb(200, 200, 200));
  const QImage scrim = makeScrim(flat);
  EXPECT_EQ(scrim.pixel(5, 5), qRgb(116, 116, 116));  // a blur of a flat image changes nothing
}

TEST(AboutHelpers, WebsiteLabelAndLanguage) {
  struct Case {
    const char* address;
    const char* label;
  };
  const Case cases[] = {{"https://tolvan.example/", "tolvan.example/"},
                        {"http://tolvan.example/ru/", "tolvan.example/ru/"},
                        {"ftp://files.example/", "ftp://files.example/"},
                        {"tolvan.example", "tolvan.example"}};
  for (const Case& c : cases) EXPECT_EQ(withoutWebScheme(c.address), c.label);
  EXPECT_EQ(websiteFor("ru"), build::kWebsiteRuUrl);
  EXPECT_EQ(websiteFor("en"), build::kWebsiteUrl);
  EXPECT_EQ(websiteFor("de"), build::kWebsiteUrl);
}

TEST(TextHelpers, MixTowardBlack) {
  // 0.4 is the share of black, so each channel keeps 0.6: 200 gives 120, 100 gives 60, 50 gives
  // 30. rgb() compares at 8 bits, because QColor stores finer channels that could differ by a
  // rounding.
  EXPECT_EQ(mixTowardBlack(QColor(200, 100, 50), 0.4).rgb(), QColor(120, 60, 30).rgb());
}

}  // namespace
}  // namespace tolvan
