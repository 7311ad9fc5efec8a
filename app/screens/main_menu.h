// MainMenuPage: the app's first screen (route "/") and, pushed over a running
// match, the in-game menu. Which entries it offers follows MenuState; entries
// whose screens this build lacks are not offered.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "game/saved_game.h"
#include "kit/navigator.h"
#include "kit/panels.h"

namespace tolvan {

class MenuScaffold;

enum class MenuOutcome { resume, newGame };

struct MenuState {
  RunningGame runningGame = RunningGame::none;
  bool save = false;
  bool storedSeat = false;  // an online seat kept over a restart
  bool fairDeal = false;    // the online match's fairness can be shown
  bool record = false;      // the local match can be saved as a record
  bool canResume() const { return runningGame != RunningGame::none || save; }
  friend bool operator==(const MenuState&, const MenuState&) = default;
};

enum class MenuEntry {
  returnToTable, resumeGame, fairDeal, leaveGame, newGame, saveRecord, newGameByNumber, openRecord, playOnline, settings
};

// The entries, top to bottom. hasGame and hasOnline say whether the game and
// online screens exist in this build.
std::vector<MenuEntry> menuEntries(const MenuState& state, bool hasGame, bool hasOnline);

class MainMenuPage : public QWidget, public BackHandler {
  Q_OBJECT
 public:
  using QuitAction = std::function<void(QWidget*)>;
  explicit MainMenuPage(RunningGame running, QWidget* parent = nullptr);
  ~MainMenuPage() override;

  MenuState state() const {
    return {_running, _saved.has_value(), _storedSeat, _fairDeal != nullptr, _saveRecord != nullptr};
  }
  // The in-game menu of an online match offers the "Fair deal" panel through this.
  void setFairDealAction(std::function<Task<void>(QWidget* context)> action);
  // The in-game menu of a local match offers "Save record…" through this.
  void setSaveRecordAction(std::function<Task<void>(QWidget* context)> action);
  // Where "Open record…" reads from; by default an open dialog. Tests give a path.
  std::function<QString()> chooseRecordFile;
  MenuScaffold* scaffold() const { return _scaffold; }
  // Closing the app; tests replace it.
  void setQuitAction(QuitAction quit) { _quit = std::move(quit); }
  // Looks for a stored game again (root menu only) and rebuilds.
  void checkStoredGame();
  bool handleBack() override;
  // A line over the footer links: the in-game menu of an online game shows
  // the table's terms there.
  void setNote(const QString& note);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  // Given the keyboard (opened, or a screen over it closed): the first entry takes it.
  void focusInEvent(QFocusEvent* event) override;

 private:
  void _rebuild();
  bool _hasRoute(const QString& route) const;
  void _openRules();
  void _focusFirstEntry();
  QWidget* _title(int size);
  Task<void> _resume();
  Task<void> _newGame();
  Task<void> _newGameByNumber();
  Task<void> _openRecord();
  Task<void> _playOnline();
  Task<void> _returnToTable();
  Task<void> _settings();
  Task<void> _leave();
  Task<void> _quitFlow();
  Task<void> _openAndRecheck(QString route, std::any argument = {});

  RunningGame _running;
  std::optional<SavedGame> _saved;
  bool _storedSeat = false;
  std::function<Task<void>(QWidget*)> _fairDeal;
  std::function<Task<void>(QWidget*)> _saveRecord;
  MenuScaffold* _scaffold = nullptr;
  QuitAction _quit;
  QString _note;
  bool _rebuildWhenShown = false;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace tolvan
