/*
 * Turns the stored match totals into a table of figures, with rows for saving kept records and
 * resetting below it. The constructor and _rebuild() take the same path: shownTotals() first, then
 * the two kept records drawn from those totals, and the scaffold gets its widgets from _rows().
 * There each kTable entry becomes one line, its cells read through cellText() and worded by
 * statisticsCell(). _totals, _best and _worst are the state the rows read, so they must be fresh
 * before the scaffold rebuilds. Saving and resetting are coroutines launched on the UI executor,
 * and their callbacks check that the page still exists.
 */
#include "screens/statistics_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

#include "async/launch.h"
#include "core/game_settings.h"
#include "core/qt_executor.h"
#include "core/texts.h"
#include "game/saved_game.h"
#include "kit/dialogs.h"
#include "kit/game_skin.h"
#include "kit/icons.h"
#include "kit/navigator.h"
#include "kit/panels.h"
#include "kit/scaffolds.h"
#include "screens/record_file.h"

namespace tolvan {
namespace {

// Must equal the number of entries in kTable: with fewer entries the rest would hold null
// pointers, which cellText() and _rows() would call.
constexpr int kFigures = 10;
constexpr int kColumns = 5;  // four strengths and all of them
constexpr int kValueWidth = 74;

// The figures in table order: the title's key and how to read one strength's totals.
struct Figure {
  // A pointer to the text's method rather than the text itself, so each rebuild reads the title in
  // the language then in use.
  QString (S::*title)() const;
  // An empty result means there is nothing to show yet and ends up as a dash, which keeps it apart
  // from a real 0.
  std::optional<double> (*value)(const StrengthTotals&);
  bool average;
};

// The position here is the figure number that cellText() takes and that the object names
// StatsLine0 to StatsLine9 carry, so moving an entry changes both.
const Figure kTable[kFigures] = {
    {&S::statsPlayed, [](const StrengthTotals& t) -> std::optional<double> { return t.played; }, false},
    {&S::statsFinished, [](const StrengthTotals& t) -> std::optional<double> { return t.finished; }, false},
    {&S::statsAbandoned, [](const StrengthTotals& t) -> std::optional<double> { return t.abandoned; }, false},
    {&S::statsWon, [](const StrengthTotals& t) -> std::optional<double> { return t.won; }, false},
    {&S::statsTolvan, [](const StrengthTotals& t) -> std::optional<double> { return t.tolvan; }, false},
    {&S::statsHinted, [](const StrengthTotals& t) -> std::optional<double> { return t.hinted; }, false},
    {&S::statsSoloAverage, [](const StrengthTotals& t) { return averageMarks(t.soloMarks, t.soloRounds); }, true},
    {&S::statsDefenderAverage,
     [](const StrengthTotals& t) { return averageMarks(t.defenderMarks, t.defenderRounds); }, true},
    {&S::statsBest,
     [](const StrengthTotals& t) { return t.best ? std::optional<double>(*t.best) : std::nullopt; }, false},
    {&S::statsWorst,
     [](const StrengthTotals& t) { return t.worst ? std::optional<double>(*t.worst) : std::nullopt; }, false},
};

QLabel* text(const QString& s, int size, const QColor& color, Qt::Alignment align, bool bold = false) {
  auto* l = new QLabel(s);
  QFont font("Ropa");
  font.setPixelSize(size);
  font.setBold(bold);
  l->setFont(font);
  l->setAlignment(align | Qt::AlignVCenter);
  l->setStyleSheet(QString("color: %1; background: transparent;").arg(color.name()));
  return l;
}

// One line of the table: the figure's name, then a value per column.
QWidget* line(const QString& title, const QStringList& values, const QColor& titleColor, const QColor& valueColor,
              bool header) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(24, header ? 10 : 12, 24, header ? 6 : 12);
  layout->setSpacing(8);
  QLabel* name = text(title, 15, titleColor, Qt::AlignLeft);
  name->setWordWrap(true);
  // Only the name stretches. The five values take 5 × 74 px plus five gaps of 8, which is 410 px,
  // and the margins 48 more; the name wraps in what is left, so the columns line up from row to
  // row.
  layout->addWidget(name, 1);
  for (const QString& v : values) {
    QLabel* value = text(v, header ? 13 : 16, valueColor, Qt::AlignRight, !header);
    value->setFixedWidth(kValueWidth);
    layout->addWidget(value);
  }
  return row;
}

}  // namespace

AllTotals shownTotals() {
  // A local copy: the extra abandoned match below is only shown, not written back to the store.
  AllTotals totals = MatchStatistics::load();
  const auto match = MatchStatistics::trackedMatch();
  if (match && match->counted && !match->over) {
    const auto saved = SavedGame::load();
    // The seed ties the stored game to the tracked match. With a tracked seed of 7, a stored game
    // of seed 9 belongs to another match, so 7 counts as abandoned, just as when nothing is
    // stored.
    if (!saved || saved->match.snapshot.seed != match->seed) ++totals[static_cast<std::size_t>(match->strength)].abandoned;
  }
  return totals;
}

QString statisticsCell(std::optional<double> value, bool average) {
  if (!value) return QString::fromUtf8("—");
  // The cast drops any fraction: 12.0 reads "12", while as an average it would read "12.0".
  if (!average) return QString::number(static_cast<long long>(*value));
  // A minus sign, not a hyphen, where sweeps outweigh the marks taken.
  return QString::number(*value, 'f', 1).replace('-', QString::fromUtf8("−"));
}

// Members are initialised in the order the header declares them, so _totals has to stay declared
// before _best and _worst, which are computed from it.
StatisticsPage::StatisticsPage(QWidget* parent)
    : QWidget(parent),
      _totals(shownTotals()),
      _best(MatchStatistics::keptRecord(_totals, KeptMatch::best)),
      _worst(MatchStatistics::keptRecord(_totals, KeptMatch::worst)) {
  setObjectName("StatisticsPage");
  _scaffold = new SettingsScaffold(S::of().statsTitle(), [this] { return _rows(); },
                                   [this] {
                                     // Without a navigator around the page, going back does
                                     // nothing.
                                     if (auto* nav = Navigator::of(this)) nav->pop(this);
                                   },
                                   this);
  // A settings change may bring another language, so the title and the rows are all made anew. Qt
  // drops the connection when the page is destroyed.
  connect(&GameSettings::instance(), &GameSettings::changed, this, &StatisticsPage::_rebuild);
}

// A waiting confirmReset() holds its own share of the flag, so it can still read false here after
// the page is gone.
StatisticsPage::~StatisticsPage() { *_alive = false; }

void StatisticsPage::resizeEvent(QResizeEvent*) { _scaffold->setGeometry(rect()); }

void StatisticsPage::_rebuild() {
  _totals = shownTotals();
  _best = MatchStatistics::keptRecord(_totals, KeptMatch::best);
  _worst = MatchStatistics::keptRecord(_totals, KeptMatch::worst);
  _scaffold->setTitle(S::of().statsTitle());
  _scaffold->rebuild();
}

QString StatisticsPage::cellText(int figure, int column) const {
  if (figure < 0 || figure >= kFigures || column < 0 || column >= kColumns) return {};
  // Column 4 has no entry of its own in _totals; it is combined from the strengths at each call,
  // so it can't drift from them.
  const StrengthTotals t = column == 4 ? combinedTotals(_totals) : _totals[static_cast<std::size_t>(column)];
  return statisticsCell(kTable[figure].value(t), kTable[figure].average);
}

QList<QWidget*> StatisticsPage::_rows() {
  const S s = S::of();
  const GameSkin& skin = GameSkin::of(this);
  QList<QWidget*> lines;
  // The captions must follow the column order of cellText(): the strengths by index, then all of
  // them.
  lines.append(line({}, {s.settingsDifficultyEasy(), s.settingsDifficultyNormal(), s.settingsDifficultyHard(),
                         s.settingsDifficultyMaster(), s.statsAll()},
                    skin.mutedColor, skin.mutedColor, true));
  for (int f = 0; f < kFigures; ++f) {
    QStringList values;
    for (int c = 0; c < kColumns; ++c) values.append(cellText(f, c));
    QWidget* l = line((s.*kTable[f].title)(), values, skin.textColor, QColor(0xE0A868), false);
    l->setObjectName(QString("StatsLine%1").arg(f));
    lines.append(l);
  }
  auto* table = new PanelSection(QString(), lines);
  table->setObjectName("StatsTable");

  QPointer<StatisticsPage> self(this);
  auto* reset = new SettingsLinkRow(s.statsReset(), Icon::restore, [self] {
    if (self) launch(uiExecutor(), self->confirmReset());
  }, true);
  reset->setObjectName("StatsResetRow");
  QList<QWidget*> sections{table};
  // No section at all until some strength has a best result. After that, one shared reason stands
  // in when neither record is kept; if just one is missing, _keptRow() puts a reason in that row
  // alone.
  if (combinedTotals(_totals).best) {
    const QList<QWidget*> rows = _best || _worst ? QList<QWidget*>{_keptRow(KeptMatch::best), _keptRow(KeptMatch::worst)}
                                                 : QList<QWidget*>{_reason(s.statsNoRecords(), "StatsNoRecords")};
    sections.append(new PanelSection(s.statsRecordsTitle(), rows));
  }
  sections.append(new PanelSection(QString(), {reset}));
  return sections;
}

// Why there is no record to save, in a row's place.
QWidget* StatisticsPage::_reason(const QString& why, const char* name) {
  QLabel* reason = text(why, 14, GameSkin::of(this).mutedColor, Qt::AlignLeft);
  reason->setWordWrap(true);
  reason->setContentsMargins(20, 10, 20, 10);
  reason->setObjectName(name);
  return reason;
}

// "Save record…" of the best or worst match, or why there is none to save.
QWidget* StatisticsPage::_keptRow(KeptMatch which) {
  const S s = S::of();
  const bool best = which == KeptMatch::best;
  const std::optional<MatchRecord>& record = best ? _best : _worst;
  if (!record) {
    return best ? _reason(s.statsNoBestRecord(), "StatsNoBestRecord")
                : _reason(s.statsNoWorstRecord(), "StatsNoWorstRecord");
  }
  QPointer<StatisticsPage> self(this);
  auto* row = new SettingsLinkRow(best ? s.statsSaveBest() : s.statsSaveWorst(), Icon::chevronRight, [self, which] {
    if (!self) return;
    // Looked up again at the click instead of captured, because a rebuild may have replaced or
    // cleared the record since the row was made.
    const std::optional<MatchRecord>& kept = which == KeptMatch::best ? self->_best : self->_worst;
    if (kept) launch(uiExecutor(), askSaveRecordFile(self, *kept, self->chooseRecordFile));
  });
  row->setObjectName(best ? "StatsSaveBest" : "StatsSaveWorst");
  return row;
}

Task<void> StatisticsPage::confirmReset() {
  // Copied before the first suspension: the page may be destroyed while the question is open, and
  // then no member may be touched, _alive included.
  auto alive = _alive;
  const S s = S::of();
  Task<bool> ask = showAppConfirm(this, s.statsResetTitle(), s.statsResetBody(), s.statsResetConfirm());
  const bool yes = co_await std::move(ask);
  // A refusal or a vanished page ends here with the stored statistics untouched.
  if (!yes || !*alive) co_return;
  // The reset comes first because _rebuild() loads the totals from the store again.
  MatchStatistics::reset();
  _rebuild();
}

}  // namespace tolvan
