// FeltBackground: the radial felt that the menu, settings and rules screens lie
// on, centred a little above the middle.
#pragma once

#include <QWidget>

namespace tolvan {

class FeltBackground : public QWidget {
  Q_OBJECT
 public:
  explicit FeltBackground(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tolvan
