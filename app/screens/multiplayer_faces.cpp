// The online screen's three faces: the form, the lobby and the game view, each
// drawn from the page's OnlineSession.
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/game_settings.h"
#include "core/qt_executor.h"
#include "core/storage.h"
#include "core/table_strings.h"
#include "core/texts.h"
#include "game/table_view.h"
#include "game/tolvan.h"
#include "kit/buttons.h"
#include "kit/choice_chips.h"
#include "kit/dialogs.h"
#include "kit/felt_background.h"
#include "kit/game_skin.h"
#include "kit/panels.h"
#include "kit/skin_style.h"
#include "screens/game_buttons.h"
#include "screens/multiplayer_page.h"
#include "screens/multiplayer_terms.h"
#include "screens/multiplayer_widgets.h"
#include "screens/prompt_overlay.h"
#include "screens/scorepad.h"
#include "screens/table_chrome.h"

namespace tolvan {

namespace {
// Used twice: as the panel's greatest width and in _layoutPanel, which works out from it how much
// room is left beside the panel.
constexpr int kPanelWidth = 440;
constexpr int kNameLimit = 24;  // the server's limit on a name

// Paints into a pixmap because QLineEdit actions take a QIcon. The transparent fill comes first
// since a new QPixmap holds undefined pixels, and the icon is inset by 2 on each side of the 40 by
// 40 square.
QIcon iconOf(Icon icon, const QColor& color) {
  QPixmap pixmap(40, 40);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  paintIcon(p, icon, QRectF(2, 2, 36, 36), color);
  return QIcon(pixmap);
}

// Labels wrap by default, so a caller that needs a single line has to switch that off again, as
// the name counter does.
QLabel* textLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(font);
  label->setWordWrap(true);
  // QColor::name() gives #rrggbb, so any transparency in the colour is dropped here.
  label->setStyleSheet(QString("color: %1; background: transparent;").arg(color.name()));
  return label;
}

// Makes the replacement for a field and carries its text over. The old field must still be alive
// at this point, which is why _buildForm deletes the old content last. With no old field, on the
// first build, the new one starts empty.
QLineEdit* field(QLineEdit* old, Icon icon, const QString& placeholder, const GameSkin& skin, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  if (old) edit->setText(old->text());
  edit->setPlaceholderText(placeholder);
  edit->setFont(skin.body(16));
  edit->setMinimumHeight(40);
  edit->addAction(iconOf(icon, skin.mutedColor), QLineEdit::LeadingPosition);
  return edit;
}
}  // namespace

// ----- the form -----

// Everything with words is made again, so a change of language shows at once;
// the fields keep what was typed in them.
void MultiplayerPage::_buildForm() {
  // The felt doubles as the mark that the lasting parts exist, so later calls replace only the
  // worded ones.
  if (!_felt) _buildSurfaces();
  _buildCorners();
  auto* content = new QWidget;
  QVBoxLayout* column = _buildPanel(content);
  // The column was made on the panel's inner widget, so its parent widget is the right parent for
  // both the form and the lobby.
  QWidget* inner = column->parentWidget();

  _form = new QWidget(inner);
  auto* form = new QVBoxLayout(_form);
  form->setContentsMargins(0, 0, 0, 0);
  form->setSpacing(8);
  _addFormHeading(form);
  _addNameField(form);
  _addSkillChips(form);
  _addConnectingRow(form);
  _addStartButtons(form);
  column->addWidget(_form);

  // Left empty here: rebuild() fills the lobby through _lobbyLayout whenever the session is in a
  // room.
  _lobby = new QWidget(inner);
  _lobbyLayout = new QVBoxLayout(_lobby);
  _lobbyLayout->setContentsMargins(0, 0, 0, 0);
  _lobbyLayout->setSpacing(8);
  column->addWidget(_lobby);

  // takeWidget gives ownership back, so the old content must be deleted by hand. By now every form
  // member points at a new widget and the typed text has been copied. On the first build there is
  // nothing to take, and deleting null does nothing.
  QWidget* old = _scroll->takeWidget();
  _scroll->setWidget(content);
  delete old;  // the old fields go with it
}

// The parts made once: the felt, the scrolling page, the table and its layers.
void MultiplayerPage::_buildSurfaces() {
  // Siblings stack in the order they are made, so the felt lies at the bottom and the overlay and
  // banners above the table. Keep that order when adding a layer.
  _felt = new FeltBackground(this);
  _scroll = new QScrollArea(this);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setWidgetResizable(true);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
  _view = new TableView(this);
  tellTable(nullptr, *_view);
  _scorepad = new TolvanScorepad(this);
  _overlay = new PromptOverlay(this);
  _banner = new ReconnectingBanner(this);
  _silence = new ReconnectingBanner(this);
  _silence->setObjectName("silenceBanner");
  _presence = new ReconnectingBanner(this);
  _presence->setObjectName("presenceLine");
  // A line without a spinner: this also moves its text from 42 to 18 pixels from the left edge.
  _presence->setSpinning(false);
}

// The corner buttons of the form and of the game view, and the banners' words.
void MultiplayerPage::_buildCorners() {
  // The buttons get their words in the constructor, so a new language needs new buttons. Children
  // added to a page already on screen stay hidden until shown, so a rebuild() has to follow to
  // give them their visibility and place.
  const S s = S::of();
  delete _back;
  // On the form this closes the page, but in the lobby it only leaves the room. The session is
  // asked at the moment of the click, so one button serves both faces.
  _back = new CircleButton(Icon::back, QColor(0x4A4A4A), s.commonBack(), [this] {
    if (_session->inRoom()) leaveRoom();
    else _close();
  }, this);
  delete _menuButton;
  _menuButton = new CornerButton(CornerIcon::menu, s.mpLeaveRoom(), [this] { openGameMenu(); }, this);
  _menuButton->setObjectName("menuButton");
  _banner->setText(s.mpReconnecting());
  _silence->setText(s.mpServerSilent());
}

// The centred panel on the page; returns the column the form and the lobby go in.
QVBoxLayout* MultiplayerPage::_buildPanel(QWidget* content) {
  auto* page = new QVBoxLayout(content);
  _pageLayout = page;
  // Only a starting value: _layoutPanel sets the margins again once the page's width is known.
  page->setContentsMargins(16, 76, 16, 24);
  auto* centre = new QHBoxLayout;
  page->addLayout(centre);
  // Takes up the spare height below, so a short form stays at the top of the page.
  page->addStretch(1);
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(22, 20, 22, 22);
  column->setSpacing(0);
  _panel = new AppPanel(inner);
  _panel->setMaximumWidth(kPanelWidth);
  centre->addStretch(1);
  // Against stretches of 1 on either side, 100 gives the panel nearly the whole width of a narrow
  // page. Once it reaches its maximum, the two side stretches share the rest equally and keep it
  // centred.
  centre->addWidget(_panel, 100);
  centre->addStretch(1);
  return column;
}

// Like the other _add methods it parents its widgets to _form, so _buildForm has to make _form
// before calling it.
void MultiplayerPage::_addFormHeading(QVBoxLayout* form) {
  const GameSkin& skin = GameSkin::of(this);
  _formTitle = textLabel(tr8(TableStrings::of().onlineTitle), skin.title(24, QFont::Black), skin.textColor, _form);
  form->addWidget(_formTitle);
  _formModes = textLabel(S::of().mpModes(), skin.body(14), skin.mutedColor, _form);
  form->addWidget(_formModes);
  form->addSpacing(10);
}

// Builds the name row, its counter and the field. _nameEdited tells a typed name from the default
// one: textEdited fires only for typing, so putting the default name in with setText leaves the
// flag as it was.
void MultiplayerPage::_addNameField(QVBoxLayout* form) {
  const GameSkin& skin = GameSkin::of(this);
  const S s = S::of();
  auto* nameRow = new QHBoxLayout;
  _nameLabel = textLabel(s.mpDisplayName(), skin.body(13, QFont::DemiBold), skin.mutedColor, _form);
  nameRow->addWidget(_nameLabel, 1);
  // How much of the server's limit the name uses.
  _nameCount = textLabel(QString(), skin.body(13), skin.mutedColor, _form);
  _nameCount->setObjectName("nameCount");
  // Kept on one line so that the row gives it its natural width and the label beside it takes the
  // rest.
  _nameCount->setWordWrap(false);
  nameRow->addWidget(_nameCount);
  form->addLayout(nameRow);
  _nameField = field(_nameField, Icon::person, s.mpDisplayName(), skin, _form);
  _nameField->setObjectName("nameField");
  _nameField->setMaxLength(kNameLimit);
  // An emptied field goes back to following the language.
  connect(_nameField, &QLineEdit::textEdited, this,
          [this](const QString& text) { _nameEdited = !text.trimmed().isEmpty(); });
  auto count = [this] {
    // Counts UTF-16 units, as the field's own limit does: "Anna" shows 4/24, while an emoji
    // outside the basic plane takes two.
    _nameCount->setText(QString("%1/%2").arg(_nameField->text().size()).arg(kNameLimit));
  };
  // textChanged also fires for setText, so the counter follows the default name as well as typing.
  connect(_nameField, &QLineEdit::textChanged, this, count);
  // The text carried over was set before the connection above, so the first count has to be made
  // by hand.
  count();
  form->addWidget(_nameField);
  form->addSpacing(10);
}

// The position of a chip is the strength itself, 0 to 3, in the order strengthName uses.
// Reordering the chips would change both what is stored and what is sent to the server.
void MultiplayerPage::_addSkillChips(QVBoxLayout* form) {
  const GameSkin& skin = GameSkin::of(this);
  const S s = S::of();
  _skillLabel = textLabel(s.mpAiLevel(), skin.body(13, QFont::DemiBold), skin.mutedColor, _form);
  form->addWidget(_skillLabel);
  _chips = new ChoiceChips({s.settingsDifficultyEasy(), s.settingsDifficultyNormal(), s.settingsDifficultyHard(),
                            s.settingsDifficultyMaster()},
                           _aiSkill, [this](int index) {
                             _aiSkill = index;
                             Storage::putString(keys::kMpAiSkill, QString::number(index));
                             // The quick match line is made later, by _addStartButtons, so this
                             // callback counts on running only once the whole form stands.
                             _quickTerms->setText(_quickMatchTerms());
                           }, _form);
  form->addWidget(_chips);
  form->addSpacing(16);
}

// Stands in for the start buttons while a connection is being made; rebuild() shows one of the two
// and hides the other.
void MultiplayerPage::_addConnectingRow(QVBoxLayout* form) {
  const GameSkin& skin = GameSkin::of(this);
  const S s = S::of();
  _connectingRow = new QWidget(_form);
  auto* waiting = new QHBoxLayout(_connectingRow);
  waiting->setContentsMargins(0, 4, 0, 4);
  waiting->setSpacing(10);
  auto* spinner = new Spinner(skin.accent, _connectingRow);
  spinner->setFixedSize(22, 22);
  waiting->addWidget(spinner);
  _connectingText = textLabel(s.mpConnecting(), skin.body(15, QFont::DemiBold), skin.textColor, _connectingRow);
  waiting->addWidget(_connectingText, 1);
  auto* cancel = new TextButton(s.mpCancel(), skin.accent, [this] { cancelConnecting(); }, _connectingRow);
  waiting->addWidget(cancel);
  form->addWidget(_connectingRow);
}

// Open a table, take a quick match, or join one by its code.
void MultiplayerPage::_addStartButtons(QVBoxLayout* form) {
  const GameSkin& skin = GameSkin::of(this);
  const TableStrings& t = TableStrings::of();
  _buttons = new QWidget(_form);
  auto* buttons = new QVBoxLayout(_buttons);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(10);
  // The buttons call the page's public actions, and those ignore a press while a connection is
  // already under way.
  buttons->addWidget(new DialogButton(tr8(t.createRoom), [this] { createRoom(); }, _buttons));
  buttons->addWidget(new SecondaryButton(Icon::bolt, tr8(t.quickMatch), [this] { quickMatch(); }, _buttons));
  // Quick match seats people on equal terms: say which.
  _quickTerms = textLabel(_quickMatchTerms(), skin.body(13), skin.mutedColor, _buttons);
  _quickTerms->setObjectName("quickTerms");
  buttons->addWidget(_quickTerms);
  buttons->addSpacing(4);
  buttons->addWidget(new PanelDivider(_buttons));
  buttons->addSpacing(4);
  auto* joinRow = new QHBoxLayout;
  joinRow->setSpacing(10);
  _codeField = field(_codeField, Icon::key, tr8(t.roomCode), skin, _buttons);
  _codeField->setObjectName("codeField");
  // The limit includes spaces typed between groups, which join() strips afterwards.
  _codeField->setMaxLength(12);
  connect(_codeField, &QLineEdit::returnPressed, this, [this] { join(); });
  joinRow->addWidget(_codeField, 1);
  auto* joinButton = new SecondaryButton(Icon::signIn, tr8(t.join), [this] { join(); }, _buttons);
  // Holds the button to the width of its own words, so the code field, with stretch 1, gets all
  // the remaining room in the row.
  joinButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  joinButton->setFixedWidth(joinButton->sizeHint().width());
  joinRow->addWidget(joinButton);
  buttons->addLayout(joinRow);
  form->addWidget(_buttons);
}

// Builds the form afresh instead of changing label after label. The caller still has to arrange a
// rebuild(), which sets what is visible and words the lobby.
void MultiplayerPage::_retranslateForm() { _buildForm(); }

// Reads the same strength and rules that quickMatch() sends, so the line matches the request. A
// new chip rewrites it directly, a change of settings by way of the whole form.
QString MultiplayerPage::_quickMatchTerms() const {
  const S s = S::of();
  return s.mpQuickTerms(strengthName(_aiSkill, s), rulesSummary(GameSettings::instance().rules(), s));
}

// ----- the lobby -----

void MultiplayerPage::_rebuildLobby() {
  // takeAt(0) returns null once the layout is empty, which ends the loop. Spacers have no widget,
  // and deleting an item does not delete its widget, so the two are handled apart. deleteLater
  // keeps a button alive when the rebuild is set off from within its own click.
  while (QLayoutItem* item = _lobbyLayout->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  const GameSkin& skin = GameSkin::of(this);
  const S s = S::of();
  auto* share = textLabel(s.mpShareCode(), skin.body(15), skin.mutedColor, _lobby);
  share->setAlignment(Qt::AlignCenter);
  _lobbyLayout->addWidget(share);
  const OnlineSession& session = *_session;
  auto* code = new RoomCode(session.code(), [this] { copyCode(); }, _lobby);
  code->setObjectName("roomCode");
  _lobbyLayout->addWidget(code);
  // terms() is empty until both the strength and the rules of the table are known; the line is
  // then left out, not shown blank.
  if (const QString line = terms(); !line.isEmpty()) {
    auto* termsLabel = textLabel(line, skin.body(14), skin.mutedColor, _lobby);
    termsLabel->setObjectName("tableTerms");
    termsLabel->setAlignment(Qt::AlignCenter);
    _lobbyLayout->addWidget(termsLabel);
  }
  _lobbyLayout->addSpacing(6);
  for (const SeatDto& seat : session.seats()) {
    SeatRowData row;
    row.serverSeat = seat.seat;
    row.computer = seat.isAi;
    // Host, own seat and row are all compared in the server's numbering; no turning to the local
    // view happens in the lobby.
    row.host = seat.seat == session.hostSeat();
    row.you = seat.seat == session.mySeat();
    // Seats count from 0 but are shown from 1, so the computer in seat 2 is named with 3, the same
    // number SeatRow paints in its badge.
    row.name = seat.isAi ? s.mpComputerName(seat.seat + 1) : QString::fromStdString(seat.name);
    // Isolated, a right-to-left name keeps the suffix after it, where the line's own direction puts it.
    if (row.you) row.name = QChar(0x2068) + row.name + QChar(0x2069) + s.mpYouSuffix();
    _lobbyLayout->addWidget(new SeatRow(row, _lobby));
  }
  _lobbyLayout->addSpacing(10);
  // Only the host gets the button that deals; everyone else is told to wait.
  if (session.mySeat() == session.hostSeat()) {
    _lobbyLayout->addWidget(new DialogButton(s.mpStartGame(), [this] { deal(); }, _lobby));
    auto* hint = textLabel(s.mpStartGameHint(), skin.body(13), skin.mutedColor, _lobby);
    hint->setAlignment(Qt::AlignCenter);
    _lobbyLayout->addWidget(hint);
  } else {
    auto* waiting = textLabel(s.mpWaitingHost(), skin.body(15, QFont::DemiBold), skin.textColor, _lobby);
    waiting->setAlignment(Qt::AlignCenter);
    _lobbyLayout->addWidget(waiting);
  }
  _lobbyLayout->addSpacing(4);
  auto* leave = new TextButton(s.mpLeaveRoom(), skin.accent, [this] { leaveRoom(); }, _lobby);
  _lobbyLayout->addWidget(leave, 0, Qt::AlignHCenter);
}

// ----- rebuilding -----

void MultiplayerPage::rebuild() {
  // Once the session is closed the page keeps its last look, and nothing below reads from the
  // session.
  if (_session->closed()) return;
  // Having a game is what selects the game view; without one the page shows the form or the lobby.
  const bool playing = _session->game() != nullptr;
  _felt->setVisible(!playing);
  _scroll->setVisible(!playing);
  _back->setVisible(!playing);
  _view->setVisible(playing);
  _scorepad->setVisible(playing);
  _menuButton->setVisible(playing);
  if (playing) {
    _overlay->show();
    _layoutGame();
    return;
  }
  // _layoutGame decides about these while a game runs. Outside one nothing else would take them
  // down, so they are hidden here.
  _overlay->hide();
  _banner->hide();
  _silence->hide();
  _presence->hide();
  // The form and the lobby share one column, and exactly one of them is shown.
  _form->setVisible(!_session->inRoom());
  _lobby->setVisible(_session->inRoom());
  _connectingRow->setVisible(_session->connecting());
  _buttons->setVisible(!_session->connecting());
  if (_session->inRoom()) _rebuildLobby();
  _layoutPanel();
}

void MultiplayerPage::_layoutPanel() {
  // The panel keeps clear of the back button; on a wide screen it sits beside it.
  const bool beside = (width() - kPanelWidth) / 2 >= 12 + 52 + 12;
  _pageLayout->setContentsMargins(16, beside ? 24 : 76, 16, 24);
  _felt->setGeometry(rect());
  _scroll->setGeometry(rect());
  _back->move(12, 12);
  // The scrolling page covers the whole widget and would take the button's clicks if it lay above.
  _back->raise();
}

// Laid out like the main game screen, with the narrower chrome of an online table.
void MultiplayerPage::_layoutGame() {
  const int W = width();
  // There must be a game here: rebuild() is the only caller and has checked for one.
  Tolvan& game = *_session->game();
  // Comes first, since the place of the pills below is worked out from the scorepad's height.
  layOutTable(game, *_view, *_scorepad, size(), 64);
  _menuButton->move(12, 12);
  _menuButton->raise();

  PromptOverlayState state = promptStateOf(game);
  // The game is fetched again when the prompt is answered, because the one drawn now may be gone
  // by then.
  state.confirmDiscard = [this] {
    if (Tolvan* playing = _session->game()) playing->confirmDiscard();
  };
  state.toMenu = [this] { leaveGame(); };
  state.rematch = [this] { playAgain(); };
  // The callbacks have to be in the state before it is handed over here.
  _overlay->rebuild(state, size());
  followPanelFocus(game, *_overlay, *_view, _focusedPanel);

  const ConnStatus status = _session->client().status();
  const bool lost = status == ConnStatus::reconnecting || status == ConnStatus::disconnected;
  // Silence is looked at only while the connection is not lost, so at most one of the two pills
  // shows at a time.
  const bool silent = !lost && _session->client().serverSilent();
  // With a scorepad 60 high the pill starts at 12 + 60 + 8 = 80.
  int top = 12 + _scorepad->height() + 8;
  _banner->setVisible(lost);
  _silence->setVisible(silent);
  for (ReconnectingBanner* pill : {_banner, _silence}) {
    if (!pill->isVisible()) continue;
    pill->move((W - pill->width()) / 2, top);
    pill->raise();
    top += pill->height() + 8;
  }
  _showPresence();
}

// The seat to act is named at the left edge, clear of the table's own lines
// under the scorepad and of the trick in the middle.
void MultiplayerPage::_showPresence() {
  const OnlineSession& session = *_session;
  const std::optional<Acting>& acting = session.acting();
  const bool show = acting && !session.matchOver() && !(session.game() && session.game()->result());
  _presence->setVisible(show);
  if (!show) return;
  // The names are listed as seen from this player's side, so the server's seat is turned by mySeat
  // first. A seat outside the list gives an empty name in place of a read past its end.
  const int local = rotateSeat(acting->serverSeat, session.mySeat());
  const QStringList names = session.game()->names();
  const QString name = local >= 0 && local < names.size() ? names[local] : QString();
  // The time is passed in anew on each call, so the same acting seat gets an up-to-date line.
  // setText also resizes the label.
  _presence->setText(actingLine(*acting, acting->serverSeat == session.mySeat(), name, uiExecutor().nowMs(), S::of()));
  // Multiplying first matters in whole numbers: 700 * 36 / 100 is 252, while 36 / 100 alone would
  // be 0.
  _presence->move(12, height() * 36 / 100);
  _presence->raise();
}

// Both faces are placed by hand from the page's size, so each resize runs the full rebuild, lobby
// rows included.
void MultiplayerPage::resizeEvent(QResizeEvent*) { rebuild(); }

}  // namespace tolvan
