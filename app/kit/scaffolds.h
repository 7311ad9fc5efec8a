// The two frames of the screens around the table: SettingsScaffold (title bar
// over a scrolling list of rows, rebuilt when its source changes) and
// MenuScaffold (tall column at 520 px of height and above, wide runs below),
// with the title bar and footer links they use.
#pragma once

#include <cmath>
#include <functional>

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "async/task.h"

class QScrollArea;
class QVBoxLayout;

namespace tolvan {

class AccentButton;

// A transparent bar: a back arrow (when onBack is set) and the title.
class TitleBar : public QWidget {
  Q_OBJECT
 public:
  TitleBar(const QString& title, std::function<void()> onBack, int titleSize = 22, QWidget* parent = nullptr);
  void setTitle(const QString& title);

 private:
  QLabel* _title;
};

class SettingsScaffold : public QWidget {
  Q_OBJECT
 public:
  using RowsBuilder = std::function<QList<QWidget*>()>;
  SettingsScaffold(const QString& title, RowsBuilder rows, std::function<void()> onBack, QWidget* parent = nullptr);
  // Builds the rows again, keeping the scroll position.
  void rebuild();
  void setTitle(const QString& title) { _bar->setTitle(title); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  RowsBuilder _rows;
  TitleBar* _bar;
  QScrollArea* _scroll;
  QWidget* _felt;
};

struct MenuAction {
  QString label;
  std::function<Task<void>()> action;
};

class MenuScaffold : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kTallFrom = 520;
  // Tall at 520 px and above, and when the height is not a number; the
  // scaffold is wide also where the tall column would not fit above the footer.
  static bool tallFor(double height) { return std::isnan(height) || height >= kTallFrom; }

  MenuScaffold(QWidget* tallTitle, QWidget* wideTitle, const QList<MenuAction>& actions,
               const QList<QWidget*>& iconButtons, QWidget* footer, QWidget* parent = nullptr);
  bool isTall() const { return _tall; }
  const QList<AccentButton*>& buttons() const { return _buttons; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _layOut(bool tall);
  void _orderTabs();
  // The tall column's height with every action.
  int _tallHeight() const;
  int _wideButtonWidth() const;
  QWidget* _felt;
  QWidget* _tallTitle;
  QWidget* _wideTitle;
  QList<AccentButton*> _buttons;
  QWidget* _icons;
  QWidget* _footer;
  QWidget* _body = nullptr;
  bool _tall = true;
  bool _laidOut = false;
};

// A small underlined grey link.
class FooterLink : public QLabel {
  Q_OBJECT
 public:
  FooterLink(const QString& label, std::function<void()> action, QWidget* parent = nullptr);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void()> _action;
  bool _hover = false;
};

// Two links centred in one row with a grey "|" between them.
QWidget* makeMenuFooterLinks(FooterLink* left, FooterLink* right);

}  // namespace tolvan
