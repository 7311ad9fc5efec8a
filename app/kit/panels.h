// Panels and the rows that live in them: AppPanel, section headers and
// dividers, PanelSection, link rows, the application panel, the reset row and
// the note that says a change ends a running match.
#pragma once

#include <functional>

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "kit/icons.h"

namespace tolvan {

// Which match is running behind the menu or settings screen.
enum class RunningGame { none, singlePlayer, online };

class AppPanel : public QWidget {
  Q_OBJECT
 public:
  explicit AppPanel(QWidget* content, int innerSpacing = 0, int outerMargin = 0, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class PanelSectionHeader : public QWidget {
  Q_OBJECT
 public:
  PanelSectionHeader(const QString& title, QWidget* note = nullptr, int sideInset = 24, QWidget* parent = nullptr);
};

class PanelDivider : public QWidget {
  Q_OBJECT
 public:
  explicit PanelDivider(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A header above a panel; rows are separated by dividers.
class PanelSection : public QWidget {
  Q_OBJECT
 public:
  PanelSection(const QString& title, const QList<QWidget*>& rows, QWidget* note = nullptr, QWidget* parent = nullptr);
};

class SettingsLinkRow : public QWidget {
  Q_OBJECT
 public:
  SettingsLinkRow(const QString& title, Icon trailing, std::function<void()> action, bool destructive = false,
                  QWidget* parent = nullptr);
  QSize sizeHint() const override { return {240, 54}; }
  void setAction(std::function<void()> action) { _action = std::move(action); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QString _title;
  Icon _icon;
  std::function<void()> _action;
  bool _destructive;
  bool _hover = false;
};

// "Application": About, then the extra rows.
PanelSection* makeApplicationPanel(std::function<void()> aboutAction, const QList<QWidget*>& extraRows = {});

// "Reset settings and rules": asks first; onReset runs only on yes.
SettingsLinkRow* makeRestoreDefaultsRow(std::function<void()> onReset);

// The note beside a gameplay section's title; empty when nothing would end.
QLabel* makeEndsMatchNote(RunningGame running, bool hasLocalMatch);

}  // namespace tolvan
