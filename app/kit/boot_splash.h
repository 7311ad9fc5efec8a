// BootSplash: a full-window layer over the app for its first frames: the felt
// colour with the logo, absorbing all input; after the logo has loaded (or
// failed, or a fallback second) it holds, then fades out while the logo grows.
#pragma once

#include <functional>

#include <QImage>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

namespace tolvan {

struct BootSplashOptions {
  QString logo = ":/assets/icon/tolvan_splash_launch.png";
  int logoSize = 256;
  int holdMs = 900;
  int fadeMs = 600;
  std::function<void()> removeLaunchScreen;
};

class BootSplash : public QWidget {
  Q_OBJECT
 public:
  explicit BootSplash(BootSplashOptions options, QWidget* parent = nullptr);
  bool splashVisible() const { return _visible; }

  // Layer opacity, logo opacity and logo scale at animation value t (0 … 1).
  static double layerOpacity(double t);
  static double logoOpacity(double t);
  static double logoScale(double t);

 signals:
  void finished();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void _begin();
  BootSplashOptions _options;
  QImage _logo;
  bool _visible = true;
  bool _began = false;
  bool _started = false;
  double _t = 0;
  QTimer _fallback;
  QTimer _hold;
  QVariantAnimation _fade;
};

}  // namespace tolvan
