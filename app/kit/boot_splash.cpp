/*
 * Covers the window with a painted layer that takes itself away. The first Show event starts the
 * fallback timer and queues the logo load, and whichever reaches _begin first sets off the chain:
 * hold timer, fade animation, finished(). The animation only writes _t; paintEvent derives both
 * opacities and the logo's scale from it.
 */
#include "kit/boot_splash.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>

namespace tolvan {

double BootSplash::layerOpacity(double t) { return 1 - QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(t); }

// The logo is gone at 0.55, well before the layer. At t = 0.275 the eased progress is 0.75,
// leaving 0.25, which paintEvent multiplies by the layer's opacity.
double BootSplash::logoOpacity(double t) {
  if (t >= 0.55) return 0;
  // easeOut is a quadratic deceleration.
  return 1 - QEasingCurve(QEasingCurve::OutQuad).valueForProgress(t / 0.55);
}

double BootSplash::logoScale(double t) { return 1 + 0.08 * QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t); }

BootSplash::BootSplash(BootSplashOptions options, QWidget* parent) : QWidget(parent), _options(std::move(options)) {
  setObjectName("BootSplash");
  setAttribute(Qt::WA_NoMousePropagation);
  _fallback.setSingleShot(true);
  _fallback.setInterval(1000);
  connect(&_fallback, &QTimer::timeout, this, &BootSplash::_begin);
  _hold.setSingleShot(true);
  _hold.setInterval(_options.holdMs);
  connect(&_hold, &QTimer::timeout, this, [this] { _fade.start(); });
  _fade.setDuration(_options.fadeMs);
  _fade.setStartValue(0.0);
  _fade.setEndValue(1.0);
  connect(&_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _t = v.toDouble();
    update();
  });
  connect(&_fade, &QVariantAnimation::finished, this, [this] {
    // Cleared before the signal, so a slot on finished() already sees splashVisible() as false.
    _visible = false;
    hide();
    emit finished();
  });
}

bool BootSplash::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::Show:
      // The first time it is shown: start the fallback and load the logo.
      if (!_started) {
        _started = true;
        _fallback.start();
        QTimer::singleShot(0, this, [this] {
          _logo = QImage(_options.logo);  // a logo that fails to load shows nothing
          _begin();
        });
      }
      break;
    // Every pointer and key event stops here while the layer is up.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
      e->accept();
      return true;
    default:
      break;
  }
  return QWidget::event(e);
}

void BootSplash::_begin() {
  // Both the fallback and the logo load call this; the second call must not start another hold.
  if (_began) return;
  _began = true;
  _fallback.stop();
  // After the next frame has been drawn: the launch screen goes, the hold starts.
  QTimer::singleShot(0, this, [this] {
    if (_options.removeLaunchScreen) _options.removeLaunchScreen();
    _hold.start();
  });
}

void BootSplash::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  p.setOpacity(layerOpacity(_t));
  p.fillRect(rect(), QColor(0xFF303A23u));
  if (_logo.isNull()) return;
  const double size = _options.logoSize * logoScale(_t);
  // Fits the logo into a square without distorting it: a 512 × 256 image in a 256 square becomes
  // 256 × 128.
  QSizeF fitted = QSizeF(_logo.size()).scaled(size, size, Qt::KeepAspectRatio);
  const QRectF box(QPointF(width() / 2.0 - fitted.width() / 2, height() / 2.0 - fitted.height() / 2), fitted);
  p.setOpacity(layerOpacity(_t) * logoOpacity(_t));
  p.drawImage(box, _logo);
}

}  // namespace tolvan
