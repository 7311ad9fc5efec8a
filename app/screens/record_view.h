// A match record opened from a file: its rounds on the score sheet over the
// felt, under the record's own title with its deal number and strength, and
// each round's look back with every hand open from its row. Esc closes a
// round's look back, then the screen.
#pragma once

#include <QStringList>
#include <QWidget>

#include "async/task.h"
#include "kit/navigator.h"
#include "record/match_record.h"

namespace tolvan {

class RoundReview;
class ScoreSheet;

class RecordView : public QWidget, public BackHandler {
  Q_OBJECT

 public:
  // record has replayed: its rounds are the ones scored.
  RecordView(MatchRecord record, std::vector<RoundRecord> rounds, QWidget* parent = nullptr);

  ScoreSheet* sheet() const { return _sheet; }
  RoundReview* review() const { return _review; }
  void showReview(int index);
  bool handleBack() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _closeReview();
  void _leave();

  MatchRecord _record;
  std::vector<RoundRecord> _rounds;
  QStringList _names;
  ScoreSheet* _sheet = nullptr;
  RoundReview* _review = nullptr;
};

// Reads and replays the record at path and shows it over context's screens;
// a file that does not read or replay gets its message instead.
Task<void> openRecordFile(QWidget* context, QString path);

}  // namespace tolvan
