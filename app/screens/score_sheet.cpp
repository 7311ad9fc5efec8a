/*
 * Shows a match's rounds as a grid in a centred panel over a dimmed background. The constructor
 * builds all labels once from scoreSheetRows and keeps them by line in _cells, with the review
 * links in _reviewLinks under the same line numbers; afterwards only the heading can change.
 * resizeEvent fits the panel to the sheet, scrolling the table when it is too large. The button,
 * Esc and a tap outside all end in _close, which just calls the owner's callback.
 */
#include "screens/score_sheet.h"

#include <algorithm>

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/texts.h"
#include "kit/buttons.h"
#include "kit/focus_ring.h"
#include "screens/game_buttons.h"

namespace tolvan {
namespace {

constexpr int kMargin = 16;      // free around the panel on the screen
constexpr int kInset = 18;       // inside the panel
constexpr int kNameWidth = 84;   // a seat's name over its marks column
constexpr int kSoloistWidth = 110;

const QString kText = "#F2EFE2";
const QString kMuted = "#A9AE92";
const QString kAmber = "#E0A868";

QLabel* cell(const QString& text, const QFont& font, const QString& color, Qt::Alignment align, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setFont(font);
  l->setAlignment(align | Qt::AlignVCenter);
  l->setStyleSheet("color: " + color + "; background: transparent;");
  return l;
}

// Text that fits comes back unchanged, which lets the constructor compare the result with the
// whole name to see whether it was cut.
QString cut(const QString& text, const QFont& font, int width) {
  return QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
}

// The marks a seat took in a round, as the round result shows them: a dash
// for none, a minus for a sweep that wiped them.
QString addedText(int n) {
  if (n == 0) return QString::fromUtf8("—");
  // The negative case prints -n after a typographic minus, so -3 reads as −3 and not with a
  // hyphen.
  return n > 0 ? QString("+%1").arg(n) : QString::fromUtf8("−%1").arg(-n);
}
// Splits the cases as addedText does: muted for none, red for marks gained, green for marks wiped.
QString addedColor(int n) {
  if (n == 0) return kMuted;
  return n > 0 ? "#EF8A6A" : "#A8C878";
}

// A row's small link to its round's review, with the skin's focus ring.
class RowLink : public QPushButton {
 public:
  RowLink(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    makeKeyboardFocusable(this);
    setCursor(Qt::PointingHandCursor);
    setFont(bodyFont(13));
    setStyleSheet("QPushButton { color: #E0A868; background: transparent; border: none; text-decoration: underline; padding: 2px 6px; }");
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    // The button paints itself first, so the ring lies on top of it.
    QPushButton::paintEvent(event);
    QPainter p(this);
    paintFocusRing(p, this, QRectF(rect()).adjusted(1, 1, -1, -1), 5);
  }
  void keyPressEvent(QKeyEvent* event) override {
    // click() emits clicked, so keys and mouse reach the same connected slot.
    if (isActivationKey(event)) click();
    else QPushButton::keyPressEvent(event);
  }
};

}  // namespace

std::vector<ScoreSheetRow> scoreSheetRows(const std::vector<RoundRecord>& rounds) {
  std::vector<ScoreSheetRow> rows;
  for (std::size_t i = 0; i < rounds.size(); ++i) {
    const RoundRecord& r = rounds[i];
    // Filled by position, in the order of ScoreSheetRow's fields: swapping two int fields there
    // would still compile and show the wrong numbers. The round counts from 1, so its index in
    // rounds is round - 1.
    rows.push_back({static_cast<int>(i) + 1, r.soloistSeat, r.widowTaken, r.soloistPoints, r.pairPoints, r.delta()});
  }
  return rows;
}

ScoreSheet::ScoreSheet(const QStringList& names, const std::vector<RoundRecord>& rounds, const GameRules& rules,
                       std::function<void()> close, QWidget* parent, Review review)
    : QWidget(parent), _onClose(std::move(close)) {
  setObjectName("scoreSheet");
  setFocusPolicy(Qt::StrongFocus);
  const S s = S::of();
  auto* panel = new GamePanel(this);
  panel->setObjectName("scoreSheetPanel");
  _panel = panel;
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(kInset, 16, kInset, 14);
  column->setSpacing(10);
  _title = cell(s.sheetTitle(), titleFont(20), kAmber, Qt::AlignHCenter, panel);
  column->addWidget(_title);
  // Stays hidden, taking no room in the column, until setHeading gives it a text.
  _note = cell(QString(), bodyFont(13), kMuted, Qt::AlignHCenter, panel);
  _note->hide();
  column->addWidget(_note);

  auto* table = new QWidget;
  table->setObjectName("scoreSheetTable");
  table->setStyleSheet("background: transparent;");
  auto* grid = new QGridLayout(table);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(5);
  const QFont head = bodyFont(12);
  const QFont body = bodyFont(14);
  const QFont points = titleFont(14);
  grid->addWidget(cell(s.sheetMarksAdded(), head, kMuted, Qt::AlignHCenter, table), 0, marks0, 1, 3);
  // Indexed by Column from round to pairPoints, so the order must follow that enum.
  const QString headers[] = {s.sheetRound(), s.sheetSoloist(), s.sheetWidow(), s.sheetSoloPoints(),
                             s.sheetPairPoints()};
  for (int c = round; c <= pairPoints; ++c) {
    const Qt::Alignment align = c == soloist || c == widow ? Qt::AlignLeft : Qt::AlignRight;
    grid->addWidget(cell(headers[c], head, kMuted, align, table), 1, c);
  }
  for (int seat = 0; seat < 3; ++seat) {
    // value() gives an empty string for a seat the list doesn't have, so a short list of names
    // leaves blanks.
    QLabel* name = cell(cut(names.value(seat), head, kNameWidth), head, kMuted, Qt::AlignRight, table);
    name->setToolTip(names.value(seat));
    name->setMinimumWidth(48);
    grid->addWidget(name, 1, marks0 + seat);
  }
  auto* rule = new QWidget(table);
  rule->setFixedHeight(1);
  rule->setStyleSheet("background: #333A23;");
  grid->addWidget(rule, 2, 0, 1, columnCount);

  int line = 3;
  for (const ScoreSheetRow& row : scoreSheetRows(rounds)) {
    // Each column must get a label before the loop below adds them to the grid, and cellText later
    // reads them without a null check.
    std::array<QLabel*, columnCount> cells{};
    cells[round] = cell(QString::number(row.round), body, kMuted, Qt::AlignRight, table);
    cells[soloist] = cell(cut(names.value(row.soloist), body, kSoloistWidth), body, kText, Qt::AlignLeft, table);
    // A short name is never squeezed below its own width, while a long one can claim no more than
    // 110 px.
    cells[soloist]->setMinimumWidth(std::min(kSoloistWidth, cells[soloist]->sizeHint().width()));
    // The tooltip is set just for a cut name; cellText takes a tooltip, when there is one, as the
    // cell's real text.
    if (cells[soloist]->text() != names.value(row.soloist)) cells[soloist]->setToolTip(names.value(row.soloist));
    cells[widow] = cell(row.widowTaken ? s.sheetWidowTaken() : s.sheetWidowRefused(), body, kMuted, Qt::AlignLeft,
                        table);
    cells[soloPoints] = cell(QString::number(row.soloPoints), points, kAmber, Qt::AlignRight, table);
    cells[pairPoints] = cell(QString::number(row.pairPoints), points, kAmber, Qt::AlignRight, table);
    for (int seat = 0; seat < 3; ++seat) {
      const int n = row.added[static_cast<std::size_t>(seat)];
      cells[marks0 + seat] = cell(addedText(n), body, addedColor(n), Qt::AlignRight, table);
    }
    for (int c = 0; c < columnCount; ++c) grid->addWidget(cells[c], line, c);
    _cells.push_back(cells);
    const int index = row.round - 1;
    QWidget* link = nullptr;
    // The default Review has two empty functions, and calling an empty std::function throws, so
    // both are tested before can is asked.
    if (review.can && review.open && review.can(index)) {
      auto* b = new RowLink(s.reviewButton(), table);
      b->setObjectName("sheetReview");
      // open is copied into the slot because review is a constructor parameter and is gone by the
      // time of a click.
      connect(b, &QPushButton::clicked, this, [open = review.open, index] { open(index); });
      // One column past the marks, outside _cells, so cellText doesn't see it.
      grid->addWidget(b, line, columnCount);
      link = b;
    }
    // Pushed even when null, to keep the links' indices equal to the lines of the rounds.
    _reviewLinks.push_back(link);
    ++line;
  }
  if (rounds.empty()) {
    // Without rounds there is no line of totals either, so lineCount() is 0.
    grid->addWidget(cell(s.sheetEmpty(), body, kMuted, Qt::AlignHCenter, table), line++, 0, 1, columnCount);
  } else {
    auto* rule2 = new QWidget(table);
    rule2->setFixedHeight(1);
    rule2->setStyleSheet("background: #333A23;");
    grid->addWidget(rule2, line++, 0, 1, columnCount);
    std::array<QLabel*, columnCount> totals{};
    // Columns without a total get an empty label, so that cellText can read this line like the
    // others.
    for (int c = 0; c < columnCount; ++c) totals[c] = cell(QString(), body, kText, Qt::AlignRight, table);
    totals[soloist]->setText(s.sheetTotal());
    totals[soloist]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int seat = 0; seat < 3; ++seat) {
      // The totals are the marks recorded after the last round, not a sum of the rows above.
      const int marks = rounds.back().marksAfter[static_cast<std::size_t>(seat)];
      QLabel* l = totals[marks0 + seat];
      l->setText(QString::number(marks));
      l->setFont(titleFont(16));
      l->setStyleSheet(QString("color: %1; background: transparent;").arg(reachesTolvan(marks, rules) ? "#E2664A" : kAmber));
    }
    for (int c = 0; c < columnCount; ++c) grid->addWidget(totals[c], line, c);
    // Comes after the rounds and so has index rounds.size(). No link is pushed for it, which
    // leaves _reviewLinks one shorter than _cells.
    _cells.push_back(totals);
  }

  auto* scroll = new QScrollArea(panel);
  scroll->setObjectName("scoreSheetScroll");
  scroll->setWidget(table);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll->setStyleSheet("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }");
  scroll->viewport()->setAutoFillBackground(false);
  // The scroll area alone stretches, so it takes up the panel's spare height or gives way when the
  // panel is low.
  column->addWidget(scroll, 1);

  auto* ok = new DialogButton(s.commonOk(), [this] { _close(); }, panel);
  ok->setObjectName("scoreSheetClose");
  ok->setFixedWidth(132);
  column->addWidget(ok, 0, Qt::AlignHCenter);
  // Focus given to the sheet lands on the button; focusNextPrevChild also finds the button through
  // this proxy.
  setFocusProxy(ok);
}

void ScoreSheet::setHeading(const QString& title, const QString& note) {
  _title->setText(title);
  _note->setText(note);
  _note->setVisible(!note.isEmpty());
  // Showing or hiding the note changes the height the panel needs, so it is fitted again. The null
  // event is fine because resizeEvent doesn't read it.
  resizeEvent(nullptr);
}

QString ScoreSheet::title() const { return _title->text(); }

// A line out of range gives an empty string; column must be below columnCount.
QString ScoreSheet::cellText(int line, Column column) const {
  if (line < 0 || line >= lineCount()) return {};
  const QLabel* l = _cells[static_cast<std::size_t>(line)][column];
  // A cut name shows whole in its tooltip.
  return l->toolTip().isEmpty() ? l->text() : l->toolTip();
}

// The sheet neither hides nor deletes itself; taking it away is up to the callback.
void ScoreSheet::_close() {
  if (_onClose) _onClose();
}

void ScoreSheet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0, 0, 0, 0x8C));
}

void ScoreSheet::resizeEvent(QResizeEvent*) {
  auto* scroll = _panel->findChild<QScrollArea*>("scoreSheetScroll");
  // The table's own hint is used because a scroll area's hint is capped and would come out too
  // small for a long match.
  const QSize table = scroll->widget()->sizeHint();
  // The height of all but the table: title, note, button, spacing and margins.
  const int chrome = _panel->sizeHint().height() - scroll->sizeHint().height();
  // A 400 px table with a 14 px scroll bar wants 400 + 36 + 14 = 450. On a sheet 390 px wide it
  // gets 390 - 32 = 358, placed at x = 16, and the table scrolls sideways.
  const int w = std::min(width() - 2 * kMargin, table.width() + 2 * kInset + scroll->verticalScrollBar()->sizeHint().width());
  const int h = std::min(height() - 2 * kMargin, chrome + table.height() + 4);
  _panel->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void ScoreSheet::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    _close();
    return;
  }
  QWidget::keyPressEvent(event);
}

// The line of totals has no entry in the list and gives null like any line out of range.
QWidget* ScoreSheet::reviewLink(int line) const {
  return line >= 0 && line < static_cast<int>(_reviewLinks.size()) ? _reviewLinks[static_cast<std::size_t>(line)] : nullptr;
}

// Tab goes round the sheet's review links and its button: the table and its
// controls under the sheet take no input while it is open.
bool ScoreSheet::focusNextPrevChild(bool next) {
  // Links from top to bottom, then the button, so the order has at least one stop.
  std::vector<QWidget*> order;
  for (QWidget* link : _reviewLinks) {
    if (link) order.push_back(link);
  }
  order.push_back(focusProxy());
  QWidget* focused = cycleFocus(order, next);
  // A link reached by Tab may be scrolled out of sight.
  if (auto* scroll = _panel->findChild<QScrollArea*>("scoreSheetScroll")) scroll->ensureWidgetVisible(focused);
  // True tells Qt that the focus move is done; otherwise it could go on to a widget under the
  // sheet.
  return true;
}

// A tap beside the panel closes the sheet; the table under it takes nothing.
void ScoreSheet::mousePressEvent(QMouseEvent* event) {
  if (!_panel->geometry().contains(event->position().toPoint())) _close();
}

}  // namespace tolvan
