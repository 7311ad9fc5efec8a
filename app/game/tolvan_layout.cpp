// The game object's place on the screen: the viewport's size (applied once
// per frame), the screen's furniture (safe insets, the corner buttons' width,
// the scorepad's band) scaled into the scene, the round score board and where
// the prompts anchor.
#include <QTimer>

#include "game/tolvan.h"

namespace tolvan {

void Tolvan::resize(QSizeF size) {
  _screen.pendingSize = size;
  if (_screen.sizeQueued) return;
  _screen.sizeQueued = true;
  // Applied once per frame, however many resize notices arrive before it.
  QTimer::singleShot(0, this, [this] {
    _screen.sizeQueued = false;
    _applySize();
  });
}

void Tolvan::_applySize() {
  if (!_table || _screen.pendingSize.width() <= 0 || _screen.pendingSize == _screen.appliedSize) return;
  _fitScene(_screen.pendingSize);
  _table->positionElements();
  _changed();
}

// The scene is the viewport's size divided by the zoom the view applies.
void Tolvan::_fitScene(QSizeF viewport) {
  _screen.appliedSize = viewport;
  _screen.zoom = tableZoom(viewport.width(), viewport.height());
  const QSizeF scene = viewport / _screen.zoom;
  _scene.setSceneRect(QRectF(QPointF(0, 0), scene));
  _background->setScreenSize(scene);
  _table->setScreenSize(scene);
  _applyFurniture();
}

// The screen's furniture comes in window pixels; the table lays out in the
// scene's, which the view enlarges by the zoom.
void Tolvan::_applyFurniture() {
  const double zoom = _screen.zoom;
  const SafeInsets& window = _screen.safeInsets;
  _table->setSafeInsets(SafeInsets{window.left / zoom, window.top / zoom, window.right / zoom, window.bottom / zoom});
  if (_screen.chromeWidth / zoom != _table->chromeWidth()) _table->setChromeWidth(_screen.chromeWidth / zoom);
  _table->setTopBand(_screen.topBand / zoom);
}

void Tolvan::setSafeInsets(SafeInsets insets) {
  // Every screen rebuild passes the insets; re-placing the cards when nothing
  // changed would snap a card in flight to its end.
  if (insets == _screen.safeInsets) return;
  _screen.safeInsets = insets;
  if (_table) {
    _applyFurniture();
    _table->positionElements();
  }
}

void Tolvan::setChromeWidth(double width) {
  if (width == _screen.chromeWidth) return;
  _screen.chromeWidth = width;
  if (_table) {
    _applyFurniture();
    _table->positionElements();
  }
}

void Tolvan::setTopBand(QSizeF band) {
  _screen.topBand = band;
  if (_table) _table->setTopBand(band / _screen.zoom);
}

void Tolvan::showRoundScore(const RoundScoreDisplay& d) {
  _screen.roundScore = d;
  if (_table) _table->setRoundScore(d.pairLabel, d.pairPoints, d.soloLabel, d.soloPoints, d.title, d.visible);
}

double Tolvan::anchorY(PromptAnchor anchor) const {
  if (!_table) return _scene.height() / 2 * _screen.zoom;
  return _screen.zoom * (anchor == PromptAnchor::aboveHand ? _table->aboveHandY() : _table->belowTableCardsY());
}

}  // namespace tolvan
