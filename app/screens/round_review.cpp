/*
 * Shows a played round as steps over a dimmed backdrop and fills in a solver's verdicts on one
 * seat's decisions as they arrive. The constructor turns the round into _steps, builds the panel
 * and starts the worker; _onVerdict stores a verdict under its step index and redraws. Buttons,
 * keys and slider meet in setStep, after which _show rebuilds labels, verdict lines and board from
 * _step, _steps and _verdicts. Step 0 is the deal, and a later step n is the trick with index n -
 * 1. Empty _steps mean the round did not replay: the dealt cards are still drawn, without
 * verdicts.
 */
#include "screens/round_review.h"

#include <algorithm>

#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTextDocumentFragment>
#include <QSlider>
#include <QVBoxLayout>

#include "core/card_words.h"
#include "core/game_settings.h"
#include "core/qt_executor.h"
#include "core/texts.h"
#include "kit/buttons.h"
#include "kit/focus_ring.h"
#include "kit/game_panel.h"
#include "neural/review_worker.h"
#include "screens/game_buttons.h"
#include "table/card_component.h"

namespace tolvan {
namespace {

// The gap kept on both sides of the panel, so its width and height each give up 32 pixels to it.
constexpr int kMargin = 16;
// Scene units, not pixels: BoardView scales the 820 × 350 board to the room it has, so the
// positions in _drawBoard hold at any window size.
constexpr double kBoardWidth = 820;
constexpr double kBoardHeight = 350;
constexpr double kCardScale = 0.6;  // a card is 54 × 81 on the board
constexpr double kCardWidth = 90 * kCardScale;
constexpr double kCardHeight = 135 * kCardScale;

// Strings rather than QColor, because they go into style sheets and HTML spans as well as brushes.
// On the verdict lines kGood marks a best decision and kWarm one that cost something; on the board
// kAmber marks the soloist's name and the line about who took the trick.
const QString kText = "#F2EFE2";
const QString kMuted = "#A9AE92";
const QString kAmber = "#E0A868";
const QString kGood = "#A8C878";
const QString kWarm = "#EF8A6A";

// Wraps by default; the step and progress labels turn that off again to stay on one line.
QLabel* textLabel(const QString& text, const QFont& font, const QString& color, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setFont(font);
  l->setWordWrap(true);
  l->setStyleSheet("color: " + color + "; background: transparent;");
  return l;
}

// The slider of the steps, with the skin's focus ring.
class StepSlider : public QSlider {
 public:
  explicit StepSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    makeKeyboardFocusable(this);
    setStyleSheet(
        "QSlider::groove:horizontal { height: 4px; background: #4A5433; border-radius: 2px; }"
        "QSlider::handle:horizontal { width: 16px; margin: -7px 0; background: #E0A868; border-radius: 8px; }"
        "QSlider { background: transparent; }");
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    // The base class paints first, so the ring lies over the groove and handle.
    QSlider::paintEvent(event);
    QPainter p(this);
    paintFocusRing(p, this, QRectF(rect()).adjusted(1, 1, -1, -1), 7);
  }
};

// The board always shows the whole scene, as large as it fits.
class BoardView : public QGraphicsView {
 public:
  BoardView(QGraphicsScene* scene, QWidget* parent) : QGraphicsView(scene, parent) {}

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QGraphicsView::resizeEvent(event);
    // The fit depends on the viewport's size, so it is worked out again after the base class has
    // handled the resize.
    fitInView(sceneRect(), Qt::KeepAspectRatio);
  }
};

// A negative count is not a number of marks lost but the sign for a wiped score, which has wording
// of its own.
QString marksWords(int marks, const S& s) {
  if (marks < 0) return s.reviewWiped();
  return s.marksDelta(marks);
}

QString outcomeWords(const ReviewLine& line, bool soloist, const S& s) {
  return s.reviewOutcome(marksWords(line.marks, s), line.sidePoints(soloist));
}

// Names just the parts that are above zero. With 2 marks and 0 points it gives the marks alone;
// with neither above zero it falls through to the points wording.
QString costWords(const Verdict& v, const S& s) {
  const int marks = v.marksCost();
  const int points = v.pointsCost();
  if (marks > 0 && points > 0) return s.reviewCostBoth(s.reviewCostMarks(marks), s.reviewCostPoints(points));
  if (marks > 0) return s.reviewCostMarks(marks);
  return s.reviewCostPoints(points);
}

// The text is escaped here, so callers pass plain text and must not escape it first. Both values
// go through one arg call, which keeps a percent sign in the text from being taken for a
// placeholder.
QString colored(const QString& text, const QString& color) {
  return QString("<span style=\"color:%1\">%2</span>").arg(color, text.toHtmlEscaped());
}

}  // namespace

RoundReview::RoundReview(RoundReviewOptions options, QWidget* parent)
    : QWidget(parent), _options(std::move(options)) {
  setObjectName("roundReview");
  setFocusPolicy(Qt::StrongFocus);
  // A round that cannot be replayed still opens. With _steps empty, replayable() is false,
  // stepCount() is 1, no worker starts and the play-again button is left out.
  try {
    _steps = roundSteps(_options.round);
  } catch (const RoundReviewError&) {
    _steps.clear();
  }
  // Counts the decisions that will get a verdict. It is the progress bar's maximum and decides
  // whether a worker is needed.
  for (const RoundStep& s : _steps) {
    if (s.seat == _options.seat) ++_judged;
  }
  const S s = S::of();
  auto* panel = new GamePanel(this);
  panel->setObjectName("roundReviewPanel");
  _panel = panel;
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(18, 14, 18, 12);
  column->setSpacing(6);
  QLabel* title = textLabel(s.reviewTitle(_options.roundNumber), titleFont(19), kAmber, panel);
  title->setAlignment(Qt::AlignHCenter);
  column->addWidget(title);
  QLabel* hindsight = textLabel(s.reviewHindsight(), bodyFont(12), kMuted, panel);
  hindsight->setObjectName("reviewHindsight");
  hindsight->setAlignment(Qt::AlignHCenter);
  column->addWidget(hindsight);

  _scene.setSceneRect(0, 0, kBoardWidth, kBoardHeight);
  _view = new BoardView(&_scene, panel);
  _view->setObjectName("reviewBoard");
  _view->setFrameShape(QFrame::NoFrame);
  // Without focus the view cannot take the arrow keys for scrolling, and they stay free for
  // stepping.
  _view->setFocusPolicy(Qt::NoFocus);
  _view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _view->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  _view->setBackgroundBrush(QColor(GameSettings::instance().feltBaseColor()));
  _view->setStyleSheet("border-radius: 8px;");
  _view->setMinimumHeight(120);
  column->addWidget(_view, 1);

  auto* nav = new QHBoxLayout;
  nav->setSpacing(10);
  auto* back = new DialogButton(QString::fromUtf8("◀"), [this] { setStep(_step - 1); }, panel);
  back->setObjectName("reviewPrevious");
  back->setToolTip(s.reviewPrevious());
  back->setFixedWidth(48);
  _slider = new StepSlider(panel);
  _slider->setObjectName("reviewSlider");
  // Seven tricks make eight steps and a range of 0 to 7. A round without steps gives 0 to 0, so
  // the slider cannot move.
  _slider->setRange(0, std::max(0, stepCount() - 1));
  _slider->setPageStep(1);
  // The slider and setStep call each other. When a button sets step 3, setValue(3) comes back here
  // as setStep(3), which finds step and slider already equal and returns, so the loop ends after
  // one turn.
  connect(_slider, &QSlider::valueChanged, this, [this](int v) { setStep(v); });
  auto* next = new DialogButton(QString::fromUtf8("▶"), [this] { setStep(_step + 1); }, panel);
  next->setObjectName("reviewNext");
  next->setToolTip(s.reviewNext());
  next->setFixedWidth(48);
  _stepLabel = textLabel(QString(), titleFont(14), kText, panel);
  _stepLabel->setObjectName("reviewStep");
  _stepLabel->setWordWrap(false);
  _stepLabel->setMinimumWidth(150);
  nav->addWidget(back);
  nav->addWidget(_slider, 1);
  nav->addWidget(next);
  nav->addWidget(_stepLabel);
  column->addLayout(nav);

  _verdictBox = textLabel(QString(), bodyFont(14), kText, panel);
  _verdictBox->setObjectName("reviewVerdicts");
  _verdictBox->setTextFormat(Qt::RichText);
  // Room for three lines is held even when the text is shorter, so the board above does not change
  // size between most steps.
  _verdictBox->setMinimumHeight(QFontMetrics(bodyFont(14)).lineSpacing() * 3);
  _verdictBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  column->addWidget(_verdictBox);

  auto* progressRow = new QHBoxLayout;
  _progress = new QProgressBar(panel);
  _progress->setObjectName("reviewProgress");
  // The maximum is at least 1, because QProgressBar shows a range of 0 to 0 as a moving busy bar.
  _progress->setRange(0, std::max(1, _judged));
  _progress->setTextVisible(false);
  _progress->setFixedHeight(6);
  _progress->setStyleSheet(
      "QProgressBar { background: #333A23; border: none; border-radius: 3px; }"
      "QProgressBar::chunk { background: #E0A868; border-radius: 3px; }");
  _progressLabel = textLabel(QString(), bodyFont(12), kMuted, panel);
  _progressLabel->setWordWrap(false);
  progressRow->addWidget(_progress, 1);
  progressRow->addWidget(_progressLabel);
  column->addLayout(progressRow);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  buttons->addStretch(1);
  QWidget* again = nullptr;
  if (_options.playAgain && replayable()) {
    auto* b = new DialogButton(s.reviewPlayAgain(), [this] { _options.playAgain(); }, panel);
    b->setObjectName("reviewPlayAgain");
    b->setMinimumWidth(180);
    buttons->addWidget(b);
    again = b;
  }
  auto* close = new DialogButton(s.reviewClose(), [this] { _close(); }, panel);
  close->setObjectName("reviewClose");
  close->setFixedWidth(132);
  buttons->addWidget(close);
  buttons->addStretch(1);
  column->addLayout(buttons);

  // The ring that focusNextPrevChild walks, in the order the controls appear. A new control has to
  // be added here to be reached with Tab.
  _tabOrder = {back, _slider, next};
  if (again) _tabOrder.push_back(again);
  _tabOrder.push_back(close);
  // Focus given to the review lands on the close button.
  setFocusProxy(close);

  // The listener ends in _onVerdict and _show, which touch widgets, and Qt allows that on the GUI
  // thread alone; the worker is therefore handed a function that posts to uiExecutor(). The
  // listener also holds this, so the worker must not outlive the review.
  if (replayable() && _judged > 0) {
    ReviewWorker::Listener listener;
    listener.verdict = [this](const Verdict& v) { _onVerdict(v); };
    listener.done = [this] { _show(); };
    _worker = std::make_unique<ReviewWorker>(
        _options.round, _options.seat, [](std::function<void()> fn) { uiExecutor().post(std::move(fn)); },
        std::move(listener));
  }
  // Needed for the first picture: setStep(0) would return early here, since step and slider
  // already stand at 0.
  _show();
}

RoundReview::~RoundReview() {
  // Stops the worker before the board's items go.
  _worker.reset();
}

// The highest trick index plus one is the number of tricks, and the deal adds one more step: a
// last index of 6 gives 7 tricks and 8 steps.
int RoundReview::stepCount() const {
  if (_steps.empty()) return 1;
  int tricks = 0;
  for (const RoundStep& s : _steps) tricks = std::max(tricks, s.trickIndex + 1);
  return tricks + 1;
}

void RoundReview::setStep(int step) {
  // Callers may step past either end: from step 0 the back button asks for -1 and stays at 0.
  step = std::clamp(step, 0, stepCount() - 1);
  // The slider is compared too, so a slider that disagrees with _step is still brought into line.
  if (step == _step && _slider->value() == step) return;
  _step = step;
  _slider->setValue(step);
  _show();
}

// Relies on _steps being in playing order, so the first match is the card that was led.
int RoundReview::_firstOfTrick(int trick) const {
  for (std::size_t i = 0; i < _steps.size(); ++i) {
    if (_steps[i].kind == StepKind::play && _steps[i].trickIndex == trick) return static_cast<int>(i);
  }
  return -1;
}

// Sorted as the table sorts the person's hand: diamonds, hearts, spades, then the trumps, each rising.
// At a trick, the cards the seat still holds besides its card in the middle.
CardList RoundReview::shownHand(int seat) const {
  CardList hand;
  if (_steps.empty()) {
    hand = _options.round.deal.hands[static_cast<std::size_t>(seat)];
  } else if (_step == 0) {
    // The hands as they stood at the first decision, before a widow or put-back choice changed
    // them.
    hand = _steps.front().hands[static_cast<std::size_t>(seat)];
  } else if (const int first = _firstOfTrick(_step - 1); first >= 0) {
    // What the seat holds once its card of this trick lies in the middle.
    hand = _steps[static_cast<std::size_t>(first)].hands[static_cast<std::size_t>(seat)];
    // The hands are those at the lead, while a seat's own card may fall up to two steps later, so
    // the three plays from there are searched. For the last to play, the card sits at first + 2.
    // The bound on _steps.size() covers a trick that broke off.
    for (std::size_t i = static_cast<std::size_t>(first); i < _steps.size() && i < static_cast<std::size_t>(first) + 3; ++i) {
      const RoundStep& st = _steps[i];
      if (st.seat != seat) continue;
      const Card played = std::get<PlayDecision>(st.decision).card;
      if (auto* it = std::find(hand.begin(), hand.end(), played); it != hand.end()) hand.erase(it);
    }
  }
  // Suit group decides first and the card's number within it, so the order does not depend on how
  // the hand was stored.
  std::sort(hand.begin(), hand.end(), [](Card a, Card b) {
    return group(a) != group(b) ? group(a) < group(b) : a.number() < b.number();
  });
  return hand;
}

void RoundReview::_onVerdict(const Verdict& verdict) {
  // Keyed by step index, so a repeated verdict replaces the earlier one and verdictsDone() counts
  // distinct decisions.
  _verdicts[verdict.step] = verdict;
  _show();
}

void RoundReview::_show() {
  const S s = S::of();
  if (_steps.empty()) {
    _stepLabel->setText(s.reviewDeal());
  } else if (_step == 0) {
    _stepLabel->setText(s.reviewDeal());
  } else {
    _stepLabel->setText(s.reviewTrick(_step, stepCount() - 1));
  }
  _verdictBox->setText(_lines());
  // With 5 of 9 verdicts in, the bar stands at 5 and is visible; at 9 of 9, or without a worker,
  // bar and label are hidden.
  const bool working = _worker && verdictsDone() < _judged;
  _progress->setValue(verdictsDone());
  _progress->setVisible(working);
  _progressLabel->setVisible(working);
  _progressLabel->setText(s.reviewProgress(verdictsDone(), _judged));
  _drawBoard();
}

// Taken from the same HTML the box is given, with colours dropped and breaks kept, so the two
// cannot drift apart.
QString RoundReview::verdictText() const { return QTextDocumentFragment::fromHtml(_lines()).toPlainText(); }

QString RoundReview::_lines() const {
  const S s = S::of();
  if (_steps.empty()) return colored(s.reviewUnavailable(), kMuted);
  QStringList lines;
  for (std::size_t i = 0; i < _steps.size(); ++i) {
    const RoundStep& st = _steps[i];
    if (st.seat != _options.seat) continue;
    // At the deal this picks the widow and put-back decisions; at step 3 it picks plays whose
    // trickIndex is 2.
    const bool here = _step == 0 ? st.kind != StepKind::play : st.kind == StepKind::play && st.trickIndex == _step - 1;
    if (here) lines << _line(static_cast<int>(i));
  }
  // Reached when the judged seat decided nothing in this step, for example when the choice about
  // the widow was another seat's.
  if (lines.isEmpty()) return colored(s.reviewNothing(), kMuted);
  return lines.join("<br>");
}

// "You played 10♥ — Cost 2 marks: with all hands open, A♥ does better".
QString RoundReview::_line(int index) const {
  const S s = S::of();
  const RoundStep& st = _steps[static_cast<std::size_t>(index)];
  QString what;
  switch (st.kind) {
    case StepKind::widow:
      what = std::get<TakeWidowDecision>(st.decision).take ? s.reviewTook() : s.reviewRefused();
      break;
    case StepKind::putBack:
      what = s.reviewPutBack(shortCardsText(std::get<DiscardDecision>(st.decision).cards, s));
      break;
    case StepKind::play:
      what = s.reviewPlayed(shortCardText(std::get<PlayDecision>(st.decision).card, s));
      break;
  }
  QString line = QString("<b>%1</b> — ").arg(what.toHtmlEscaped());
  const auto found = _verdicts.find(index);
  // The decision itself is known from the replay, so it shows at once, and a waiting note stands
  // in until the verdict for this index arrives.
  if (found == _verdicts.end()) return line + colored(s.reviewWorking(), kMuted);
  const Verdict& v = found->second;
  if (v.isBest()) {
    line += colored(s.reviewBest(), kGood);
  } else {
    // Names the stronger choice in the form that fits the decision: taking or refusing, the cards
    // to put back, or one card.
    QString better;
    switch (v.kind) {
      case StepKind::widow: better = v.bestIsTake ? s.reviewTaking() : s.reviewRefusing(); break;
      case StepKind::putBack: better = shortCardsText(v.bestPutBack, s); break;
      case StepKind::play: better = shortCardText(v.bestCard, s); break;
    }
    line += colored(s.reviewCost(costWords(v, s), better), kWarm);
  }
  // A widow decision gets a second line comparing both choices, even when the best one was made.
  // Both outcomes are told from the soloist's side, hence the true in each call.
  if (v.kind == StepKind::widow) {
    line += "<br>" + colored(s.reviewChoice(outcomeWords(v.take, true, s), outcomeWords(v.refuse, true, s)), kMuted);
  }
  return line;
}

void RoundReview::_drawBoard() {
  // clear() deletes the items it held, so no pointer to a card or text may be kept from one
  // drawing to the next.
  _scene.clear();
  const QString language = GameSettings::instance().effectiveLocale().name().left(2);
  const TableArt art{CardArt::deckNow(language), CardArt::loadDeckSprites()};
  // -1 matches no seat, so without steps no name gets the solo suffix or the amber colour.
  const int soloist = _steps.empty() ? -1 : _steps.front().soloist;
  auto addCard = [&](Card c, double x, double y, const QString& tag) {
    auto* item = new CardComponent(c, art, kCardScale);
    item->setPos(x, y);
    item->setLayoutY(y);
    if (!tag.isEmpty()) item->setSeatTag(tag);
    _scene.addItem(item);
    return item;
  };
  // With right set, x is the text's right edge, and the text is moved left by its own width.
  auto addText = [&](const QString& text, double x, double y, const QString& color, bool right = false) {
    auto* t = _scene.addSimpleText(text, bodyFont(13));
    t->setBrush(QColor(color));
    t->setPos(right ? x - t->boundingRect().width() : x, y);
  };
  auto name = [&](int seat) {
    QString n = _options.names.value(seat);
    if (seat == soloist) n += " · " + S::of().roundScoreSolo();
    return n;
  };
  // The hands: seat 1 upper left, seat 2 upper right, the person below.
  const double top = 28;
  // Works out to 350 - 81 - 10 = 259, with the name 20 above it.
  const double bottom = kBoardHeight - kCardHeight - 10;
  for (int seat : {1, 2}) {
    const CardList hand = shownHand(seat);
    const double step = 26;
    // Cards overlap, showing 26 units apart. Seven cards take 54 + 6 × 26 = 210, so seat 2 starts
    // at 820 - 16 - 210 = 594 and ends level with its name. The max keeps an empty hand from
    // giving a width below one card.
    const double width = kCardWidth + step * std::max<qsizetype>(0, static_cast<qsizetype>(hand.size()) - 1);
    const double x0 = seat == 1 ? 16 : kBoardWidth - 16 - width;
    addText(name(seat), seat == 1 ? 16 : kBoardWidth - 16, 6, seat == soloist ? kAmber : kText, seat == 2);
    for (std::size_t i = 0; i < hand.size(); ++i) addCard(hand[i], x0 + static_cast<double>(i) * step, top, {});
  }
  {
    // The lower row is seat 0, whichever seat is being judged. Its wider spacing gives seven cards
    // a width of 294 and a start at 263.
    const CardList hand = shownHand(0);
    const double step = 40;
    const double width = kCardWidth + step * std::max<qsizetype>(0, static_cast<qsizetype>(hand.size()) - 1);
    const double x0 = (kBoardWidth - width) / 2;
    addText(name(0), x0, bottom - 20, soloist == 0 ? kAmber : kText);
    for (std::size_t i = 0; i < hand.size(); ++i) addCard(hand[i], x0 + static_cast<double>(i) * step, bottom, {});
  }
  // The middle: the widow and the put-back at the deal, else the step's trick.
  const double middle = 126;
  const S s = S::of();
  if (_step == 0 || _steps.empty()) {
    const CardList& widow = _options.round.deal.widow;
    // Starts at 410 - 180 - 10 = 220 and moves on 60 per card. After three widow cards x is 400,
    // and the gap of 20 puts the first put-back card at 420.
    double x = kBoardWidth / 2 - 3 * (kCardWidth + 6) - 10;
    addText(s.reviewWidow(), x, middle - 20, kMuted);
    for (Card c : widow) {
      addCard(c, x, middle, {});
      x += kCardWidth + 6;
    }
    for (const RoundStep& st : _steps) {
      if (st.kind != StepKind::putBack) continue;
      x += 20;
      addText(s.reviewPutBackTitle(), x, middle - 20, kMuted);
      for (Card c : std::get<DiscardDecision>(st.decision).cards) {
        addCard(c, x, middle, {});
        x += kCardWidth + 6;
      }
    }
    // Ends the deal here; the code below looks up trick _step - 1, which does not exist at step 0.
    return;
  }
  const int first = _firstOfTrick(_step - 1);
  if (first < 0) return;
  // A copy, so adding the plays leaves the stored step unchanged. It must start without plays,
  // because the winner loop below pairs trick.plays[i] with played[i].
  Trick trick = _steps[static_cast<std::size_t>(first)].trick;
  std::vector<CardComponent*> played;
  // The three cards stand at 321, 383 and 445, each under the name of the seat that played it.
  double x = kBoardWidth / 2 - 1.5 * kCardWidth - 8;
  for (std::size_t i = static_cast<std::size_t>(first); i < _steps.size() && trick.plays.size() < 3; ++i) {
    const RoundStep& st = _steps[i];
    const Card c = std::get<PlayDecision>(st.decision).card;
    trick.add(st.seat, c);
    played.push_back(addCard(c, x, middle, _options.names.value(st.seat)));
    x += kCardWidth + 8;
  }
  // An unfinished trick shows its cards but no winner, and winner() is read after this check
  // alone.
  if (trick.complete()) {
    const int winner = trick.winner()->seat;
    for (std::size_t i = 0; i < trick.plays.size(); ++i) {
      if (trick.plays[i].seat == winner) played[i]->setFocusMark(true);
    }
    const QString taken = winner == 0 ? s.trickWonByYou(trick.points()) : s.trickWonBy(_options.names.value(winner), trick.points());
    addText(taken, kBoardWidth / 2 + 1.5 * kCardWidth + 24, middle + kCardHeight / 2 - 9, kAmber);
  }
}

void RoundReview::_close() {
  // The review does not hide or delete itself; that is left to the callback, and without one
  // nothing happens.
  if (_options.close) _options.close();
}

void RoundReview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0, 0, 0, 0x8C));
}

void RoundReview::resizeEvent(QResizeEvent*) {
  // The panel is centred and capped at 860 × 640. In a widget of 1000 × 600 it gets 860 × 568,
  // placed at 70, 16.
  const int w = std::min(width() - 2 * kMargin, 860);
  const int h = std::min(height() - 2 * kMargin, 640);
  _panel->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void RoundReview::keyPressEvent(QKeyEvent* event) {
  // Keys handled here return without reaching the base class, which would pass them on to the
  // parent.
  switch (event->key()) {
    case Qt::Key_Escape: _close(); return;
    case Qt::Key_Left: setStep(_step - 1); return;
    case Qt::Key_Right: setStep(_step + 1); return;
    case Qt::Key_Home: setStep(0); return;
    case Qt::Key_End: setStep(stepCount() - 1); return;
    default: QWidget::keyPressEvent(event);
  }
}

// Tab goes round the review's own controls: nothing under it takes input while it is open.
bool RoundReview::focusNextPrevChild(bool next) {
  cycleFocus(_tabOrder, next);
  // Returning true tells Qt the move is done, so it does not look for a next widget outside the
  // review.
  return true;
}

// A tap beside the panel closes the review.
void RoundReview::mousePressEvent(QMouseEvent* event) {
  // Presses that a label inside the panel ignores travel up to here too, with their position
  // mapped to this widget; the geometry check keeps those from closing the review.
  if (!_panel->geometry().contains(event->position().toPoint())) _close();
}

}  // namespace tolvan
