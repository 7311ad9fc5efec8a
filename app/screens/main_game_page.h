// The screen where a match against the computer is played: the game object's
// table over the whole screen, the scorepad at the top, the menu and undo
// buttons at the top left, the prompt overlay and the trump lesson. It owns
// the local match's life (new, resumed, undone, restarted), stores each save
// point, and words the table's banners through its SeatNarrator.
#pragma once

#include <array>
#include <map>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QStringList>
#include <QWidget>

#include "ai/ai_difficulty.h"
#include "async/task.h"
#include "game/saved_game.h"
#include "kit/navigator.h"
#include "screens/seat_narrator.h"
#include "rules/match_engine.h"
#include "neural/round_review.h"
#include "record/match_record.h"
#include "rules/rules.h"

namespace tolvan {

class Tolvan;
class TableView;
class TolvanScorepad;
class PromptOverlay;
class TrumpLesson;
class ScoreSheet;
class RoundReview;
class HintControl;
class CornerButton;
class Executor;
class NeuralService;

class MainGamePage : public QWidget, public BackHandler {
 public:
  explicit MainGamePage(std::optional<SavedGame> resume = std::nullopt, QWidget* parent = nullptr);
  ~MainGamePage() override;

  // Closes this screen and returns to the main menu; by default through the
  // shell's navigator.
  std::function<void()> toMenu;
  // Opens the in-game menu; by default the main menu slides in over the game,
  // and without a navigator (the table tool) a small local menu stands in.
  std::function<void()> openMenu;
  // True while the neural opponent's models load for a Master match.
  bool loadingNeural() const { return _neuralLoading; }
  // Whether the models loaded; without them Master plays the classic seats.
  bool neuralReady() const { return _neural != nullptr; }

  Tolvan* game() const { return _game.get(); }
  TableView* view() const { return _view; }
  PromptOverlay* overlay() const { return _overlay; }
  const QStringList& names() const { return _names; }
  // The match's score sheet, while it is open.
  ScoreSheet* sheet() const { return _sheet; }
  void showSheet();
  // The Suggest button, its key and the marks of its answer.
  HintControl* hint() const { return _hint; }
  // Every round of the match so far, the ones before a resume included.
  std::vector<RoundRecord> matchRounds() const;
  // The look back at a round with all cards open (main_game_review.cpp),
  // while it is open; index 0 is the match's first round.
  RoundReview* review() const { return _review; }
  void showReview(int index);
  // Rounds played on this screen can be looked back at: their decisions are known.
  bool reviewable(int index) const { return _played.count(index) > 0; }
  // Plays round `index`'s cards again as practice, outside the match: the
  // match waits where it was, and nothing of the practice is stored, undone
  // or counted. Back to the match ends it.
  void playAgain(int index);
  void leavePractice();
  // The match as a record (main_game_record.cpp): none unless every round
  // from the first was played on this screen.
  std::optional<MatchRecord> matchRecord() const;
  // Writes the record to path; false when there is none or it cannot be written.
  bool saveRecord(const QString& path) const;
  // Asks where to save the record, writes it and says how that went, over context.
  Task<void> askSaveRecord(QWidget* context);
  // Where the record goes; by default a save dialog. Tests give a path.
  std::function<QString()> chooseRecordFile;
  bool practicing() const { return _parkedMatch != nullptr; }

  void undo();
  void restart();
  // After the in-game menu closed with anything but a new game.
  void checkStaleRules();
  void rebuild();
  // The system back action (Esc) opens the in-game menu: the game screen is
  // left only through the menu.
  bool handleBack() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // Esc opens the in-game menu; Left and Right from a panel's button go back
  // to the hand. Ctrl+Z, Ctrl+N, Ctrl+Q and F1 are the screen's keys.
  void keyPressEvent(QKeyEvent* event) override;
  // The screen itself got the keyboard (a screen over it closed): it goes on
  // to the hand or the panel.
  void focusInEvent(QFocusEvent* event) override;

 private:
  void _createGame();
  static QStringList _namesFor(std::int64_t seed);
  void _followLanguage();
  AiDifficulty _nextDifficulty() const;
  static Task<> _loadNeural(MainGamePage* page, std::shared_ptr<bool> alive);
  static Task<void> _saveRecordFrom(MainGamePage* page, std::shared_ptr<bool> alive, QWidget* context);
  void _dropGame();
  void _showLocalMenu();
  void _leave();
  Task<void> _openGameMenu();
  Task<void> _rulesChangedDialog();
  void _showRulesChanged();
  void _queueRebuild();
  void _openMenu();
  void _openRules();
  void _giveKeysBack(bool now);
  Task<void> _askNewGame();
  Task<void> _askQuit();
  void _keepRound(int round);
  void _closeReview();
  void _placePracticeBar();

  std::optional<SavedGame> _resume;
  SeatNarrator _narrator;
  std::optional<SavedGame> _pendingSave;
  std::optional<std::int64_t> _seed;
  AiDifficulty _dealtUnder = AiDifficulty::normal;
  GameRules _dealtRules;
  QStringList _names;
  std::unique_ptr<Tolvan> _game;
  TableView* _view = nullptr;
  TolvanScorepad* _scorepad = nullptr;
  CornerButton* _menuButton = nullptr;
  CornerButton* _undoButton = nullptr;
  CornerButton* _lastTrickButton = nullptr;
  QWidget* _focusedPanel = nullptr;
  PromptOverlay* _overlay = nullptr;
  TrumpLesson* _lesson = nullptr;
  ScoreSheet* _sheet = nullptr;
  RoundReview* _review = nullptr;
  // The rounds of this match played on this screen, by index, and the last one scored.
  std::map<int, PlayedRound> _played;
  std::int64_t _playedSeed = 0;
  int _lastScored = -1;
  // The match, parked while a practice round is played over it.
  std::unique_ptr<Tolvan> _parkedMatch;
  QWidget* _practiceBar = nullptr;
  HintControl* _hint = nullptr;
  QWidget* _dialog = nullptr;
  bool _rebuildQueued = false;
  std::shared_ptr<NeuralService> _neural;
  bool _neuralLoading = false;
  bool _neuralTried = false;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace tolvan
