/*
 * Builds the settings screen from GameSettings and writes each control's new value straight back
 * to it. The page keeps no copy of the settings: their changed signal triggers _rebuild, which has
 * the scaffold renew its rows through _rows. Difficulty, the two rule switches and the reset go
 * through the coroutine _gameplayChange, which waits for an answer before applying anything. The
 * page may be destroyed during that wait, so the coroutine shares the _alive flag with it and
 * checks the flag before touching the page again.
 */
#include "screens/options.h"

#include "async/launch.h"
#include "core/crash_reporter.h"
#include "core/game_settings.h"
#include "core/qt_executor.h"
#include "core/table_strings.h"
#include "core/texts.h"
#include "game/saved_game.h"
#include "kit/about.h"
#include "kit/gameplay_setting.h"
#include "kit/navigator.h"
#include "kit/scaffolds.h"
#include "kit/settings_rows.h"

namespace tolvan {

// The stored match is looked up once, here; after that only _endMatch changes _hasStoredGame. The
// scaffold receives _rows as a callback rather than a finished list, so that later rebuilds can
// ask for fresh rows.
OptionsPage::OptionsPage(RunningGame running, QWidget* parent) : QWidget(parent), _running(running) {
  setObjectName("OptionsPage");
  _hasStoredGame = SavedGame::load().has_value();
  _scaffold = new SettingsScaffold(S::of().settingsTitle(), [this] { return _rows(); },
                                   [this] {
                                     if (auto* nav = Navigator::of(this)) nav->pop(this);
                                   },
                                   this);
  // With this page as the receiver, Qt drops the connection when the page is destroyed. Changes
  // made outside the page refresh it too.
  connect(&GameSettings::instance(), &GameSettings::changed, this, &OptionsPage::_rebuild);
}

// A waiting _gameplayChange holds its own reference to the flag, so it can still read false here
// after the page and its members are gone.
OptionsPage::~OptionsPage() { *_alive = false; }

void OptionsPage::resizeEvent(QResizeEvent*) { _scaffold->setGeometry(rect()); }

// The title is set again along with the rows because a changed language affects both.
void OptionsPage::_rebuild() {
  _scaffold->setTitle(S::of().settingsTitle());
  _scaffold->rebuild();
}

// The parameters are taken by value so that they live in the coroutine's frame across the wait.
// apply runs without a check of _alive, so it must not capture the page; the closures passed in
// from _rows reach only GameSettings::instance().
Task<void> OptionsPage::_gameplayChange(std::function<void()> apply, GameplaySetting setting) {
  // Copied before the first suspension: afterwards this may be dangling, and _alive could not be
  // read through it.
  auto alive = _alive;
  Task<GameplayChange> ask = confirmGameplayChange(this, _hasStoredGame, _running, setting);
  const GameplayChange answer = co_await std::move(ask);
  switch (answer) {
    case GameplayChange::proceed: apply(); break;
    // The setting and the stored match are dealt with even if the page has closed meanwhile; only
    // the step that touches widgets depends on the flag.
    case GameplayChange::proceedAndEndGame:
      apply();
      SavedGame::remove();
      if (*alive) _endMatch();
      break;
    case GameplayChange::cancelled:
    case GameplayChange::blocked:
      // The control still shows what the user picked; show the setting again.
      if (*alive) _rebuild();
      break;
  }
}

// The flag is cleared before the rebuild because _rows passes it to makeEndsMatchNote. Leaving the
// page comes last, and with RunningGame::none the user stays on it.
void OptionsPage::_endMatch() {
  _hasStoredGame = false;
  _rebuild();
  // The in-game menu and the game screen behind it end with the match.
  if (_running != RunningGame::none) {
    if (auto* nav = Navigator::of(this)) nav->popUntilRoot();
  }
}

// Each call creates new widgets that start from the current settings, which is how a refused
// change returns to its old value on screen.
QList<QWidget*> OptionsPage::_rows() {
  GameSettings& settings = GameSettings::instance();
  const S s = S::of();
  const TableStrings& t = TableStrings::of();
  // The default argument serves the rule switches and the reset; only the difficulty row passes a
  // setting of its own.
  auto gameplay = [this](std::function<void()> apply, GameplaySetting setting = GameplaySetting::rulesOrAll) {
    launch(uiExecutor(), _gameplayChange(std::move(apply), setting));
  };

  // The order must follow the enumerators of AiDifficulty, since the row's index is cast to and
  // from that enum. The language, felt and speed rows below depend on their enums in the same way.
  const QStringList difficulties{s.settingsDifficultyEasy(), s.settingsDifficultyNormal(), s.settingsDifficultyHard(),
                                 s.settingsDifficultyMaster()};
  auto* difficulty = new ChoiceRow(s.settingsDifficulty(), {}, difficulties, int(settings.aiDifficulty()),
                                   [gameplay, &settings](int index) {
                                     const auto value = static_cast<AiDifficulty>(index);
                                     // Picking the value already in force returns here, so nobody
                                     // is asked to confirm a change that changes nothing.
                                     if (value == settings.aiDifficulty()) return;
                                     gameplay([value] { GameSettings::instance().setAiDifficulty(value); },
                                              GameplaySetting::difficulty);
                                   });
  difficulty->setObjectName("DifficultyRow");
  auto* mustTrump = new SwitchRow(s.settingsMustTrump(), s.settingsMustTrumpSubtitle(), settings.rules().mustTrumpWhenVoid,
                                  [gameplay](bool on) {
                                    gameplay([on] {
                                      auto& g = GameSettings::instance();
                                      // The first argument of copyWith is mustBeat and the second
                                      // mustTrumpWhenVoid; nullopt leaves the first as it is. The
                                      // rules are read when the change is applied, not when the
                                      // row was built, so a change to the other rule in between is
                                      // kept.
                                      g.setRules(g.rules().copyWith(std::nullopt, on));
                                    });
                                  });
  mustTrump->setObjectName("MustTrumpRow");
  auto* mustBeat = new SwitchRow(s.settingsMustBeat(), s.settingsMustBeatSubtitle(), settings.rules().mustBeat,
                                 [gameplay](bool on) {
                                   gameplay([on] {
                                     auto& g = GameSettings::instance();
                                     g.setRules(g.rules().copyWith(on));
                                   });
                                 });
  mustBeat->setObjectName("MustBeatRow");
  // From here to the hint row the switches write at once without asking, as they do not go through
  // gameplay.
  auto* highlight = new SwitchRow(s.settingsHighlight(), {}, settings.highlightPlayable(),
                                  [](bool on) { GameSettings::instance().setHighlightPlayable(on); });
  auto* tutorial = new SwitchRow(s.settingsTutorial(), {}, settings.tutorialMode(),
                                 [](bool on) { GameSettings::instance().setTutorialMode(on); });
  auto* tapToClear = new SwitchRow(s.settingsTapToClear(), s.settingsTapToClearSubtitle(), settings.tapToClear(),
                                   [](bool on) { GameSettings::instance().setTapToClear(on); });
  auto* trickSeats = new SwitchRow(s.settingsTrickSeats(), {}, settings.trickSeats(),
                                   [](bool on) { GameSettings::instance().setTrickSeats(on); });
  auto* dragToTable = new SwitchRow(s.settingsDragToTable(), {}, settings.dragToTable(),
                                    [](bool on) { GameSettings::instance().setDragToTable(on); });
  auto* undo = new SwitchRow(s.settingUndo(), s.settingUndoDesc(), settings.undoEnabled(),
                             [](bool on) { GameSettings::instance().setUndoEnabled(on); });
  auto* hint = new SwitchRow(s.settingHint(), s.settingHintDesc(), settings.hintOn(),
                             [](bool on) { GameSettings::instance().setHintOn(on); });
  hint->setObjectName("HintRow");
  auto* note = makeEndsMatchNote(_running, _hasStoredGame);
  auto* gameplaySection = new PanelSection(s.settingsGameplay(),
                                           {difficulty, mustTrump, mustBeat, highlight, trickSeats, dragToTable, tutorial, tapToClear, undo, hint}, note);
  gameplaySection->setObjectName("GameplaySection");

  auto* language = new ChoiceRow(
      s.settingsLanguage(), {}, {s.settingsLanguageSystem(), s.settingsLanguageEnglish(), s.settingsLanguageRussian()},
      int(settings.language()), [](int i) { GameSettings::instance().setLanguage(static_cast<AppLanguage>(i)); });
  language->setObjectName("LanguageRow");
  auto* felt = new ChoiceRow(s.settingsFelt(), {},
                             {s.settingsFeltMoss(), s.settingsFeltGreen(), s.settingsFeltBlue(), s.settingsFeltCharcoal()},
                             int(settings.tableFelt()),
                             [](int i) { GameSettings::instance().setTableFelt(static_cast<TableFelt>(i)); });
  felt->setObjectName("FeltRow");
  auto* speed = new ChoiceRow(
      s.settingsAnimationSpeed(), {},
      {s.settingsSpeedSlow(), s.settingsSpeedNormal(), s.settingsSpeedFast(), s.settingsSpeedInstant()},
      int(settings.animationSpeed()),
      [](int i) { GameSettings::instance().setAnimationSpeed(static_cast<AnimationSpeed>(i)); });
  auto* sound = new SwitchRow(s.settingsSound(), {}, settings.soundOn(),
                              [](bool on) { GameSettings::instance().setSoundOn(on); });
  auto* media = new PanelSection(s.settingsMedia(), {language, felt, speed, sound});

  auto* reset = makeRestoreDefaultsRow([gameplay] { gameplay([] { GameSettings::instance().resetToDefaults(); }); });
  reset->setObjectName("ResetRow");
  QList<QWidget*> dataRows{reset};
  // Reports that this build cannot send are not offered.
  if (CrashReporter::available()) {
    // Prepending puts this switch above the reset row, which is already in the list.
    dataRows.prepend(new SwitchRow(s.settingsCrashReports(), s.settingsCrashReportsSubtitle(),
                                   settings.crashReportsOn(),
                                   [](bool on) { GameSettings::instance().setCrashReportsOn(on); }));
  }
  auto* data = new PanelSection(tr8(t.data), dataRows);

  // The callback belongs to the panel, so it holds a guarded pointer that turns null with the page
  // instead of a bare this.
  QPointer<OptionsPage> self(this);
  auto* application = makeApplicationPanel([self] {
    if (self) launch(uiExecutor(), showAbout(self));
  });
  return {gameplaySection, media, data, application};
}

}  // namespace tolvan
