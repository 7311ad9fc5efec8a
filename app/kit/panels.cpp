/*
 * Builds the boxed sections of a settings page: a header over a rounded panel, with rows stacked
 * inside and a hairline between them. Link rows paint themselves and run a stored callback on
 * click or activation key. The factory functions at the end assemble ready-made rows and notes,
 * and the reset row's callback starts a coroutine that waits for the user's answer. Rows and notes
 * passed in become children of the section through its layouts.
 */
#include "kit/panels.h"

#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "async/launch.h"
#include "core/qt_executor.h"
#include "core/table_strings.h"
#include "kit/dialogs.h"
#include "kit/focus_ring.h"
#include "kit/game_skin.h"
#include "kit/label_and_value.h"

namespace tolvan {

AppPanel::AppPanel(QWidget* content, int innerSpacing, int outerMargin, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(outerMargin, outerMargin, outerMargin, outerMargin);
  column->addWidget(content);
  column->setSpacing(innerSpacing);
  // Leaves the content unfilled so the gradient painted by the panel shows behind it.
  content->setAttribute(Qt::WA_TranslucentBackground);
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setBlurRadius(18);
  shadow->setOffset(0, 4);
  shadow->setColor(QColor(0, 0, 0, 110));
  setGraphicsEffect(shadow);
}

void AppPanel::paintEvent(QPaintEvent*) {
  const GameSkin& skin = GameSkin::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Inset by half the 1.5 px pen, so the whole outline falls inside the widget.
  const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, skin.panelColors[0]);
  g.setColorAt(1, skin.panelColors[1]);
  p.setPen(QPen(skin.lineColor, 1.5));
  p.setBrush(g);
  p.drawRoundedRect(r, skin.cornerRadius, skin.cornerRadius);
}

PanelSectionHeader::PanelSectionHeader(const QString& title, QWidget* note, int sideInset, QWidget* parent)
    : QWidget(parent) {
  // The title's font and colour are taken from the skin once, here, whereas the painted widgets
  // read it again on each paint.
  const GameSkin& skin = GameSkin::of(this);
  auto* label = new QLabel(title.toUpper());
  label->setFont(skin.title(13, QFont::Black, 1.4));
  label->setStyleSheet(QString("color: %1;").arg(skin.accent.name()));
  // An empty widget stands in for a missing note, so the layout has both its children.
  auto* layout = new LabelAndValue(label, note ? note : new QWidget, this);
  layout->setContentsMargins(sideInset, 20, sideInset, 8);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

PanelDivider::PanelDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

void PanelDivider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // 18 px are left free at each end: a 300 px wide divider draws 264 px.
  p.fillRect(QRect(18, 0, width() - 36, 1), GameSkin::of(this).lineColor);
}

PanelSection::PanelSection(const QString& title, const QList<QWidget*>& rows, QWidget* note, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new PanelSectionHeader(title, note, 24));
  auto* body = new QWidget;
  auto* list = new QVBoxLayout(body);
  list->setContentsMargins(0, 4, 0, 4);
  list->setSpacing(0);
  for (int i = 0; i < rows.size(); ++i) {
    // Dividers go between rows only: three rows get two, a single row none.
    if (i > 0) list->addWidget(new PanelDivider);
    list->addWidget(rows[i]);
  }
  column->addWidget(new AppPanel(body));
}

SettingsLinkRow::SettingsLinkRow(const QString& title, Icon trailing, std::function<void()> action, bool destructive,
                                 QWidget* parent)
    : QWidget(parent), _title(title), _icon(trailing), _action(std::move(action)), _destructive(destructive) {
  setCursor(Qt::PointingHandCursor);
  makeKeyboardFocusable(this);
  // The title is painted rather than held in a child label, so assistive tools need it set as the
  // name.
  setAccessibleName(title);
  setMinimumHeight(54);
}

void SettingsLinkRow::paintEvent(QPaintEvent*) {
  const GameSkin& skin = GameSkin::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (_hover) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 12));
    p.drawRoundedRect(QRectF(rect()).adjusted(4, 2, -4, -2), 12, 12);
  }
  const QColor color = _destructive ? skin.warmColor : skin.textColor;
  p.setFont(skin.body(15));
  p.setPen(color);
  // The text stops 4 px before the icon: in a row 240 px wide it spans 20 to 196 and the icon 200
  // to 220.
  p.drawText(QRect(20, 0, width() - 64, height()), Qt::AlignVCenter | Qt::AlignLeft, _title);
  paintIcon(p, _icon, QRectF(width() - 20 - 20, (height() - 20) / 2.0, 20, 20),
            _destructive ? skin.warmColor : skin.mutedColor);
  paintFocusRing(p, this, QRectF(rect()).adjusted(4, 2, -4, -2), 12);
}

void SettingsLinkRow::keyPressEvent(QKeyEvent* event) {
  if (isActivationKey(event)) {
    _action();
    return;
  }
  // The base class ignores the key, which lets it climb to the parents; inside a Navigator that is
  // how Escape reaches it.
  QWidget::keyPressEvent(event);
}

void SettingsLinkRow::mouseReleaseEvent(QMouseEvent* event) {
  // The release is sent to the row where the press began, so dragging off the row before letting
  // go cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) _action();
}

void SettingsLinkRow::enterEvent(QEnterEvent*) {
  _hover = true;
  update();
}

void SettingsLinkRow::leaveEvent(QEvent*) {
  _hover = false;
  update();
}

PanelSection* makeApplicationPanel(std::function<void()> aboutAction, const QList<QWidget*>& extraRows) {
  const TableStrings& t = TableStrings::of();
  QList<QWidget*> rows{new SettingsLinkRow(tr8(t.about), Icon::info, std::move(aboutAction))};
  rows += extraRows;
  return new PanelSection(tr8(t.application), rows);
}

namespace {

// A coroutine that holds its own copies of both parameters while the dialog is open. The QPointer
// turns null if the row is deleted meanwhile, and onReset can still run then because it doesn't
// depend on the row.
Task<void> confirmReset(QPointer<QWidget> row, std::function<void()> onReset) {
  const TableStrings& t = TableStrings::of();
  Task<bool> ask = showAppConfirm(row, tr8(t.resetAllTitle), tr8(t.resetAllBody), tr8(t.resetConfirm));
  const bool yes = co_await std::move(ask);
  if (yes) onReset();
}

}  // namespace

SettingsLinkRow* makeRestoreDefaultsRow(std::function<void()> onReset) {
  auto* row = new SettingsLinkRow(tr8(TableStrings::of().resetSettingsAndRules), Icon::restore, {}, true);
  // Set after construction because the callback needs the row's pointer. Until then the action is
  // empty, and calling an empty std::function throws.
  row->setAction([row, onReset = std::move(onReset)] { launch(uiExecutor(), confirmReset(row, onReset)); });
  return row;
}

QLabel* makeEndsMatchNote(RunningGame running, bool hasLocalMatch) {
  const TableStrings& t = TableStrings::of();
  QString text;
  // An online game takes precedence over a local match. A local match counts even when none is
  // running right now, and with neither the label stays empty.
  if (running == RunningGame::online) {
    text = tr8(t.networkLockedNote);
  } else if (running == RunningGame::singlePlayer || hasLocalMatch) {
    text = tr8(t.endsGameNote);
  }
  auto* note = new QLabel(text);
  note->setObjectName("EndsMatchNote");
  note->setFont(GameSkin::tolvan().body(11));
  // Unwrapped, the note's natural width is its full line, from which LabelAndValue decides whether
  // it goes beside the title or under it.
  note->setWordWrap(false);
  note->setStyleSheet(QString("color: %1;").arg(GameSkin::tolvan().mutedColor.name()));
  return note;
}

}  // namespace tolvan
