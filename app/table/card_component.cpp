/*
 * Draws one card and animates its growth and its shake. The setters store state and call update()
 * or move the item, and paint() builds the picture from that state in a fixed order from shadows
 * to seat tag. Raising works on the position, growing on the item's scale and shaking on its
 * transform, so the three don't overwrite one another. Whatever enlarges the picture must also be
 * covered by boundingRect().
 */
#include "table/card_component.h"

#include <algorithm>
#include <cmath>

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace tolvan {

namespace {
constexpr double kFanScale = 0.3;
constexpr int kShakeMs = 360;
}

CardComponent::CardComponent(Card c, TableArt art, double scale) : card(c), _art(std::move(art)), _s(scale) {
  // The painted card is cached, so a change of look shows only after update().
  setCacheMode(QGraphicsItem::DeviceCoordinateCache);
}

void CardComponent::setLayoutY(double y) {
  _layoutY = y;
  setPos(x(), y);
}

void CardComponent::setUp(bool raised) {
  _up = raised;
  // Counted from the resting height, not from the present position, so raising twice lifts the
  // card only once.
  setPos(x(), raised ? _layoutY - 32 * _s : _layoutY);
}

void CardComponent::setCardSize(bool full) {
  _full = full;
  // A growth still running would overwrite the scale set on the next line.
  if (_grow) _grow->stop();
  setScale(full ? 1.0 : kFanScale);
}

void CardComponent::setBackVisible(bool back) {
  if (_back == back) return;
  _back = back;
  update();
}

void CardComponent::setDimmed(bool dimmed) {
  if (_dimmed == dimmed) return;
  _dimmed = dimmed;
  update();
}

void CardComponent::setShadowOpacity(double opacity) {
  _shadowOpacity = opacity;
  update();
}

void CardComponent::growToFullSize(double seconds) {
  setDimmed(false);
  // Set at the start, so isFull() already holds while the card is still growing.
  _full = true;
  if (seconds <= 0) {
    if (_grow) _grow->stop();
    setScale(1);
    _shadowsShown = true;
    update();
    return;
  }
  if (!_grow) {
    _grow = new QVariantAnimation(this);
    _grow->setEasingCurve(QEasingCurve::OutBack);
    connect(_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setScale(v.toDouble()); });
    connect(_grow, &QVariantAnimation::finished, this, [this] {
      _shadowsShown = true;
      update();
    });
  }
  _grow->stop();
  // The shadows stay away during the growth, and the finished handler brings them back.
  _shadowsShown = false;
  // Starts from the present scale, so a growth that is interrupted and asked for again goes on
  // without a jump.
  _grow->setStartValue(scale());
  _grow->setEndValue(1.0);
  _grow->setDuration(static_cast<int>(seconds * 1000));
  _grow->start();
  update();
}

void CardComponent::applyCardScale(double s) {
  prepareGeometryChange();
  _s = s;
  // The lift depends on the scale, so the position is worked out again: a raised card stands 32 px
  // up at scale 1 and 48 px up at 1.5.
  setUp(_up);
  update();
}

void CardComponent::setFocusMark(bool on) {
  if (_focusMark == on) return;
  prepareGeometryChange();
  _focusMark = on;
  update();
}

void CardComponent::shake() {
  if (!_shake) {
    _shake = new QVariantAnimation(this);
    _shake->setStartValue(0.0);
    _shake->setEndValue(1.0);
    _shake->setDuration(kShakeMs);
    // Three swings that die away; the translation leaves the card's place alone.
    connect(_shake, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      const double t = v.toDouble();
      // The sine runs through three full periods while the factor 1 − t shrinks to 0. At scale 1
      // the first peak, at t = 1/12, is about 6.4 px.
      setTransform(QTransform::fromTranslate(7 * _s * (1 - t) * std::sin(t * 6 * M_PI), 0));
    });
    connect(_shake, &QVariantAnimation::finished, this, [this] { setTransform(QTransform()); });
  }
  _shake->stop();
  _shake->start();
}

bool CardComponent::shaking() const { return _shake && _shake->state() == QAbstractAnimation::Running; }

void CardComponent::setArt(TableArt art) {
  _art = std::move(art);
  update();
}

void CardComponent::setSeatTag(const QString& name) {
  if (_seatTag == name) return;
  prepareGeometryChange();
  _seatTag = name;
  update();
}

namespace {
QFont tagFont() {
  QFont font("Ropa");
  font.setPixelSize(13);
  font.setBold(true);
  return font;
}
}  // namespace

QRectF CardComponent::boundingRect() const {
  // The shadows reach 3s + 10 px beyond either side, the focus ring 5 px
  // around the card, and a seat tag hangs 12 px below it.
  const double ring = _focusMark ? 5 : 0;
  const double below = std::max(ring, _seatTag.isEmpty() ? 1.0 : 14.0);
  // At scale 1 a plain card spans x from −4 to 104 and y from −1 to 136. The ring widens that by 5
  // px at the sides and moves the bottom to 140; a tag moves it to 149.
  return QRectF(-3 * _s - 1 - ring, -1 - ring, 96 * _s + 12 + 2 * ring, 135 * _s + 1 + ring + below);
}

void CardComponent::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  const double s = _s;
  const QRectF body(0, 0, 90 * s, 135 * s);
  QPainterPath rounded;
  rounded.addRoundedRect(body, 7.5 * s, 7.5 * s);
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);

  // Without sprites an empty hash takes their place, so the lookups below simply find nothing; the
  // const reference keeps that temporary alive to the end of paint().
  const auto& sprites = _art.sprites ? _art.sprites->sprites : QHash<QString, QPixmap>();
  if (_shadowsShown && !_dimmed && _shadowOpacity > 0) {
    if (auto shadow = sprites.find("shadow"); shadow != sprites.end()) {
      painter->setOpacity(_shadowOpacity);
      painter->drawPixmap(QRectF(-3 * s, 0, 10, body.height()), *shadow, shadow->rect());
      painter->save();
      // Mirrors the left shadow: at scale 1 the origin moves to x = 103 and the flipped axis lays
      // the 10 px strip over 93 to 103.
      painter->translate(90 * s + 3 * s + 10, 0);
      painter->scale(-1, 1);
      painter->drawPixmap(QRectF(0, 0, 10, body.height()), *shadow, shadow->rect());
      painter->restore();
      painter->setOpacity(1);
    }
  }
  painter->fillPath(rounded, Qt::white);
  const QString key = assetKey(card);
  if (!_back) {
    if (auto figure = sprites.find(key); figure != sprites.end()) {
      painter->drawPixmap(QRectF(7 * s, 6 * s, 76 * s, 61 * s), *figure, figure->rect());
      painter->save();
      // The second figure is the first turned by half a circle. At scale 1 the upper one fills y
      // from 6 to 67 and this one 68 to 129, so both keep 7 px from the sides and 6 from their end
      // of the card.
      painter->translate(83 * s, 129 * s);
      painter->scale(-1, -1);
      painter->drawPixmap(QRectF(0, 0, 76 * s, 61 * s), *figure, figure->rect());
      painter->restore();
    }
    // Comes after the figures, so the face's own marks lie on top of them.
    if (_art.deck) {
      if (auto face = _art.deck->sprites.find(key); face != _art.deck->sprites.end()) {
        painter->drawPixmap(QRectF(3 * s, 3 * s, 84 * s, 129 * s), *face, face->rect());
      }
    }
  } else if (_art.deck) {
    if (auto back = _art.deck->sprites.find("back"); back != _art.deck->sprites.end()) {
      painter->drawPixmap(body, *back, back->rect());
    }
  }
  if (_dimmed) painter->fillPath(rounded, QColor(0, 0, 0, 0x80));
  if (_focusMark) {
    QPainterPath ring;
    // A 3 px stroke centred 3.5 px outside the card reaches 5 px out, exactly what boundingRect()
    // allows for the ring.
    ring.addRoundedRect(body.adjusted(-3.5, -3.5, 3.5, 3.5), 7.5 * s + 3, 7.5 * s + 3);
    painter->strokePath(ring, QPen(QColor(0xE0, 0xA8, 0x68), 3));
  }
  if (!_seatTag.isEmpty()) {
    const QFont font = tagFont();
    const QFontMetricsF metrics(font);
    // Cut to 84 px at scale 1; with 14 px of padding the tag is at most 98 wide and spans −4 to
    // 94, still inside boundingRect().
    const QString shown = metrics.elidedText(_seatTag, Qt::ElideRight, 84 * s);
    const QSizeF size(metrics.horizontalAdvance(shown) + 14, metrics.height() + 4);
    const QRectF tag(body.center().x() - size.width() / 2, body.bottom() - size.height() / 2, size.width(),
                     size.height());
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0x16, 0x1D, 0x0D, 0xE6));
    painter->drawRoundedRect(tag, size.height() / 2, size.height() / 2);
    painter->setFont(font);
    painter->setPen(Qt::white);
    painter->drawText(tag, Qt::AlignCenter, shown);
  }
}

}  // namespace tolvan
