/*
 * Provides the frames that screens are built in: a title bar, a scrolling settings page and a
 * menu. The settings page asks its builder for new rows on each rebuild and swaps the whole page
 * while keeping the scroll position. The menu has a tall and a wide arrangement of the same
 * widgets; each resize decides which one applies and, on a change, moves the widgets into a new
 * body before placing it. Both frames position their main parts by hand in resizeEvent, over a
 * felt background created first so that it lies underneath.
 */
#include "kit/scaffolds.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "kit/buttons.h"
#include "kit/felt_background.h"
#include "kit/focus_ring.h"
#include "kit/game_skin.h"
#include "kit/icons.h"

namespace tolvan {
namespace {

// Holds the 44 px back button with the bar's 6 px margins above and below.
constexpr int kBarHeight = 56;
constexpr int kSettingsMaxWidth = 640;

// A flat icon button for the title bar.
class BarIconButton : public QWidget {
 public:
  BarIconButton(Icon icon, std::function<void()> action, QWidget* parent = nullptr)
      : QWidget(parent), _icon(icon), _action(std::move(action)) {
    setFixedSize(44, 44);
    setCursor(Qt::PointingHandCursor);
    makeKeyboardFocusable(this);
    setAccessibleName("Back");
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paintIcon(p, _icon, QRectF(10, 10, 24, 24), GameSkin::of(this).textColor);
    // A radius of half the 44 px side makes the ring a circle.
    paintFocusRing(p, this, QRectF(rect()), 22);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) _action();
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (isActivationKey(e)) _action();
    else QWidget::keyPressEvent(e);
  }

 private:
  Icon _icon;
  std::function<void()> _action;
};

// Runs of fixed-width children, each run centred, wrapped to the width.
class CenteredFlow : public QLayout {
 public:
  CenteredFlow(int hSpacing, int vSpacing) : _h(hSpacing), _v(vSpacing) { setContentsMargins(0, 0, 0, 0); }
  // Frees the items, not the buttons in them, which by then may belong to another body.
  ~CenteredFlow() override {
    while (!_items.isEmpty()) delete _items.takeFirst();
  }
  void addItem(QLayoutItem* item) override { _items.append(item); }
  int count() const override { return int(_items.size()); }
  QLayoutItem* itemAt(int i) const override { return _items.value(i); }
  QLayoutItem* takeAt(int i) override { return i >= 0 && i < _items.size() ? _items.takeAt(i) : nullptr; }
  // 600 px is only a nominal width; the height in use follows from heightForWidth.
  QSize sizeHint() const override { return {600, heightForWidth(600)}; }
  QSize minimumSize() const override {
    int w = 0;
    for (auto* it : _items) w = std::max(w, it->sizeHint().width());
    // The widest child must fit, as a child is never narrowed; the height is left to
    // heightForWidth.
    return {w, 0};
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return _place(QRect(0, 0, width, 0), false); }
  void setGeometry(const QRect& r) override {
    QLayout::setGeometry(r);
    _place(r, true);
  }

 private:
  // Measures and places with one loop, so heightForWidth and setGeometry can't disagree on where
  // rows break. Moves the children only when apply is set, and returns the height used. With 270
  // px children, a 16 px gap and 620 px of width, two take 556 and a third would need 842, so rows
  // hold two.
  int _place(const QRect& r, bool apply) const {
    int y = r.top();
    int i = 0;
    while (i < _items.size()) {
      int rowWidth = 0, rowHeight = 0, j = i;
      while (j < _items.size()) {
        const QSize s = _items[j]->sizeHint();
        const int next = rowWidth + (j > i ? _h : 0) + s.width();
        // The first child of a row is accepted even if it is too wide; otherwise i would never
        // advance and the loop wouldn't end.
        if (j > i && next > r.width()) break;
        rowWidth = next;
        rowHeight = std::max(rowHeight, s.height());
        ++j;
      }
      if (apply) {
        // A 556 px row in 620 px starts 32 px in.
        int x = r.left() + (r.width() - rowWidth) / 2;
        for (int k = i; k < j; ++k) {
          const QSize s = _items[k]->sizeHint();
          _items[k]->setGeometry(QRect(QPoint(x, y), s));
          x += s.width() + _h;
        }
      }
      // The gap is added only when another row follows, so no space trails the last one.
      y += rowHeight + (j < _items.size() ? _v : 0);
      i = j;
    }
    return y - r.top();
  }
  QList<QLayoutItem*> _items;
  int _h, _v;
};

}  // namespace

// Title bar.

TitleBar::TitleBar(const QString& title, std::function<void()> onBack, int titleSize, QWidget* parent)
    : QWidget(parent) {
  const GameSkin& skin = GameSkin::of(this);
  setFixedHeight(kBarHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 6, 16, 6);
  row->setSpacing(6);
  // Without a callback there is no back button and the title moves to the left margin.
  if (onBack) row->addWidget(new BarIconButton(Icon::back, std::move(onBack)));
  _title = new QLabel(title);
  _title->setObjectName("TitleBarTitle");
  _title->setFont(skin.title(titleSize, QFont::Black));
  _title->setStyleSheet(QString("color: %1;").arg(skin.textColor.name()));
  row->addWidget(_title, 1);
}

void TitleBar::setTitle(const QString& title) { _title->setText(title); }

// Settings scaffold.

SettingsScaffold::SettingsScaffold(const QString& title, RowsBuilder rows, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent), _rows(std::move(rows)) {
  _felt = new FeltBackground(this);
  _bar = new TitleBar(title, std::move(onBack), 22, this);
  _scroll = new QScrollArea(this);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setWidgetResizable(true);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The scroll area and the page in it are kept transparent so the felt shows through.
  _scroll->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
  rebuild();
}

void SettingsScaffold::rebuild() {
  // Read before the old page is taken out, since the scroll range changes with the page.
  const int position = _scroll->verticalScrollBar()->value();
  auto* page = new QWidget;
  page->setObjectName("SettingsRows");
  auto* outer = new QHBoxLayout(page);
  outer->setContentsMargins(16, 0, 16, 24);
  auto* column = new QVBoxLayout;
  column->setSpacing(0);
  // The builder must return new widgets on each call: the previous rows are deleted along with
  // their page.
  for (QWidget* row : _rows()) column->addWidget(row);
  column->addStretch(1);
  auto* holder = new QWidget;
  holder->setLayout(column);
  // Beyond this width the rows stay centred: in a page 1000 px wide they take 640 with 180 free on
  // either side.
  holder->setMaximumWidth(kSettingsMaxWidth);
  outer->addWidget(holder);
  // Taken out first because setWidget would delete the old page on the spot, while this rebuild
  // may have been started by a row still handling its event.
  if (QWidget* old = _scroll->takeWidget()) {
    old->hide();
    old->deleteLater();
  }
  _scroll->setWidget(page);
  page->setAttribute(Qt::WA_TranslucentBackground);
  // The scroll bar limits the value to its range if the new page is shorter.
  _scroll->verticalScrollBar()->setValue(position);
}

void SettingsScaffold::resizeEvent(QResizeEvent*) {
  _felt->setGeometry(rect());
  _bar->setGeometry(0, 0, width(), kBarHeight);
  _scroll->setGeometry(0, kBarHeight, width(), height() - kBarHeight);
}

// Menu scaffold.

namespace {
// The tall menu's gaps: under the title, under each action, above the icons.
constexpr int kTallTitleGap = 36;
// _tallHeight adds up these same gaps, so a spacing changed in _layOut must change there too.
constexpr int kTallActionGap = 12;
constexpr int kTallIconsGap = 20;
// The wide menu's width at most, and the gap between actions in a row.
constexpr int kWideMaxWidth = 620;
constexpr int kWideActionGap = 16;
}  // namespace

MenuScaffold::MenuScaffold(QWidget* tallTitle, QWidget* wideTitle, const QList<MenuAction>& actions,
                           const QList<QWidget*>& iconButtons, QWidget* footer, QWidget* parent)
    : QWidget(parent), _tallTitle(tallTitle), _wideTitle(wideTitle), _footer(footer) {
  _felt = new FeltBackground(this);
  _tallTitle->setParent(this);
  _wideTitle->setParent(this);
  // The buttons have no parent until _layOut puts them into a body.
  for (const MenuAction& a : actions) _buttons.append(new AccentButton(a.label, a.action));
  _icons = new QWidget;
  auto* row = new QHBoxLayout(_icons);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(16);
  row->addStretch();
  for (QWidget* b : iconButtons) row->addWidget(b);
  row->addStretch();
  if (_footer) _footer->setParent(this);
  // Starts out tall; the resizeEvent call at the end of _layOut switches to wide if the height
  // calls for it.
  _layOut(true);
}

// Tab goes down the screen: the actions, the icon buttons, the footer's links
// (moving the buttons into a new body would otherwise put them last).
void MenuScaffold::_orderTabs() {
  QList<QWidget*> order(_buttons.begin(), _buttons.end());
  for (QWidget* holder : {_icons, _footer}) {
    if (!holder) continue;
    // The holder itself is checked as well, since a footer may be a single focusable link rather
    // than a container of them.
    if (holder->focusPolicy() & Qt::TabFocus) order.append(holder);
    for (QWidget* w : holder->findChildren<QWidget*>()) {
      if (w->focusPolicy() & Qt::TabFocus) order.append(w);
    }
  }
  for (int i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

// Builds a new body and moves the title, buttons and icons into it. Adding a widget to the new
// layout takes it out of the old one and changes its parent, which hides it, hence the show()
// calls afterwards.
void MenuScaffold::_layOut(bool tall) {
  _tall = tall;
  _laidOut = true;
  // The pieces move into a fresh body; the old one goes once it is empty.
  QWidget* old = _body;
  _body = new QWidget(this);
  _body->setObjectName(tall ? "TallMenu" : "WideMenu");
  auto* column = new QVBoxLayout(_body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _tallTitle->setVisible(tall);
  _wideTitle->setVisible(!tall);
  QWidget* title = tall ? _tallTitle : _wideTitle;
  if (old) {
    // Both titles leave the old body, because the one not used in the new arrangement would
    // otherwise be deleted with it.
    _tallTitle->setParent(this);
    _wideTitle->setParent(this);
    _tallTitle->hide();
    _wideTitle->hide();
  }
  column->addWidget(title, 0, Qt::AlignHCenter);
  title->show();
  if (tall) {
    column->addSpacing(kTallTitleGap);
    for (AccentButton* b : _buttons) {
      // Lifts the fixed width that the wide arrangement gave the buttons.
      b->setMinimumWidth(0);
      b->setMaximumWidth(QWIDGETSIZE_MAX);
      column->addWidget(b);
      column->addSpacing(kTallActionGap);
    }
    column->addSpacing(kTallIconsGap);
  } else {
    column->addSpacing(18);
    auto* flow = new CenteredFlow(kWideActionGap, 10);
    // The flow has no parent widget yet; addLayout below is what moves the buttons into the body.
    for (AccentButton* b : _buttons) flow->addWidget(b);  // widths: resizeEvent
    column->addLayout(flow);
    column->addSpacing(16);
  }
  column->addWidget(_icons);
  for (AccentButton* b : _buttons) b->show();
  _icons->show();
  _body->show();
  if (old) {
    old->hide();
    // Deferred, as the switch happens inside a resize event and the old body may still have events
    // pending.
    old->deleteLater();
  }
  _orderTabs();
  // Places the new body at the current size. The handler never reads its event, so null is fine.
  resizeEvent(nullptr);
}

// 270 px, or as wide as the longest label needs while two still fit in a row.
int MenuScaffold::_wideButtonWidth() const {
  int need = 270;
  for (const AccentButton* b : _buttons) need = std::max(need, b->wholeLabelWidth());
  // With a longest label of 400 px, a window 1000 px wide allows (1000 - 48 - 16) / 2 = 468 and
  // the buttons get 400; at 800 px they are held to 368. At 500 px the 270 floor wins and the flow
  // puts one button in each row.
  return std::max(270, std::min(need, (width() - 48 - kWideActionGap) / 2));
}

// The height the tall column would need, worked out from the tall title even while the wide one is
// shown, so a wide menu can tell when it may switch back.
int MenuScaffold::_tallHeight() const {
  int h = _tallTitle->sizeHint().height() + kTallTitleGap + kTallIconsGap + _icons->sizeHint().height();
  for (const AccentButton* b : _buttons) h += b->sizeHint().height() + kTallActionGap;
  return h;
}

void MenuScaffold::resizeEvent(QResizeEvent*) {
  _felt->setGeometry(rect());
  const int footerH = _footer ? _footer->sizeHint().height() : 0;
  if (_footer) _footer->setGeometry(0, height() - 8 - footerH, width(), footerH);
  // A column of many actions that would run into the footer flows in rows instead.
  const bool tall = tallFor(height()) && _tallHeight() <= height() - footerH - 8;
  // _layOut calls this handler again, and that call does the placing, so this one must stop here.
  if (tall != _tall && _laidOut && _body) {
    _layOut(tall);
    return;
  }
  int maxWidth = 320;
  if (!_tall) {
    const int buttonWidth = _wideButtonWidth();
    for (AccentButton* b : _buttons) b->setFixedWidth(buttonWidth);
    // Widens the body so that two long buttons still share a row: at 400 px each it becomes 816
    // instead of 620.
    maxWidth = std::max(kWideMaxWidth, 2 * buttonWidth + kWideActionGap);
  }
  const int w = std::max(0, std::min(maxWidth, width() - 48));
  // A layout whose height doesn't depend on its width reports -1 here, in which case the size hint
  // is used.
  const int h = _body->layout()->totalHeightForWidth(w) > 0 ? _body->layout()->totalHeightForWidth(w)
                                                            : _body->sizeHint().height();
  const int free = height() - footerH - 8;
  // Centred above the footer: 400 px in 600 free starts at 100. A body taller than the free space
  // starts at 0, keeping the title in view.
  _body->setGeometry((width() - w) / 2, std::max(0, (free - h) / 2), w, h);
}

// Footer links.

FooterLink::FooterLink(const QString& label, std::function<void()> action, QWidget* parent)
    : QLabel(label, parent), _action(std::move(action)) {
  QFont f = GameSkin::tolvan().body(13);
  f.setUnderline(true);
  setFont(f);
  setStyleSheet("color: #8A8A8A; padding: 4px 8px;");
  setCursor(Qt::PointingHandCursor);
  makeKeyboardFocusable(this);
  setAccessibleName(label);
}

void FooterLink::keyPressEvent(QKeyEvent* e) {
  if (isActivationKey(e)) {
    _action();
    return;
  }
  QLabel::keyPressEvent(e);
}

void FooterLink::mouseReleaseEvent(QMouseEvent* e) {
  // As in the other clickable widgets, letting go outside cancels the click.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) _action();
}

void FooterLink::enterEvent(QEnterEvent*) {
  _hover = true;
  update();
}

void FooterLink::leaveEvent(QEvent*) {
  _hover = false;
  update();
}

void FooterLink::paintEvent(QPaintEvent* e) {
  // The hover fill goes under the text. Its painter must end with this block, since
  // QLabel::paintEvent opens its own on the same widget.
  if (_hover) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 16));
    p.drawRoundedRect(QRectF(rect()), 8, 8);
  }
  QLabel::paintEvent(e);
  // A second painter, after the label has drawn, puts the focus ring on top.
  QPainter p(this);
  paintFocusRing(p, this, QRectF(rect()), 8);
}

// The bar has no parent until a caller adopts it, as MenuScaffold does with its footer. The
// stretches at both ends centre the links, and tab order skips the separator because a plain
// QLabel takes no focus.
QWidget* makeMenuFooterLinks(FooterLink* left, FooterLink* right) {
  auto* bar = new QWidget;
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  row->addStretch();
  row->addWidget(left);
  auto* bar1 = new QLabel("|");
  bar1->setFont(GameSkin::tolvan().body(13));
  bar1->setStyleSheet("color: #8A8A8A;");
  row->addWidget(bar1);
  row->addWidget(right);
  row->addStretch();
  return bar;
}

}  // namespace tolvan
