// MultiplayerSession: whether an online game is on. The online screen sets it;
// the root menu listens and checks for a stored local game on every change.
#pragma once

#include <QObject>

namespace tolvan {

class MultiplayerSession : public QObject {
  Q_OBJECT
 public:
  static MultiplayerSession& instance() {
    static MultiplayerSession session;
    return session;
  }
  bool active() const { return _active; }
  void setActive(bool on) {
    if (_active == on) return;
    _active = on;
    emit activeChanged(on);
  }

 signals:
  void activeChanged(bool active);

 private:
  bool _active = false;
};

}  // namespace tolvan
