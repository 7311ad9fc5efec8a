/*
 * Moves the user's settings between Storage and memory and turns them into the values the table
 * and the translations work with. load() fills the fields directly and emits changed() once at its
 * end. The enumeration and switch setters go through _setEnum or _setBool, which skip equal
 * values. pace(), tableLook() and resolveLocale() compute from the current fields at each call, so
 * nothing derived has to be refreshed after a change.
 */
#include "core/game_settings.h"

#include <QDebug>

#include "build_config.h"

#include "core/crash_reporter.h"
#include "core/storage.h"
#include "rules/outside_json.h"

namespace tolvan {

// Each pair is centre then edge, written as 0xAARRGGBB. The return after the switch is reached
// only by a value outside the enumeration and gives two invalid colours.
FeltColors feltColors(TableFelt felt) {
  switch (felt) {
    case TableFelt::moss: return {QColor(0xFF515B39u), QColor(0xFF262E18u)};
    case TableFelt::green: return {QColor(0xFF0EC451u), QColor(0xFF098C37u)};
    case TableFelt::blue: return {QColor(0xFF217AE5u), QColor(0xFF0C459Du)};
    case TableFelt::charcoal: return {QColor(0xFF40454Cu), QColor(0xFF23262Bu)};
  }
  return {};
}

GameSettings& GameSettings::instance() {
  static GameSettings settings;
  // The initializer of this static runs once, so a serverUrl assigned later survives further
  // calls. An empty environment variable counts as unset.
  static const bool endpointSet = [] {
    const QByteArray fromEnvironment = qgetenv("TOLVAN_SERVER_URL");
    settings.serverUrl =
        fromEnvironment.isEmpty() ? QString::fromUtf8(build::kServerUrl) : QString::fromUtf8(fromEnvironment);
    return true;
  }();
  (void)endpointSet;
  return settings;
}

namespace {

template <class E, std::size_t N>
E readEnum(const char* key, const std::array<const char*, N>& names, E fallback) {
  // A missing key and a name that is not in the table both end in the fallback.
  const auto text = Storage::getString(key);
  return text ? enumFrom(names, *text, fallback) : fallback;
}

bool readBool(const char* key, bool fallback) { return Storage::getBool(key).value_or(fallback); }

}  // namespace

void GameSettings::load() {
  const auto storedSpeed = Storage::getString(keys::kAnimationSpeed);
  _animationSpeed = storedSpeed ? enumFrom(kAnimationSpeedNames, *storedSpeed, AnimationSpeed::normal)
                                : AnimationSpeed::normal;
  // Must follow the reading of the speed, and must know whether one was stored: a normal that is
  // only the default is not to be moved to fast.
  _migrateSpeedTiers(storedSpeed.has_value());
  _tableFelt = readEnum(keys::kTableFelt, kTableFeltNames, TableFelt::moss);
  _language = readEnum(keys::kLanguage, kAppLanguageNames, AppLanguage::system);
  _handOrder = readEnum(keys::kHandOrder, kHandOrderNames, HandOrder::ascending);
  _soundOn = readBool(keys::kSoundOn, true);
  _hapticsOn = readBool(keys::kHapticsOn, true);
  _highlightPlayable = readBool(keys::kHighlightPlayable, false);
  _confirmQuit = readBool(keys::kConfirmQuit, true);
  _tutorialMode = readBool(keys::kTutorialMode, true);
  _crashReportsOn = readBool(keys::kCrashReports, true);
  // The field was filled without its setter, so the consent has to be handed over here.
  CrashReporter::setConsent(_crashReportsOn);
  _tapToClear = readBool(keys::kTapToClear, true);
  _trickSeats = readBool(keys::kTrickSeats, true);
  _dragToTable = readBool(keys::kDragToTable, true);
  _hintOn = readBool(keys::kHintOn, true);
  _undoEnabled = readBool(keys::kUndoEnabled, true);
  _aiDifficulty = readEnum(keys::kAiDifficulty, kAiDifficultyNames, AiDifficulty::normal);
  _rules = _decodeRules(Storage::getString(keys::kRules));
  emit changed();
}

// Earlier builds were one tier slower at the same name; a stored speed moves
// one tier faster, once per installation.
void GameSettings::_migrateSpeedTiers(bool speedWasStored) {
  if (Storage::getBool(keys::kAnimationSpeedV2).value_or(false)) return;
  // Marked even when no speed was stored; otherwise a speed chosen later on a new installation
  // would be shifted at the next start.
  Storage::putBool(keys::kAnimationSpeedV2, true);
  if (!speedWasStored) return;
  AnimationSpeed migrated = _animationSpeed;
  // Both tests read _animationSpeed, not migrated, so slow ends at normal instead of running on to
  // fast. Fast and instant stay as they are.
  if (_animationSpeed == AnimationSpeed::slow) migrated = AnimationSpeed::normal;
  if (_animationSpeed == AnimationSpeed::normal) migrated = AnimationSpeed::fast;
  if (migrated != _animationSpeed) {
    _animationSpeed = migrated;
    Storage::putString(keys::kAnimationSpeed, enumName(kAnimationSpeedNames, migrated));
  }
}

GameRules GameSettings::_decodeRules(const std::optional<QString>& text) {
  if (!text) return GameRules{};
  try {
    const std::string raw = text->toStdString();
    // Checked on the raw text, before parsing, so text nested too deeply never reaches the parser.
    if (!jsonDepthWithin(raw)) throw FormatError("rules are nested too deeply");
    const Json json = Json::parse(raw);
    // Valid JSON that is no object, such as [] or 3, gives the default rules without a log line.
    if (!json.is_object()) return GameRules{};
    return GameRules::fromJson(json);
  } catch (const std::exception& e) {
    qDebug().noquote() << "Discarding corrupted rules: " + QString::fromUtf8(e.what());
    return GameRules{};
  }
}

// Field and storage are updated before changed() goes out, so a listener already reads the new
// value. Setting an equal value writes nothing and emits nothing.
template <class E, std::size_t N>
void GameSettings::_setEnum(E& field, E value, const std::array<const char*, N>& names, const char* key) {
  if (field == value) return;
  field = value;
  Storage::putString(key, enumName(names, value));
  emit changed();
}

void GameSettings::_setBool(bool& field, bool value, const char* key) {
  if (field == value) return;
  field = value;
  Storage::putBool(key, value);
  emit changed();
}

void GameSettings::setAnimationSpeed(AnimationSpeed v) {
  _setEnum(_animationSpeed, v, kAnimationSpeedNames, keys::kAnimationSpeed);
}
void GameSettings::setTableFelt(TableFelt v) { _setEnum(_tableFelt, v, kTableFeltNames, keys::kTableFelt); }
void GameSettings::setLanguage(AppLanguage v) { _setEnum(_language, v, kAppLanguageNames, keys::kLanguage); }
void GameSettings::setHandOrder(HandOrder v) { _setEnum(_handOrder, v, kHandOrderNames, keys::kHandOrder); }
void GameSettings::setAiDifficulty(AiDifficulty v) {
  _setEnum(_aiDifficulty, v, kAiDifficultyNames, keys::kAiDifficulty);
}
void GameSettings::setSoundOn(bool v) { _setBool(_soundOn, v, keys::kSoundOn); }
void GameSettings::setHapticsOn(bool v) { _setBool(_hapticsOn, v, keys::kHapticsOn); }
void GameSettings::setHighlightPlayable(bool v) { _setBool(_highlightPlayable, v, keys::kHighlightPlayable); }
void GameSettings::setConfirmQuit(bool v) { _setBool(_confirmQuit, v, keys::kConfirmQuit); }
void GameSettings::setTutorialMode(bool v) { _setBool(_tutorialMode, v, keys::kTutorialMode); }
void GameSettings::setUndoEnabled(bool v) { _setBool(_undoEnabled, v, keys::kUndoEnabled); }
void GameSettings::setTapToClear(bool v) { _setBool(_tapToClear, v, keys::kTapToClear); }
void GameSettings::setTrickSeats(bool v) { _setBool(_trickSeats, v, keys::kTrickSeats); }
void GameSettings::setDragToTable(bool v) { _setBool(_dragToTable, v, keys::kDragToTable); }
void GameSettings::setHintOn(bool v) { _setBool(_hintOn, v, keys::kHintOn); }

// Consent follows at once, so turning reports off holds for the very next event.
void GameSettings::setCrashReportsOn(bool v) {
  if (_crashReportsOn == v) return;
  // Comes before _setBool, whose changed() then reaches listeners with the new consent already in
  // force.
  CrashReporter::setConsent(v);
  _setBool(_crashReportsOn, v, keys::kCrashReports);
}

void GameSettings::setRules(const GameRules& v) {
  _rules = v;
  // Stored as JSON text, the form _decodeRules() reads back in load().
  Storage::putString(keys::kRules, QString::fromStdString(v.toJson().dump()));
  emit changed();
}

// Goes through the setters, so each value that differs is written and announced by its own
// changed(). setRules() adds one even when nothing differed, so listeners must cope with several
// signals in a row.
void GameSettings::resetToDefaults() {
  setAiDifficulty(AiDifficulty::normal);
  setTapToClear(true);
  setTrickSeats(true);
  setDragToTable(true);
  setRules(GameRules{});
  setAnimationSpeed(AnimationSpeed::normal);
  setTableFelt(TableFelt::moss);
  setLanguage(AppLanguage::system);
  setHandOrder(HandOrder::ascending);
  setSoundOn(true);
  setHapticsOn(true);
  setHighlightPlayable(false);
  setConfirmQuit(true);
  setTutorialMode(true);
  setCrashReportsOn(true);
}

QLocale GameSettings::resolveLocale(const QStringList& preferred) const {
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  const QLocale english(QLocale::English);
  switch (_language) {
    case AppLanguage::english: return english;
    case AppLanguage::russian: return russian;
    case AppLanguage::system: break;
  }
  // Only the first preferred language counts: "ru-UA", "de" gives Russian as ru_RU, while "de",
  // "ru" gives English.
  if (preferred.isEmpty()) return english;
  // QLocale maps obsolete codes ("iw", "in", …) to the current ones.
  return QLocale(preferred.first()).language() == QLocale::Russian ? russian : english;
}

// The platform's list is fetched anew at each call, even when the language setting alone decides.
QLocale GameSettings::effectiveLocale() const { return resolveLocale(QLocale::system().uiLanguages()); }

TablePace GameSettings::pace() const {
  // The three tables are indexed by AnimationSpeed, so a new speed needs an entry at the same
  // position in each. Normal is 1 and gives 1.3, a beat of 400 and a hold of 1200.
  constexpr double kBase[] = {1.6, 1.3, 0.65, 0.05};
  constexpr int kHold[] = {1500, 1200, 600, 180};
  constexpr int kBeat[] = {500, 400, 200, 60};
  const int speed = static_cast<int>(_animationSpeed);
  // The beat is passed before the hold, the reverse of the declarations above; both are ints, so a
  // swap would still compile.
  return TablePace{kBase[speed], kBeat[speed], kHold[speed], _soundOn};
}

TableLook GameSettings::tableLook() const {
  const FeltColors felt = feltColors(_tableFelt);
  // The hand order travels as a flag that is true for descending.
  return TableLook{_handOrder == HandOrder::descending, _highlightPlayable, _trickSeats, felt.center, felt.edge};
}

}  // namespace tolvan
