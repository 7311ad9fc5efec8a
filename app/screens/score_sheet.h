// The round-by-round sheet of a match over the table: for each round its
// soloist, the widow taken or refused, both sides' points and the marks each
// seat took, then the marks in all. Esc, its button or a tap beside it closes it.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include <QStringList>
#include <QWidget>

#include "rules/match_engine.h"

class QLabel;

namespace tolvan {

struct ScoreSheetRow {
  int round = 0;  // counted from 1
  int soloist = 0;
  bool widowTaken = false;
  int soloPoints = 0;
  int pairPoints = 0;
  Marks added{};

  friend bool operator==(const ScoreSheetRow&, const ScoreSheetRow&) = default;
};

std::vector<ScoreSheetRow> scoreSheetRows(const std::vector<RoundRecord>& rounds);

class ScoreSheet : public QWidget {
 public:
  // The columns of a round's line; the line of totals fills only the marks.
  enum Column { round, soloist, widow, soloPoints, pairPoints, marks0, marks1, marks2, columnCount };

  // A round's look back with all cards open, offered on the rows whose round can have one (index 0 first).
  struct Review {
    std::function<bool(int)> can;
    std::function<void(int)> open;
  };

  // A seat's marks in all show in red once they reach the limit of rules.
  ScoreSheet(const QStringList& names, const std::vector<RoundRecord>& rounds, const GameRules& rules,
             std::function<void()> close, QWidget* parent, Review review = {});
  // The text shown in a cell; line rounds.size() is the line of totals.
  QString cellText(int line, Column column) const;
  int lineCount() const { return static_cast<int>(_cells.size()); }
  QWidget* panel() const { return _panel; }
  // The rows' review links, by line; null where the round has none.
  QWidget* reviewLink(int line) const;
  // A title in place of "Score sheet", and a line under it (empty: none).
  void setHeading(const QString& title, const QString& note);
  QString title() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void _close();

  std::function<void()> _onClose;
  QWidget* _panel = nullptr;
  QLabel* _title = nullptr;
  QLabel* _note = nullptr;
  std::vector<std::array<QLabel*, columnCount>> _cells;
  std::vector<QWidget*> _reviewLinks;  // by line
};

}  // namespace tolvan
