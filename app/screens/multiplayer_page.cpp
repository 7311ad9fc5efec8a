/*
 * Turns the person's actions into calls on one OnlineSession and redraws the page when the session
 * or the settings report a change. Creating, quick matching and joining all pass through _start,
 * which settles the stored name before the session gets the message. The session answers with
 * signals: some redraw the page at once or on the next turn of the event loop, others attach the
 * running game to the table view or detach it. The form has to be built before a name is put in
 * it, and _alive lets work still waiting find out that the page is gone.
 */
#include "screens/multiplayer_page.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>

#include "async/launch.h"
#include "core/game_settings.h"
#include "core/qt_executor.h"
#include "core/storage.h"
#include "core/texts.h"
#include "game/table_view.h"
#include "screens/table_chrome.h"
#include "game/tolvan.h"
#include "kit/dialogs.h"
#include "kit/notice.h"
#include "screens/fair_deal_panel.h"
#include "screens/main_menu.h"
#include "screens/multiplayer_terms.h"
#include "screens/multiplayer_widgets.h"

namespace tolvan {

namespace {
// Checks both languages whatever the current one is, so a default name stored under one is still
// recognised after a switch to the other.
bool isDefaultName(const QString& name) {
  return name == S::forLocale(QLocale(QLocale::English)).mpDefaultName() ||
         name == S::forLocale(QLocale(QLocale::Russian, QLocale::Russia)).mpDefaultName();
}
}  // namespace

// The narrator's callback reads _session, which is still null at this point, so it must not be
// called before the next lines have run. The session is given the narrator, which is declared
// before it and therefore destroyed after it.
MultiplayerPage::MultiplayerPage(QWidget* parent)
    : QWidget(parent), _narrator([this] { return game() ? game()->names() : QStringList(); }) {
  setObjectName("multiplayer");
  _session = std::make_unique<OnlineSession>(_narrator);
  connect(_session.get(), &OnlineSession::changed, this, [this] { rebuild(); });
  connect(_session.get(), &OnlineSession::changedLater, this, [this] { _queueRebuild(); });
  connect(_session.get(), &OnlineSession::notice, this, [this](const QString& text) { _notice(text); });
  connect(_session.get(), &OnlineSession::gameMade, this, [this] { _tellTable(); });
  connect(_session.get(), &OnlineSession::gameReady, this, [this] { _view->setGame(game()); });
  // The view lets go of its game on this signal, so it is not left pointing at one the session has
  // dropped.
  connect(_session.get(), &OnlineSession::gameGoing, this, [this] { _view->setGame(nullptr); });
  // The countdown of the seat to act goes down by the second.
  auto* tick = new QTimer(this);
  // Four looks a second keep a change of second from showing more than about a quarter of a second
  // late.
  tick->setInterval(250);
  connect(tick, &QTimer::timeout, this, [this] {
    if (game() && _session->acting() && !_session->closed() && _presence->isVisible()) _showPresence();
  });
  tick->start();

  // The general setting is only the starting point; a strength chosen on this page before replaces
  // it. A stored "2" gives 2, while "7" or "x" leaves the setting's value.
  _aiSkill = static_cast<int>(GameSettings::instance().aiDifficulty());
  if (const auto stored = Storage::getString(keys::kMpAiSkill)) {
    bool ok = false;
    const int skill = stored->trimmed().toInt(&ok);
    // Only a strength the server knows; anything else stored is ignored.
    if (ok && skill >= 0 && skill <= 3) _aiSkill = skill;
  }
  _buildForm();
  // A stored default name is no name of the person's: it follows the language like an untouched field.
  if (const auto name = Storage::getString(keys::kMpDisplayName);
      name && !name->trimmed().isEmpty() && !isDefaultName(name->trimmed())) {
    _nameField->setText(name->trimmed());
    _nameEdited = true;
  }
  // setText does not count as typing, so _nameEdited stays false and the name goes on following
  // the language.
  if (!_nameEdited) _nameField->setText(S::of().mpDefaultName());
  connect(&GameSettings::instance(), &GameSettings::changed, this, [this] {
    // The seats take their names in the new language before the table words its banner again.
    _session->renameSeats();
    _tellTable();
    _retranslateForm();
    if (!_nameEdited) _nameField->setText(S::of().mpDefaultName());
    _queueRebuild();
  });
  // Gives the new widgets their first visibility and places.
  rebuild();
}

// Clears the flag that waiting coroutines and the menu's action share, then shuts the session down
// while the narrator and the widgets still exist.
MultiplayerPage::~MultiplayerPage() {
  *_alive = false;
  _session->shutdown();
}

void MultiplayerPage::overridePace(std::optional<TablePace> pace) {
  _paceOverride = pace;
  _tellTable();
}

// The override goes on after tellTable, so it has the last word on the pace; without one, what
// tellTable set stands.
void MultiplayerPage::_tellTable() {
  if (!_view) return;
  tellTable(game(), *_view);
  if (game() && _paceOverride) game()->setPace(*_paceOverride);
}

// A set onClose replaces the navigator altogether. With neither, the page stays open.
void MultiplayerPage::_close() {
  if (onClose) onClose();
  else if (Navigator* nav = Navigator::of(this)) nav->pop(this);
}

QString MultiplayerPage::_playerName() const {
  const QString name = _nameField->text().trimmed();
  return name.isEmpty() ? S::of().mpDefaultName() : name;
}

void MultiplayerPage::_notice(const QString& text) { showNotice(this, text); }

// Merges all requests made in one turn of the event loop into a single rebuild. The flag is
// cleared before rebuild() runs, so a request made during it is queued and not lost.
void MultiplayerPage::_queueRebuild() {
  if (_rebuildQueued) return;
  _rebuildQueued = true;
  QTimer::singleShot(0, this, [this] {
    _rebuildQueued = false;
    rebuild();
  });
}

// ----- starting -----

// The name goes to the store first: a default one is not the person's.
void MultiplayerPage::_start(ClientMessage message) {
  const QString name = _nameField->text().trimmed();
  // With the key removed, the next start of the page falls back to the default name of its
  // language.
  if (!_nameEdited) Storage::remove(keys::kMpDisplayName);
  else if (!name.isEmpty()) Storage::putString(keys::kMpDisplayName, name);
  _session->start(std::move(message));
}

void MultiplayerPage::createRoom() {
  // A second press while connecting is dropped, here and in the two actions below.
  if (connecting()) return;
  _start(CreateRoom{_playerName().toStdString(), _aiSkill, GameSettings::instance().rules()});
}

void MultiplayerPage::quickMatch() {
  if (connecting()) return;
  _start(QuickMatch{_playerName().toStdString(), _aiSkill, GameSettings::instance().rules()});
}

void MultiplayerPage::join() {
  if (connecting()) return;
  // Codes are read out in groups: spaces inside are as good as none.
  const QString code = _codeField->text().remove(QRegularExpression("\\s")).toUpper();
  // Tested after the spaces are gone: "ab 12" is sent as AB12, and a field of spaces alone counts
  // as empty.
  if (code.isEmpty()) {
    _notice(S::of().mpEnterCode());
    return;
  }
  _start(JoinRoom{code.toStdString(), _playerName().toStdString()});
}

void MultiplayerPage::returnToTable(const StoredSeat& seat) { _session->returnTo(seat); }

void MultiplayerPage::cancelConnecting() { _session->cancelConnecting(); }

void MultiplayerPage::copyCode() {
  if (code().isEmpty()) return;
  QApplication::clipboard()->setText(code());
  _notice(S::of().mpCodeCopied());
}

void MultiplayerPage::deal() { _session->deal(); }

// ----- leaving -----

void MultiplayerPage::leaveRoom() { _session->leaveRoom(); }

// Static, with its own copy of the flag, because the page may be destroyed while the question is
// open. The flag is read after the wait and before page is touched.
Task<> MultiplayerPage::_confirmLeave(MultiplayerPage* page, std::shared_ptr<bool> alive) {
  const S s = S::of();
  Task<bool> asking = showAppConfirm(page, s.mpLeaveGameTitle(), s.mpLeaveGameBody(), s.mpLeaveRoom());
  const bool yes = co_await std::move(asking);
  if (yes && *alive) page->_close();
}

void MultiplayerPage::leaveGame() {
  // Asks only while the match has no result; a finished one closes at once. The question runs on
  // its own, so this returns before it is answered.
  if (!game() || !game()->result()) {
    launch(uiExecutor(), _confirmLeave(this, _alive));
    return;
  }
  _close();
}

void MultiplayerPage::playAgain() {
  if (!_session->playAgain()) leaveGame();
}

// Needs both parts: with only one known the result is empty, and the lobby leaves its line out.
QString MultiplayerPage::terms() const {
  if (!_session->tableSkill() || !_session->tableRules()) return {};
  return termsLine(*_session->tableSkill(), *_session->tableRules(), S::of());
}

void MultiplayerPage::openGameMenu() {
  Navigator* nav = Navigator::of(this);
  if (!nav) return;
  auto* menu = new MainMenuPage(RunningGame::online);
  // The action may be called after the page is gone, so it holds the flag too; in that case it
  // shows an empty summary.
  menu->setFairDealAction([this, alive = _alive](QWidget* context) -> Task<void> {
    // Read when asked: the verdict arrives with the reveal at the match's end.
    FairDealSummary summary;
    if (*alive) summary = {fairDeal().commitment(), fairDeal().verdict()};
    return showFairDeal(context, summary);
  });
  menu->setNote(terms());
  Task<QVariant> pushed = nav->push(menu, Transition::slideFromLeft);
  // Runs the pushed menu's task without waiting for its outcome.
  launch(uiExecutor(), std::move(pushed));
}

// A running game is checked first, so back opens the menu there and does not leave the room.
// False, on the form and while connecting, leaves the step to the caller.
bool MultiplayerPage::handleBack() {
  if (game()) {
    openGameMenu();
    return true;
  }
  if (inRoom()) {
    leaveRoom();
    return true;
  }
  return false;
}

}  // namespace tolvan
