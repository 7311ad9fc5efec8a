#include "screens/main_game_page.h"

#include <QDateTime>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QRandomGenerator>
#include <QTimer>
#include <QVBoxLayout>

#include "core/deal_number.h"
#include "core/game_settings.h"
#include "core/match_statistics.h"
#include "core/opponent_names.h"
#include "core/qt_executor.h"
#include "core/storage.h"
#include "core/table_strings.h"
#include "core/texts.h"
#include "async/launch.h"
#include "game/table_view.h"
#include "kit/dialogs.h"
#include "kit/focus_ring.h"
#include "screens/app_quit.h"
#include "kit/game_panel.h"
#include "kit/navigator.h"
#include "screens/main_menu.h"
#include "game/tolvan.h"
#include "game/master_service.h"
#include "screens/game_buttons.h"
#include "screens/hint_control.h"
#include "screens/prompt_overlay.h"
#include "screens/round_review.h"
#include "screens/score_sheet.h"
#include "screens/scorepad.h"
#include "screens/table_chrome.h"
#include "screens/trump_lesson.h"

namespace tolvan {

namespace {
std::int64_t nowMs() { return QDateTime::currentMSecsSinceEpoch(); }
}  // namespace

MainGamePage::MainGamePage(std::optional<SavedGame> resume, QWidget* parent)
    : QWidget(parent), _resume(std::move(resume)), _narrator([this] { return _names; }) {
  setObjectName("mainGame");
  _view = new TableView(this);
  tellTable(nullptr, *_view);
  _scorepad = new TolvanScorepad(this);
  _scorepad->setOnTap([this] { showSheet(); });
  _menuButton = new CornerButton(CornerIcon::menu, withKey(S::of().menuTitle(), Qt::Key_Escape), [this] { _openMenu(); }, this);
  _menuButton->setObjectName("menuButton");
  _undoButton = new CornerButton(CornerIcon::undo, withKey(S::of().actionUndo(), QKeySequence::Undo), [this] { undo(); }, this);
  _undoButton->setObjectName("undoButton");
  _lastTrickButton = new CornerButton(CornerIcon::lastTrick, S::of().playLastTrick(), [] {}, this);
  _lastTrickButton->setObjectName("lastTrickButton");
  connect(_lastTrickButton, &QPushButton::pressed, this, [this] {
    if (_game) _game->pressLastTrick();
  });
  connect(_lastTrickButton, &QPushButton::released, this, [this] {
    if (_game) _game->releaseLastTrick();
  });
  // Tab reaches the pad, which opens the score sheet, after the corner buttons.
  setTabOrder(_undoButton, _scorepad);
  _overlay = new PromptOverlay(this);
  _hint = new HintControl(this,
                          {.game = [this] { return _game.get(); },
                           .matchWorker = [this] { return _neural; },
                           .used = [this] {
                             if (_seed && !practicing()) MatchStatistics::hintUsed(*_seed, _dealtUnder);
                           }},
                          readModelAsset);
  // The screen's keys, wherever the keyboard is while nothing covers the game.
  addScreenKey(this, QKeySequence(Qt::CTRL | Qt::Key_Z), [this] {
    if (!_sheet && !_review && !_dialog) undo();
  });
  addScreenKey(this, QKeySequence(Qt::Key_F1), [this] { _openRules(); });
  addScreenKey(this, QKeySequence(Qt::CTRL | Qt::Key_N), [this] {
    if (!_dialog) launch(uiExecutor(), _askNewGame());
  });
  addScreenKey(this, QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { launch(uiExecutor(), _askQuit()); });
  connect(&GameSettings::instance(), &GameSettings::changed, this, [this] {
    // Felt, hand order, hints and speed show at once.
    tellTable(_game.get(), *_view);
    if (_game && _game->table()) _game->table()->positionElements();
    _view->viewport()->update();
    if (_game) _game->scene().update();
    _queueRebuild();
  });
  rebuild();
}

MainGamePage::~MainGamePage() {
  *_alive = false;
  _dropGame();
  if (_neural) _neural->dispose();
}

AiDifficulty MainGamePage::_nextDifficulty() const {
  if (_pendingSave) return _pendingSave->difficulty;
  if (!_seed && _resume) return _resume->difficulty;
  return GameSettings::instance().aiDifficulty();
}

// Loads the models on the worker; the screen shows the felt alone meanwhile. A
// missing or damaged model leaves no service, and Master plays the classic seats.
Task<> MainGamePage::_loadNeural(MainGamePage* page, std::shared_ptr<bool> alive) {
  Task<std::shared_ptr<NeuralService>> loading = loadMasterService(uiExecutor());
  std::shared_ptr<NeuralService> service = co_await std::move(loading);
  if (!*alive) {
    if (service) service->dispose();
    co_return;
  }
  page->_neural = service;
  page->_neuralLoading = false;
  page->_neuralTried = true;
  page->_queueRebuild();
}

void MainGamePage::_queueRebuild() {
  if (_rebuildQueued) return;
  _rebuildQueued = true;
  QTimer::singleShot(0, this, [this] {
    _rebuildQueued = false;
    rebuild();
  });
}

void MainGamePage::_createGame() {
  std::optional<SavedGame> save;
  bool undone = false;
  if (_pendingSave) {
    save = std::move(_pendingSave);
    _pendingSave.reset();
    undone = true;
  } else if (!_seed) {
    save = _resume;
  }
  const GameSettings& settings = GameSettings::instance();
  _dealtUnder = save ? save->difficulty : settings.aiDifficulty();
  _dealtRules = save ? save->match.snapshot.rules : settings.rules();
  _seed = save ? save->match.snapshot.seed : (_seed ? *_seed : nowMs());
  _names = _namesFor(*_seed);
  if (_playedSeed != *_seed) {
    _played.clear();
    _lastScored = -1;
    _playedSeed = *_seed;
  }

  TolvanOptions options;
  options.dealtUnder = _dealtUnder;
  options.seed = *_seed;
  options.narrator = &_narrator;
  if (usesNeural(_dealtUnder)) {
    options.neuralSeatFactory = masterSeatFactory(_neural, *_seed);
  }
  MatchStatistics::matchStarted(*_seed, _dealtUnder);
  options.onMatchOver = [this, seed = *_seed, strength = _dealtUnder](const MatchResult& result) {
    SavedGame::remove();
    // The whole match, so the statistics can keep it as the best or worst one.
    MatchStatistics::matchFinished(seed, strength, result, matchRecord());
  };
  options.onRoundScored = [this, seed = *_seed, strength = _dealtUnder](int round, const RoundRecord& record) {
    MatchStatistics::roundScored(seed, strength, round, record);
    _keepRound(round);
  };
  options.onPersist = [this](const MatchSnapshot& snapshot, const DecisionList& decisions) {
    SavedGame{MatchSave{snapshot, decisions}, _dealtUnder}.store();
  };
  options.onChanged = [this, alive = _alive] {
    if (*alive) _queueRebuild();
  };
  options.names = _names;
  if (save) {
    options.replay = save->match.decisions;
    options.snapshot = save->match.snapshot;
  }
  options.rules = _dealtRules;
  options.undoFromReplay = save && !undone;
  _game = std::make_unique<Tolvan>(std::move(options), uiExecutor());
  tellTable(_game.get(), *_view);
  _game->onDealt = [this, alive = _alive] {
    if (*alive && GameSettings::instance().tutorialMode() && !_lesson) {
      _lesson = new TrumpLesson([this] {
        GameSettings::instance().setTutorialMode(false);
        _lesson->hide();
        _lesson->deleteLater();
        _lesson = nullptr;
        _focusedPanel = nullptr;
        _view->setFollowedQuestion(-1);
        _queueRebuild();
      }, this);
      _queueRebuild();
    }
  };
  _view->setGame(_game.get());
}

// "You" and two opponents drawn by the seed, in the current language; the same
// seed draws the same two figures in either language.
QStringList MainGamePage::_namesFor(std::int64_t seed) {
  QRandomGenerator random(static_cast<quint32>(seed));
  const QString language = GameSettings::instance().effectiveLocale().name().left(2);
  return QStringList{S::of().player1()} + OpponentNames::pick(2, language, random);
}

// After a language change the seats, banners and panels speak the new one.
void MainGamePage::_followLanguage() {
  _menuButton->setLabel(withKey(S::of().menuTitle(), Qt::Key_Escape));
  _undoButton->setLabel(withKey(S::of().actionUndo(), QKeySequence::Undo));
  _lastTrickButton->setLabel(S::of().playLastTrick());
  if (!_game || !_seed) return;
  const QStringList names = _namesFor(*_seed);
  if (names == _names) return;
  _names = names;
  for (int seat = 0; seat < 3; ++seat) _game->renameSeat(seat, _names[seat]);
}

void MainGamePage::_dropGame() {
  if (_parkedMatch) {
    _parkedMatch->abandon();
    _parkedMatch.reset();
    delete _practiceBar;
    _practiceBar = nullptr;
  }
  if (!_game) return;
  _game->abandon();
  _view->setGame(nullptr);
  _game.reset();
}

void MainGamePage::rebuild() {
  if (!_game && usesNeural(_nextDifficulty()) && !_neuralTried) {
    if (!_neuralLoading) {
      _neuralLoading = true;
      launch(uiExecutor(), _loadNeural(this, _alive));
    }
    _view->setGeometry(0, 0, width(), height());
    _scorepad->hide();
    _menuButton->hide();
    _undoButton->hide();
    _lastTrickButton->hide();
    _overlay->hide();
    _hint->rebuild(true, 0, width() - 12);
    return;
  }
  _scorepad->show();
  _menuButton->show();
  if (!_game) _createGame();
  _followLanguage();
  const int W = width(), H = height();
  layOutTable(*_game, *_view, *_scorepad, size(), 112);
  _menuButton->move(12, 12);
  _menuButton->raise();
  _undoButton->setVisible(_game->canUndo() && !practicing());
  _undoButton->move(12 + 48 + 8, 12);
  _undoButton->raise();
  // The opposite corner's free column holds the look back at the last trick.
  _lastTrickButton->setVisible(_game->canShowLastTrick());
  _lastTrickButton->move(W - 12 - 48, 12);
  _lastTrickButton->raise();

  // The lesson or the score sheet covers the screen: the controls under it take no input.
  const bool covered = _lesson || _sheet || _review;
  _menuButton->setEnabled(!covered);
  _undoButton->setEnabled(!covered);
  _lastTrickButton->setEnabled(!covered);
  _scorepad->setEnabled(!covered);
  _overlay->setEnabled(!_sheet && !_review);
  _view->setFocusPolicy(covered ? Qt::NoFocus : Qt::StrongFocus);
  if (_lesson) {
    _overlay->hide();
    _lesson->setGeometry(0, 0, W, H);
    _lesson->show();
    _lesson->raise();
    // Its one button holds the keyboard while it covers the game: Return dismisses it.
    if (!_lesson->isAncestorOf(QApplication::focusWidget())) {
      if (auto* gotIt = _lesson->findChild<QWidget*>("lessonGotIt")) giveQuietFocus(gotIt);
    }
  } else {
    PromptOverlayState state = promptStateOf(*_game);
    state.confirmDiscard = [this] {
      if (_game) _game->confirmDiscard();
    };
    state.toMenu = [this] { _leave(); };
    state.rematch = [this] { QTimer::singleShot(0, this, [this] { practicing() ? leavePractice() : restart(); }); };
    state.showSheet = [this] { showSheet(); };
    if (!practicing()) state.saveRecord = [this] { launch(uiExecutor(), askSaveRecord(this)); };
    if (!practicing() && reviewable(_lastScored)) {
      state.review = [this, round = _lastScored] { showReview(round); };
      state.playAgain = [this, round = _lastScored] { QTimer::singleShot(0, this, [this, round] { playAgain(round); }); };
    }
    _overlay->rebuild(state, size());
    followPanelFocus(*_game, *_overlay, *_view, _focusedPanel);
  }
  // The hint sits left of the last-trick control when both are up.
  const int hintRight = !_lastTrickButton->isHidden() ? _lastTrickButton->x() - 8 : W - 12;
  _hint->rebuild(_lesson || _sheet || _review || _dialog, _scorepad->geometry().right(), hintRight);
  if (_sheet) {
    _sheet->setGeometry(0, 0, W, H);
    _sheet->raise();
  }
  if (_review) {
    _review->setGeometry(0, 0, W, H);
    _review->raise();
  }
  _placePracticeBar();
  if (_dialog) {
    _dialog->move((W - _dialog->width()) / 2, (H - _dialog->height()) / 2);
    _dialog->raise();
  }
}

void MainGamePage::resizeEvent(QResizeEvent*) { rebuild(); }

void MainGamePage::_openMenu() {
  if (openMenu) openMenu();
  else if (Navigator::of(this)) launch(uiExecutor(), _openGameMenu());
  else _showLocalMenu();
}

void MainGamePage::_openRules() {
  if (Navigator* nav = Navigator::of(this); nav && nav->hasRoute("/rules")) {
    Task<QVariant> shown = nav->pushNamed("/rules");
    launch(uiExecutor(), std::move(shown));
  }
}

bool MainGamePage::handleBack() {
  if (!_dialog) _openMenu();
  return true;
}

void MainGamePage::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool plain = event->modifiers() == Qt::NoModifier;
  // Esc means the menu on every state of the screen (loading, the lesson, a question).
  if (key == Qt::Key_Escape && plain) {
    handleBack();
    return;
  }
  if (_lesson || _sheet || _review || _dialog || !_game) {
    QWidget::keyPressEvent(event);
    return;
  }
  // Along the hand while it has cards to play or put back; otherwise the
  // panel keeps the keyboard, so Return still presses its button.
  if ((key == Qt::Key_Left || key == Qt::Key_Right) && plain && _game->handTakesKeys()) {
    _view->setFocus(Qt::OtherFocusReason);
    QCoreApplication::sendEvent(_view, event);
  } else {
    QWidget::keyPressEvent(event);
  }
}

void MainGamePage::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // Queued: the keyboard may be parked here in the middle of a rebuild.
  if (_game && !_sheet && !_review && !_lesson) _giveKeysBack(false);
}

// The hand (or the panel's first button) takes the keyboard now, whatever held it.
void MainGamePage::_giveKeysBack(bool now) {
  _focusedPanel = nullptr;
  _view->setFollowedQuestion(-1);
  if (now) rebuild();
  else _queueRebuild();
}

Task<void> MainGamePage::_askNewGame() {
  auto alive = _alive;
  Task<bool> ask = confirmNewGame(this);
  const bool yes = co_await std::move(ask);
  if (yes && *alive) restart();
}

Task<void> MainGamePage::_askQuit() {
  auto alive = _alive;
  // The match stays stored: quitting keeps it to resume.
  Task<bool> ask = confirmQuit(this, true);
  const bool yes = co_await std::move(ask);
  if (yes && *alive) quitApp(this);
}

std::vector<RoundRecord> MainGamePage::matchRounds() const {
  if (!_game) return {};
  // The rounds before this game object's first come from the statistics' record of the match.
  std::vector<RoundRecord> rounds;
  const int first = _game->firstRound();
  if (first > 0) {
    const auto tracked = MatchStatistics::trackedMatch();
    if (tracked && tracked->seed == _game->seed() && static_cast<int>(tracked->rounds.size()) >= first) {
      rounds.assign(tracked->rounds.begin(), tracked->rounds.begin() + first);
    }
  }
  const std::vector<RoundRecord> played = _game->records();
  rounds.insert(rounds.end(), played.begin(), played.end());
  return rounds;
}

void MainGamePage::showSheet() {
  if (_sheet || !_game || practicing()) return;
  // Opened from the keyboard, the keyboard goes back to the pad.
  const bool fromPad = _scorepad->hasFocus();
  _sheet = new ScoreSheet(_names, matchRounds(), _game->rules(), [this, fromPad] {
    _sheet->hide();
    _sheet->deleteLater();
    _sheet = nullptr;
    if (fromPad) {
      rebuild();
      _scorepad->setFocus(Qt::TabFocusReason);
    } else {
      _giveKeysBack(true);
    }
  }, this, {[this](int index) { return reviewable(index); }, [this](int index) {
    QTimer::singleShot(0, this, [this, index] { showReview(index); });
  }});
  _sheet->setGeometry(0, 0, width(), height());
  _sheet->show();
  _sheet->raise();
  _sheet->setFocus(Qt::OtherFocusReason);
  rebuild();
}

void MainGamePage::undo() {
  if (!_game || practicing() || !_game->canUndo() || !_game->undoPoint()) return;
  const MatchSave point = *_game->undoPoint();
  _game->abandon();
  _pendingSave = SavedGame{point, _dealtUnder};
  _dropGame();
  rebuild();
}

void MainGamePage::restart() {
  SavedGame::remove();
  _dropGame();
  _seed = nowMs();
  rebuild();
}

void MainGamePage::checkStaleRules() {
  const GameSettings& settings = GameSettings::instance();
  const GameRules& now = settings.rules();
  if (settings.aiDifficulty() == _dealtUnder && now.mustBeat == _dealtRules.mustBeat &&
      now.mustTrumpWhenVoid == _dealtRules.mustTrumpWhenVoid && now.tolvanMarks == _dealtRules.tolvanMarks) {
    return;
  }
  _showRulesChanged();
}

void MainGamePage::_leave() {
  if (toMenu) {
    toMenu();
  } else if (Navigator* nav = Navigator::of(this)) {
    nav->pop(this);
  }
}

// The main menu slides in over the game; a new game restarts, anything else
// (resume, or closed without a choice) checks the rules the match was dealt under.
Task<void> MainGamePage::_openGameMenu() {
  auto alive = _alive;
  Navigator* nav = Navigator::of(this);
  auto* menu = new MainMenuPage(RunningGame::singlePlayer);
  // The number that deals this match again, for friends to play the same deals.
  if (_seed) menu->setNote(S::of().dealNumberNote(QString::number(dealNumberOf(*_seed))));
  menu->setSaveRecordAction([this, alive](QWidget* context) { return _saveRecordFrom(this, alive, context); });
  Task<QVariant> pushed = nav->push(menu, Transition::slideFromLeft);
  const QVariant outcome = co_await std::move(pushed);
  // A gameplay change confirmed in the menu's options ends the match and
  // closes this screen with it: nothing is left to restart.
  if (!*alive || !nav->contains(this)) co_return;
  if (outcome.isValid() && outcome.toInt() == int(MenuOutcome::newGame)) {
    restart();
  } else {
    checkStaleRules();
  }
}

Task<void> MainGamePage::_rulesChangedDialog() {
  auto alive = _alive;
  const S s = S::of();
  Task<void> shown = showAppInfo(this, s.rulesChangedTitle(), s.rulesChangedBody());
  co_await std::move(shown);
  if (*alive) restart();
}

void MainGamePage::_showRulesChanged() {
  if (Navigator::of(this)) {
    launch(uiExecutor(), _rulesChangedDialog());
    return;
  }
  if (_dialog) return;
  const S s = S::of();
  _dialog = infoPanel(this, s.rulesChangedTitle(), s.rulesChangedBody(), {{TableStrings::of().ok, [this] {
                        _dialog->deleteLater();
                        _dialog = nullptr;
                        QTimer::singleShot(0, this, [this] { restart(); });
                      }}});
  rebuild();
}

void MainGamePage::_showLocalMenu() {
  if (_dialog) return;
  const TableStrings& t = TableStrings::of();
  auto close = [this] {
    _dialog->deleteLater();
    _dialog = nullptr;
  };
  _dialog = infoPanel(this, S::of().menuTitle(), {},
                      {{tr8(t.resumeGame), [this, close] {
                          close();
                          checkStaleRules();
                        }},
                       {tr8(t.newGame), [this, close] {
                          close();
                          QTimer::singleShot(0, this, [this] { restart(); });
                        }},
                       {tr8(t.back), [this, close] {
                          close();
                          _leave();
                        }}});
  rebuild();
}

}  // namespace tolvan
