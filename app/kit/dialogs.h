// The dialog machinery: a modal route over the whole window with the scrim
// behind a DialogPanel. A tap outside the panel or Escape dismisses it (no
// value); the dialog's own buttons close it with a value.
#pragma once

#include <functional>
#include <optional>

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "async/completion.h"
#include "async/task.h"

namespace tolvan {

using DialogCloser = std::function<void(int)>;

class DialogRoute : public QWidget {
  Q_OBJECT
 public:
  DialogRoute(QWidget* window, QWidget* panel, Completion<std::optional<int>> result);
  void close(std::optional<int> value);
  QWidget* panel() const { return _panel; }
  // The dialog open over window, or none (the top one when several are).
  static DialogRoute* openOver(QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _takeScrim();
  void _placePanel();
  QWidget* _panel;
  QImage _scrim;
  Completion<std::optional<int>> _result;
  QList<QPointer<QWidget>> _disabled;
  QPointer<QWidget> _focusBefore;  // gets the keyboard back when the dialog closes
  bool _closed = false;
};

// Opens builder's element as a modal dialog over context's window.
Task<std::optional<int>> showSkinnedDialog(QWidget* context, std::function<QWidget*(DialogCloser)> builder);

// True only when the user agreed; a dismissed confirmation is false.
Task<bool> showAppConfirm(QWidget* context, QString title, QString message, QString confirm);
Task<void> showAppInfo(QWidget* context, QString title, QString message);

// A dialog's panel: optional title, content (scrolls when too tall), actions
// stacked full width. At most 420 px wide.
class DialogPanel : public QWidget {
  Q_OBJECT
 public:
  DialogPanel(const QString& title, QWidget* content, const QList<QWidget*>& actions, QWidget* parent = nullptr);
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<int(int)> _contentHeight;
};

class DialogMessage : public QLabel {
  Q_OBJECT
 public:
  explicit DialogMessage(const QString& text, QWidget* parent = nullptr);
};

// A plain text button (the cancel action of a confirmation).
class TextButton : public QWidget {
  Q_OBJECT
 public:
  TextButton(QString label, QColor color, std::function<void()> action, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QString _label;
  QColor _color;
  std::function<void()> _action;
  bool _hover = false;
};

}  // namespace tolvan
