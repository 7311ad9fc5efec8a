// The online screen: the form where the person names themselves, picks the
// strength of the computer players and opens, joins or quick-matches into a
// table; the lobby with the table's code and seats where the host deals; and
// the game view, where the server's match is played on the same table and
// overlays as a local one. It draws an OnlineSession (the connection, the
// table's state and the running game, net/online_session.h), shows its
// notices, and keeps what the person types and chooses.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QStringList>
#include <QWidget>

#include "async/task.h"
#include "core/table_pace.h"
#include "kit/navigator.h"
#include "net/online_session.h"
#include "screens/seat_narrator.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace tolvan {

class ChoiceChips;
class CornerButton;
class DialogButton;
class FeltBackground;
class NetworkMatchDriver;
class PromptOverlay;
class ReconnectingBanner;
class TableView;
class Tolvan;
class TolvanScorepad;

class MultiplayerPage : public QWidget, public BackHandler {
 public:
  explicit MultiplayerPage(QWidget* parent = nullptr);
  ~MultiplayerPage() override;

  // Closes this screen; by default through the shell's navigator.
  std::function<void()> onClose;

  // The person's actions.
  void createRoom();
  void quickMatch();
  void join();
  void cancelConnecting();
  // Takes back a seat kept over a restart; a refusal ends it with a notice.
  void returnToTable(const StoredSeat& seat);
  void copyCode();
  void deal();
  void leaveRoom();
  void leaveGame();
  // "Play Again" after an online match: another match with the same people at
  // the same table; a server that cannot do that is left like "Menu".
  void playAgain();
  void openGameMenu();
  bool handleBack() override;

  // Its tables run at this pace in place of the settings' (a test that wants
  // every event at once passes the zero pace); none gives the settings' back.
  void overridePace(std::optional<TablePace> pace);

  // Read by tests and the screenshot tool.
  OnlineSession& session() { return *_session; }
  GameClient& client() { return _session->client(); }
  Tolvan* game() const { return _session->game(); }
  NetworkMatchDriver* driver() const { return _session->driver(); }
  TableView* view() const { return _view; }
  PromptOverlay* overlay() const { return _overlay; }
  ReconnectingBanner* banner() const { return _banner; }
  // The line naming the seat to act, and the pill shown while the server is silent.
  ReconnectingBanner* presenceLine() const { return _presence; }
  ReconnectingBanner* silenceBanner() const { return _silence; }
  QLineEdit* nameField() const { return _nameField; }
  QLabel* nameCount() const { return _nameCount; }
  QLineEdit* codeField() const { return _codeField; }
  ChoiceChips* chips() const { return _chips; }
  bool connecting() const { return _session->connecting(); }
  bool inRoom() const { return _session->inRoom(); }
  bool matchOver() const { return _session->matchOver(); }
  const QString& code() const { return _session->code(); }
  int mySeat() const { return _session->mySeat(); }
  int aiSkill() const { return _aiSkill; }
  const std::vector<SeatDto>& seats() const { return _session->seats(); }
  bool rematchAsked() const { return _session->rematchAsked(); }
  // The table's terms as its server told them ("" from a server that does not).
  QString terms() const;
  QStringList localNames() const { return _session->localNames(); }
  const FairDealLog& fairDeal() const { return _session->fairDeal(); }

  void rebuild();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  static Task<> _confirmLeave(MultiplayerPage* page, std::shared_ptr<bool> alive);
  void _start(ClientMessage message);
  void _close();
  void _notice(const QString& text);
  QString _playerName() const;
  void _queueRebuild();
  void _showPresence();

  // Faces (multiplayer_faces.cpp).
  void _buildForm();
  void _buildSurfaces();
  void _buildCorners();
  QVBoxLayout* _buildPanel(QWidget* content);
  void _addFormHeading(QVBoxLayout* form);
  void _addNameField(QVBoxLayout* form);
  void _addSkillChips(QVBoxLayout* form);
  void _addConnectingRow(QVBoxLayout* form);
  void _addStartButtons(QVBoxLayout* form);
  void _retranslateForm();
  QString _quickMatchTerms() const;
  void _rebuildLobby();
  void _layoutPanel();
  void _layoutGame();

  SeatNarrator _narrator;
  std::unique_ptr<OnlineSession> _session;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

  bool _nameEdited = false;
  int _aiSkill = 1;
  bool _rebuildQueued = false;

  // Form and lobby.
  FeltBackground* _felt = nullptr;
  QWidget* _back = nullptr;
  QScrollArea* _scroll = nullptr;
  QVBoxLayout* _pageLayout = nullptr;
  QWidget* _panel = nullptr;
  QWidget* _form = nullptr;
  QWidget* _lobby = nullptr;
  QVBoxLayout* _lobbyLayout = nullptr;
  QLabel* _formTitle = nullptr;
  QLabel* _formModes = nullptr;
  QLabel* _nameLabel = nullptr;
  QLabel* _nameCount = nullptr;
  QLineEdit* _nameField = nullptr;
  QLabel* _skillLabel = nullptr;
  ChoiceChips* _chips = nullptr;
  QWidget* _connectingRow = nullptr;
  QLabel* _connectingText = nullptr;
  QWidget* _buttons = nullptr;
  QLineEdit* _codeField = nullptr;
  QLabel* _quickTerms = nullptr;

  // Game view.
  std::optional<TablePace> _paceOverride;
  void _tellTable();
  TableView* _view = nullptr;
  TolvanScorepad* _scorepad = nullptr;
  CornerButton* _menuButton = nullptr;
  PromptOverlay* _overlay = nullptr;
  QWidget* _focusedPanel = nullptr;
  ReconnectingBanner* _banner = nullptr;
  ReconnectingBanner* _presence = nullptr;
  ReconnectingBanner* _silence = nullptr;
};

}  // namespace tolvan
