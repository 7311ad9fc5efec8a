// Navigator: the shell's stack of screens with named routes. Pushing a screen
// returns a task that completes with the value the screen is closed with.
// Screens below the top stay alive but take no input; a closed screen is
// deleted later.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <vector>

#include <QVariant>
#include <QWidget>

#include "async/completion.h"
#include "async/task.h"

namespace tolvan {

enum class Transition { standard, slideFromLeft, none };

// A screen that wants a say in the system back action (Escape).
class BackHandler {
 public:
  virtual ~BackHandler() = default;
  // True when the screen dealt with it; false lets the navigator close it.
  virtual bool handleBack() = 0;
};

class Navigator : public QWidget {
  Q_OBJECT
 public:
  using RouteFactory = std::function<QWidget*(const std::any& argument)>;

  explicit Navigator(QWidget* parent = nullptr);
  static Navigator* of(const QWidget* widget);

  void addRoute(const QString& name, RouteFactory factory);
  bool hasRoute(const QString& name) const { return _routes.contains(name); }
  // The first screen, shown without a transition.
  void setRoot(const QString& name);

  Task<QVariant> pushNamed(QString name, std::any argument = {});
  Task<QVariant> push(QWidget* page, Transition transition = Transition::standard);
  // Closes page (when it is the top screen) with result.
  void pop(QWidget* page, const QVariant& result = {});
  void popUntilRoot();
  // Closes every screen above the root, then opens name.
  Task<QVariant> replaceAboveRoot(QString name, std::any argument = {});
  // The system back action: the top screen's handler, else close it; the root never closes.
  void back();

  QWidget* top() const { return _stack.empty() ? nullptr : _stack.back().page; }
  QWidget* root() const { return _stack.empty() ? nullptr : _stack.front().page; }
  int depth() const { return int(_stack.size()); }
  // Whether page is in the stack (a late result checks this before acting).
  bool contains(const QWidget* page) const;

  static constexpr int kStandardInMs = 300;
  static constexpr int kStandardOutMs = 250;
  static constexpr int kSlideInMs = 220;
  static constexpr int kSlideOutMs = 260;

 signals:
  void topChanged();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct Entry {
    QWidget* page;
    Transition transition;
    Completion<QVariant> done;
  };
  Completion<QVariant> _pushEntry(QWidget* page, Transition transition);
  void _cover(QWidget* page);
  void _uncover(QWidget* page);
  static int _inMs(Transition transition);
  void _animateIn(QWidget* page, Transition transition);
  void _animateOut(QWidget* page, Transition transition);
  std::map<QString, RouteFactory> _routes;
  std::vector<Entry> _stack;
};

}  // namespace tolvan
