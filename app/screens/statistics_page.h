// The person's statistics against the computer: a line per figure with a
// column per strength and one for all of them, the records of the best and
// the worst match while they are kept, and a reset that asks first.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QWidget>

#include "async/task.h"
#include "core/match_statistics.h"

namespace tolvan {

class SettingsScaffold;

// The stored totals, with the match in progress counted as abandoned once
// its stored game is gone (discarded by a change of the rules or an online
// game): it can no longer be resumed, and the next match would count it so.
AllTotals shownTotals();
// How one figure reads in the table: a count, an average with one decimal, or a dash for none.
QString statisticsCell(std::optional<double> value, bool average);

class StatisticsPage : public QWidget {
  Q_OBJECT
 public:
  explicit StatisticsPage(QWidget* parent = nullptr);
  ~StatisticsPage() override;
  SettingsScaffold* scaffold() const { return _scaffold; }
  // The text in a figure's line (0 played … 9 worst) and column (0 easy … 3 master, 4 all).
  QString cellText(int line, int column) const;
  // Asks, then resets; for the reset row and tests.
  Task<void> confirmReset();
  // Where a kept match's record goes; by default a save dialog. Tests give a path.
  std::function<QString()> chooseRecordFile;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QList<QWidget*> _rows();
  QWidget* _keptRow(KeptMatch which);
  QWidget* _reason(const QString& why, const char* name);
  void _rebuild();

  SettingsScaffold* _scaffold;
  AllTotals _totals;
  std::optional<MatchRecord> _best, _worst;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace tolvan
