/*
 * Turns a small state value into the menu's list of entries and runs each chosen entry as a
 * coroutine, which opens a screen or, over a running match, may close the menu with an outcome.
 * The stored match and seat are cached in members and read again after a pushed screen closes, so
 * the list keeps up with the stores. Changes to what is offered end in _rebuild, which discards
 * the old scaffold and makes a new one. Coroutines that use the page after a wait copy the shared
 * _alive flag first and test it afterwards, since the page may be gone by then.
 */
#include "screens/main_menu.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "async/launch.h"
#include "build_config.h"
#include "core/game_settings.h"
#include "core/multiplayer_session.h"
#include "core/qt_executor.h"
#include "core/table_strings.h"
#include "core/texts.h"
#include "kit/about.h"
#include "kit/buttons.h"
#include "kit/dialogs.h"
#include "kit/focus_ring.h"
#include "kit/game_skin.h"
#include "kit/scaffolds.h"
#include "net/seat_store.h"
#include "screens/app_quit.h"
#include "screens/deal_number_dialog.h"
#include "screens/options.h"
#include "screens/record_view.h"
#include "screens/statistics_page.h"

namespace tolvan {

// Depends on its arguments alone, and the order of the pushes is the order on screen. With no game
// running, a save, no stored seat and both screens present, it gives resumeGame, newGame,
// newGameByNumber, openRecord, playOnline, settings. In an online match with fairDeal set it gives
// resumeGame, fairDeal, leaveGame, settings.
std::vector<MenuEntry> menuEntries(const MenuState& state, bool hasGame, bool hasOnline) {
  std::vector<MenuEntry> entries;
  const bool online = state.runningGame == RunningGame::online;
  if (state.runningGame == RunningGame::none && state.storedSeat && hasOnline) entries.push_back(MenuEntry::returnToTable);
  // The root menu resumes by opening the game screen; the in-game menu just closes.
  if (state.canResume() && (state.runningGame != RunningGame::none || hasGame)) entries.push_back(MenuEntry::resumeGame);
  if (online && state.fairDeal) entries.push_back(MenuEntry::fairDeal);
  if (online) entries.push_back(MenuEntry::leaveGame);
  // A running single-player match gets this entry even without the game route, because there it
  // only closes the menu with an outcome. From the root menu it has to open the game screen, so
  // the route must exist.
  if (!online && (state.runningGame == RunningGame::singlePlayer || hasGame)) entries.push_back(MenuEntry::newGame);
  if (state.runningGame == RunningGame::singlePlayer && state.record) entries.push_back(MenuEntry::saveRecord);
  if (state.runningGame == RunningGame::none && hasGame) entries.push_back(MenuEntry::newGameByNumber);
  if (state.runningGame == RunningGame::none && hasGame) entries.push_back(MenuEntry::openRecord);
  // Also offered during a single-player match, where _playOnline replaces the screens above the
  // root instead of pushing one more.
  if (!online && hasOnline) entries.push_back(MenuEntry::playOnline);
  entries.push_back(MenuEntry::settings);
  return entries;
}

namespace {

// The app icon in a green circle with its ring, 1.8 × s across.
class MenuEmblem : public QWidget {
 public:
  explicit MenuEmblem(int s, QWidget* parent = nullptr) : QWidget(parent) {
    // The size follows the title's font: 30 gives a circle 54 pixels across, 24 gives 43 after the
    // fraction is cut off.
    const int d = int(1.8 * s);
    setFixedSize(d, d);
    _icon = QPixmap(":/assets/icon/tolvan_icon_foreground.png");
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The ring's pen is 2 wide and centred on the outline, so one pixel of inset keeps its outer
    // half inside the widget.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath circle;
    circle.addEllipse(r);
    p.setClipPath(circle);
    p.fillRect(r, QColor(0x5A8370));
    if (!_icon.isNull()) p.drawPixmap(r, _icon, _icon.rect());
    // The clip is lifted before the ring is drawn, or the outer half of its stroke would be cut
    // away.
    p.setClipping(false);
    p.setPen(QPen(QColor(0xE0A868), 2));
    p.drawEllipse(r);
  }

 private:
  QPixmap _icon;
};

// The app's name on one line, scaled down to fit the width it gets.
class FittedTitle : public QLabel {
 public:
  FittedTitle(const QString& text, int size) : QLabel(text), _size(size) {
    setFont(_font(size));
    setStyleSheet(QString("color: %1;").arg(GameSkin::tolvan().textColor.name()));
    // The low minimum lets a layout squeeze the label below its text width; resizeEvent then picks
    // a smaller font.
    setMinimumWidth(40);
  }

 // Measured with the full size, not the font in use. If the hint followed the shrunken font, a
 // title once made small would ask for little room and might not grow back.
 QSize sizeHint() const override {
    return {QFontMetrics(_font(_size)).horizontalAdvance(text()) + 4, QFontMetrics(_font(_size)).height()};
  }
  QSize minimumSizeHint() const override { return {40, QFontMetrics(_font(_size)).height()}; }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    // Each resize starts again from the full size, so the title grows as well as shrinks. The
    // search stops at 10, and text still too wide at that size is left as it is.
    int size = _size;
    while (size > 10 && QFontMetrics(_font(size)).horizontalAdvance(text()) > width()) --size;
    setFont(_font(size));
    QLabel::resizeEvent(e);
  }

 private:
  static QFont _font(int size) { return GameSkin::tolvan().title(size, QFont::Black, 2); }
  int _size;
};

}  // namespace

MainMenuPage::MainMenuPage(RunningGame running, QWidget* parent) : QWidget(parent), _running(running) {
  setObjectName("MainMenuPage");
  _quit = [](QWidget* w) { quitApp(w); };
  addScreenKey(this, QKeySequence(Qt::Key_F1), [this] { _openRules(); });
  addScreenKey(this, QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { launch(uiExecutor(), _quitFlow()); });
  // The key asks for the current entries at the moment it is pressed, so it works only where the
  // menu offers a new game; in an online match it does nothing.
  addScreenKey(this, QKeySequence(Qt::CTRL | Qt::Key_N), [this] {
    const auto entries = menuEntries(state(), _hasRoute("/game"), _hasRoute("/multiplayer"));
    if (std::find(entries.begin(), entries.end(), MenuEntry::newGame) != entries.end()) {
      launch(uiExecutor(), _newGame());
    }
  });
  connect(&GameSettings::instance(), &GameSettings::changed, this, &MainMenuPage::_rebuild);
  // Only the root menu looks at the stores. Over a running match _saved stays empty, and canResume
  // is true because of the running game.
  if (_running == RunningGame::none) {
    connect(&MultiplayerSession::instance(), &MultiplayerSession::activeChanged, this,
            &MainMenuPage::checkStoredGame);
    _saved = SavedGame::load();
    _storedSeat = SeatStore::present();
  }
  _rebuild();
}

// Waiting coroutines hold their own copies of the pointer, so the flag can still be read after the
// page is destroyed.
MainMenuPage::~MainMenuPage() { *_alive = false; }

// state() tests the action for null, so setting one adds the entry and setting an empty one takes
// it away.
void MainMenuPage::setSaveRecordAction(std::function<Task<void>(QWidget*)> action) {
  _saveRecord = std::move(action);
  _rebuild();
}

void MainMenuPage::setFairDealAction(std::function<Task<void>(QWidget*)> action) {
  _fairDeal = std::move(action);
  _rebuild();
}

void MainMenuPage::setNote(const QString& note) {
  if (note == _note) return;
  _note = note;
  _rebuild();
}

void MainMenuPage::checkStoredGame() {
  if (_running != RunningGame::none) return;
  auto loaded = SavedGame::load();
  // A seat being played now is not one to return to.
  const bool seat = !MultiplayerSession::instance().active() && SeatStore::present();
  // Without a difference the scaffold stays, which spares a rebuild each time a screen over the
  // menu closes.
  if (loaded == _saved && seat == _storedSeat) return;
  _saved = std::move(loaded);
  _storedSeat = seat;
  _rebuild();
}

QWidget* MainMenuPage::_title(int size) {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(int(0.5 * size));
  row->addStretch();
  row->addWidget(new MenuEmblem(size));
  auto* name = new FittedTitle(S::of().aboutAppName(), size);
  name->setObjectName("MenuTitle");
  row->addWidget(name);
  row->addStretch();
  return box;
}

void MainMenuPage::_rebuild() {
  // A menu that another screen covers is built again when it shows: one laid
  // out while hidden (a language chosen in the settings over it) came up
  // blank but for its footer.
  if (_scaffold && !isVisible()) {
    // The first build gets past this test because there is no scaffold yet. Later ones that come
    // while the page is hidden collapse into one flag, and showEvent builds once for all of them.
    _rebuildWhenShown = true;
    return;
  }
  _rebuildWhenShown = false;
  const TableStrings& t = TableStrings::of();
  QList<MenuAction> actions;
  for (MenuEntry e : menuEntries(state(), _hasRoute("/game"), _hasRoute("/multiplayer"))) {
    switch (e) {
      case MenuEntry::returnToTable:
        actions.append({S::of().mpReturnToTable(), [this] { return _returnToTable(); }});
        break;
      case MenuEntry::resumeGame: actions.append({tr8(t.resumeGame), [this] { return _resume(); }}); break;
      case MenuEntry::fairDeal:
        // The action can be called without a test because the entry is listed only when state()
        // finds one; the same holds for saveRecord below.
        actions.append({S::of().mpFairDeal(), [this] { return _fairDeal(this); }});
        break;
      case MenuEntry::leaveGame: actions.append({tr8(t.leaveGame), [this] { return _leave(); }}); break;
      case MenuEntry::newGame: actions.append({tr8(t.newGame), [this] { return _newGame(); }}); break;
      case MenuEntry::saveRecord: actions.append({S::of().recordSave(), [this] { return _saveRecord(this); }}); break;
      case MenuEntry::newGameByNumber:
        actions.append({S::of().newGameByNumber(), [this] { return _newGameByNumber(); }});
        break;
      case MenuEntry::openRecord: actions.append({S::of().recordOpen(), [this] { return _openRecord(); }}); break;
      case MenuEntry::playOnline: actions.append({tr8(t.playOnline), [this] { return _playOnline(); }}); break;
      case MenuEntry::settings: actions.append({tr8(t.settings), [this] { return _settings(); }}); break;
    }
  }
  QPointer<MainMenuPage> self(this);
  auto* rules = new CircleButton(Icon::question, QColor(0x4A4A4A), withKey(tr8(t.rules), Qt::Key_F1), [self] {
    if (self) self->_openRules();
  });
  rules->setObjectName("RulesButton");
  auto* quit = new CircleButton(Icon::close, QColor(0xE53935), withKey(tr8(t.quit), QKeySequence(Qt::CTRL | Qt::Key_Q)), [self] {
    if (self) launch(uiExecutor(), self->_quitFlow());
  });
  quit->setObjectName("QuitButton");
  QList<QWidget*> icons{rules};
  // The person's statistics, from the root menu only: the in-game menu keeps its match in view.
  if (_running == RunningGame::none) {
    auto* stats = new CircleButton(Icon::star, QColor(0x4A4A4A), S::of().statsTitle(), [self] {
      if (self && Navigator::of(self)) launch(uiExecutor(), Navigator::of(self)->push(new StatisticsPage));
    });
    stats->setObjectName("StatsButton");
    icons.append(stats);
  }
  icons.append(quit);
  // Only the language part of the locale name picks the address: "de_AT" becomes "de".
  const QString website = websiteFor(S::of().localeName().section('_', 0, 0));
  const QString imprint = QString::fromUtf8(build::kImprintUrl);
  QWidget* footer = makeMenuFooterLinks(new FooterLink(S::of().menuImprint(), [imprint] { openLink(imprint); }),
                                        new FooterLink(S::of().menuWebsite(), [website] { openLink(website); }));
  // The note and the links are stacked in one box that takes the footer's place, so the scaffold
  // gets a single footer widget either way.
  if (!_note.isEmpty()) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* note = new QLabel(_note, box);
    note->setObjectName("MenuNote");
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    note->setFont(GameSkin::of(this).body(14));
    note->setStyleSheet(QString("color: %1; background: transparent;").arg(GameSkin::of(this).mutedColor.name()));
    column->addWidget(note);
    column->addWidget(footer);
    footer = box;
  }
  // The keyboard stays on the menu when it is built anew (a language change).
  const bool hadKeys = _scaffold && _scaffold->isAncestorOf(QApplication::focusWidget());
  // A rebuild can start from an entry of this very scaffold, as in _newGame, so it is deleted
  // later and not at once. Hiding it keeps it from showing beside the new one until then.
  if (_scaffold) {
    _scaffold->hide();
    _scaffold->deleteLater();
  }
  _scaffold = new MenuScaffold(_title(30), _title(24), actions, icons, footer, this);
  // No layout manages the scaffold: its size is set here and again in resizeEvent. A child added
  // to a visible parent also stays hidden until it is shown.
  _scaffold->setGeometry(rect());
  _scaffold->show();
  if (hadKeys) _focusFirstEntry();
}

bool MainMenuPage::_hasRoute(const QString& route) const {
  const Navigator* nav = Navigator::of(this);
  // A page outside a navigator has no routes, so the entries that need one are left out.
  return nav && nav->hasRoute(route);
}

void MainMenuPage::_openRules() {
  if (Navigator* nav = Navigator::of(this); nav && nav->hasRoute("/rules")) {
    launch(uiExecutor(), nav->pushNamed("/rules"));
  }
}

// The first entry holds the keyboard, so Enter starts it; its ring shows from
// the first key on.
void MainMenuPage::_focusFirstEntry() {
  if (_scaffold && !_scaffold->buttons().isEmpty()) giveQuietFocus(_scaffold->buttons().first());
}

void MainMenuPage::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // Tab and Shift+Tab are left to walk on by themselves; Shift+Tab landing on the page would
  // otherwise be thrown forward to the first entry again.
  if (event->reason() != Qt::TabFocusReason && event->reason() != Qt::BacktabFocusReason) _focusFirstEntry();
}

// The entries depend on the routes of the navigator the page is placed in.
bool MainMenuPage::event(QEvent* e) {
  // The constructor may have built the list before the page had a navigator. If the page is hidden
  // when it moves, the rebuild waits for showEvent.
  if (e->type() == QEvent::ParentChange && _scaffold) _rebuild();
  return QWidget::event(e);
}

void MainMenuPage::showEvent(QShowEvent*) {
  // Qt marks a widget visible before it sends this event, so _rebuild does not put itself off a
  // second time.
  if (_rebuildWhenShown) _rebuild();
}

void MainMenuPage::resizeEvent(QResizeEvent*) {
  if (_scaffold) _scaffold->setGeometry(rect());
}

// The route and argument are taken by value so that they live in the coroutine's frame across the
// wait. The stores are read again once the pushed screen is done, as a match may have been saved
// or finished there.
Task<void> MainMenuPage::_openAndRecheck(QString route, std::any argument) {
  auto alive = _alive;
  Navigator* nav = Navigator::of(this);
  if (!nav) co_return;
  Task<QVariant> pushed = nav->pushNamed(route, std::move(argument));
  co_await std::move(pushed);
  if (*alive) checkStoredGame();
}

Task<void> MainMenuPage::_resume() {
  if (_running != RunningGame::none) {
    Navigator::of(this)->pop(this, QVariant::fromValue(int(MenuOutcome::resume)));
    co_return;
  }
  // Read anew instead of using _saved, so the match opened is the one stored now; if there is
  // none, nothing opens.
  auto stored = SavedGame::load();
  if (!stored) co_return;
  Task<void> open = _openAndRecheck("/game", *stored);
  co_await std::move(open);
}

Task<void> MainMenuPage::_newGame() {
  auto alive = _alive;
  // The question comes only when a match would be lost, running or stored. With neither, the game
  // screen opens at once.
  if (_running != RunningGame::none || _saved) {
    Task<bool> ask = confirmNewGame(this);
    const bool yes = co_await std::move(ask);
    if (!yes || !*alive) co_return;
  }
  if (_running != RunningGame::none) {
    Navigator::of(this)->pop(this, QVariant::fromValue(int(MenuOutcome::newGame)));
    co_return;
  }
  // Reached only after a yes, so declining keeps the stored match. The cached copy goes first,
  // which takes the resume entry off the menu, then the stored one.
  if (_saved) {
    _saved.reset();
    _rebuild();
    SavedGame::remove();
    if (!*alive) co_return;
  }
  Task<void> open = _openAndRecheck("/game");
  co_await std::move(open);
}

Task<void> MainMenuPage::_openRecord() {
  const S s = S::of();
  const QString path = chooseRecordFile ? chooseRecordFile()
                                        : QFileDialog::getOpenFileName(this, s.recordOpenTitle(), {},
                                                                       s.recordFileType() + " (*.tolvan)");
  // A cancelled dialog gives an empty path.
  if (path.isEmpty()) co_return;
  Task<void> opened = openRecordFile(this, path);
  co_await std::move(opened);
}

// A match dealt from the number typed: a fresh match in the form a stored one
// takes, so the game screen starts it as it would resume it.
Task<void> MainMenuPage::_newGameByNumber() {
  auto alive = _alive;
  if (_saved) {
    Task<bool> ask = confirmNewGame(this);
    const bool yes = co_await std::move(ask);
    if (!yes || !*alive) co_return;
  }
  Task<std::optional<std::uint32_t>> asking = askDealNumber(this);
  const std::optional<std::uint32_t> number = co_await std::move(asking);
  if (!number || !*alive) co_return;
  // The stored match is removed only after both the confirmation and a number, so backing out of
  // either dialog leaves it to be resumed.
  if (_saved) {
    _saved.reset();
    _rebuild();
    SavedGame::remove();
  }
  const GameSettings& settings = GameSettings::instance();
  // The number typed stands where a stored match keeps its seed, the round is 0 and no decisions
  // are recorded. Rules and strength come from the settings as they are now, so the number alone
  // does not fix them.
  const SavedGame fresh{MatchSave{MatchSnapshot{*number, 0, {0, 0, 0}, settings.rules()}, {}}, settings.aiDifficulty()};
  Task<void> open = _openAndRecheck("/game", fresh);
  co_await std::move(open);
}

Task<void> MainMenuPage::_playOnline() {
  if (_running == RunningGame::none) {
    Task<void> open = _openAndRecheck("/multiplayer");
    co_await std::move(open);
  } else {
    Task<QVariant> replaced = Navigator::of(this)->replaceAboveRoot("/multiplayer");
    co_await std::move(replaced);
  }
}

Task<void> MainMenuPage::_returnToTable() {
  const auto seat = SeatStore::load();
  if (!seat) {
    // The seat went away after the menu was built; looking again removes the entry.
    checkStoredGame();
    co_return;
  }
  Task<void> open = _openAndRecheck("/multiplayer", *seat);
  co_await std::move(open);
}

Task<void> MainMenuPage::_settings() {
  auto alive = _alive;
  Navigator* nav = Navigator::of(this);
  Task<QVariant> pushed = nav->push(new OptionsPage(_running));
  co_await std::move(pushed);
  // Changed settings already rebuild the menu through their signal; this catches a change in the
  // stores. Over a running match it returns at once.
  if (*alive) checkStoredGame();
}

Task<void> MainMenuPage::_leave() {
  auto alive = _alive;
  const TableStrings& t = TableStrings::of();
  Task<bool> ask = showAppConfirm(this, tr8(t.leaveTitle), tr8(t.leaveBody), tr8(t.leaveConfirm));
  const bool yes = co_await std::move(ask);
  // This menu lies above the root too and is closed with the rest, so nothing may use the page
  // after this call.
  if (yes && *alive) Navigator::of(this)->popUntilRoot();
}

Task<void> MainMenuPage::_quitFlow() {
  auto alive = _alive;
  // The match is mentioned only while there is one (running or kept to resume).
  Task<bool> ask = confirmQuit(this, state().canResume());
  const bool yes = co_await std::move(ask);
  if (!yes || !*alive) co_return;
  _quit(this);
}

bool MainMenuPage::handleBack() {
  if (_running != RunningGame::none) return false;  // the in-game menu closes without an outcome
  // The question runs on its own, and the back action is reported as handled before it is
  // answered.
  launch(uiExecutor(), _quitFlow());
  return true;  // the root menu never closes
}

}  // namespace tolvan
