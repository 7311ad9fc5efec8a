/*
 * Builds each settings row as a title-and-subtitle block that takes the spare width, followed by
 * its control at the right. Both constructors set the starting value before connecting, and they
 * listen to signals that Qt raises for a user's action. Showing a stored setting therefore does
 * not call onChange back. Neither row keeps the value itself: it lives in the combo box or the
 * switch.
 */
#include "kit/settings_rows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "kit/game_skin.h"

namespace tolvan {
namespace {

// Returns a box without a parent; the caller must put it in a layout, which then gives it an
// owner. An empty subtitle adds no label, so the title is left alone without a gap below it.
QWidget* texts(const QString& title, const QString& subtitle) {
  const GameSkin& skin = GameSkin::tolvan();
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  auto* t = new QLabel(title);
  t->setFont(skin.body(15));
  t->setWordWrap(true);
  t->setStyleSheet(QString("color: %1;").arg(skin.textColor.name()));
  column->addWidget(t);
  if (!subtitle.isEmpty()) {
    auto* s = new QLabel(subtitle);
    s->setFont(skin.body(13));
    s->setWordWrap(true);
    s->setStyleSheet(QString("color: %1;").arg(skin.mutedColor.name()));
    column->addWidget(s);
  }
  return box;
}

QHBoxLayout* rowLayout(QWidget* row) {
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(20, 12, 16, 12);
  layout->setSpacing(16);
  return layout;
}

}  // namespace

ChoiceRow::ChoiceRow(const QString& title, const QString& subtitle, const QStringList& labels, int current,
                     std::function<void(int)> onChange, QWidget* parent)
    : QWidget(parent) {
  auto* layout = rowLayout(this);
  layout->addWidget(texts(title, subtitle), 1);
  _combo = new QComboBox;
  _combo->setView(new QListView);  // lets the style sheet reach the items
  _combo->addItems(labels);
  _combo->setCurrentIndex(current);
  _combo->setFont(GameSkin::tolvan().body(14));
  _combo->setCursor(Qt::PointingHandCursor);
  _combo->setAccessibleName(title);
  // activated is emitted for a user's pick, also when the current item is picked again, so
  // onChange can receive an unchanged index.
  connect(_combo, &QComboBox::activated, this, [onChange = std::move(onChange)](int index) { onChange(index); });
  layout->addWidget(_combo, 0, Qt::AlignVCenter);
}

SwitchRow::SwitchRow(const QString& title, const QString& subtitle, bool value, std::function<void(bool)> onChange,
                     QWidget* parent)
    : QWidget(parent) {
  auto* layout = rowLayout(this);
  layout->addWidget(texts(title, subtitle), 1);
  _switch = new SkinSwitch;
  _switch->setChecked(value);
  _switch->setAccessibleName(title);
  connect(_switch, &QAbstractButton::clicked, this, [onChange = std::move(onChange)](bool on) { onChange(on); });
  layout->addWidget(_switch, 0, Qt::AlignVCenter);
  setCursor(Qt::PointingHandCursor);
}

// A tap anywhere on the row flips the switch.
void SwitchRow::mouseReleaseEvent(QMouseEvent* event) {
  // A release outside the row is ignored, so sliding off cancels the tap. click() takes the same
  // path as pressing the switch, so onChange runs through the clicked connection.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) _switch->click();
}

}  // namespace tolvan
