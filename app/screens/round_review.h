// The review of a scored round with every hand open, step by step (the deal,
// then each trick): the three hands, the widow or the trick, and for each of
// the person's decisions in that step the exact solver's verdict, labelled as
// hindsight. The verdicts are worked out on a thread of their own and filled
// in as they arrive, with a progress bar; the round itself shows at once.
// Left and Right step (so do the buttons and the slider), Esc or Close closes.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QGraphicsScene>
#include <QStringList>
#include <QWidget>

#include "neural/round_review.h"

class QGraphicsView;
class QLabel;
class QProgressBar;
class QSlider;

namespace tolvan {

class ReviewWorker;

struct RoundReviewOptions {
  QStringList names;
  PlayedRound round;
  int roundNumber = 1;  // counted from 1
  int seat = 0;         // whose decisions are judged
  std::function<void()> close;
  std::function<void()> playAgain;  // none: the button is not offered
};

class RoundReview : public QWidget {
 public:
  RoundReview(RoundReviewOptions options, QWidget* parent);
  ~RoundReview() override;

  // 0 is the deal (widow and put-back), 1 … 7 the tricks.
  int step() const { return _step; }
  int stepCount() const;
  void setStep(int step);
  int verdictsDone() const { return static_cast<int>(_verdicts.size()); }
  int verdictCount() const { return _judged; }
  bool replayable() const { return !_steps.empty(); }
  // What the verdict box says now.
  QString verdictText() const;
  QWidget* panel() const { return _panel; }
  // The cards the board shows for a seat at this step, in the order shown.
  CardList shownHand(int seat) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void _show();
  void _drawBoard();
  void _onVerdict(const Verdict& verdict);
  QString _lines() const;
  QString _line(int index) const;
  // The step index of the first card of trick t (0-based), or -1.
  int _firstOfTrick(int trick) const;
  void _close();

  RoundReviewOptions _options;
  std::vector<RoundStep> _steps;  // empty when the round does not replay
  std::map<int, Verdict> _verdicts;
  int _judged = 0;
  int _step = 0;
  std::unique_ptr<ReviewWorker> _worker;

  QWidget* _panel = nullptr;
  QGraphicsScene _scene;
  QGraphicsView* _view = nullptr;
  QSlider* _slider = nullptr;
  QLabel* _stepLabel = nullptr;
  QLabel* _verdictBox = nullptr;
  QLabel* _progressLabel = nullptr;
  QProgressBar* _progress = nullptr;
  std::vector<QWidget*> _tabOrder;
};

}  // namespace tolvan
