/*
 * Supplies the colours, fonts and measures that widgets read when they build and paint themselves.
 * A widget finds its skin by walking up its parents to an AppSkin, with a built-in skin as the
 * fallback. The font names in the skin are aliases: registerSkinFonts points them at the embedded
 * files, so it has to run before text is laid out, and after the application object exists.
 */
#include "kit/game_skin.h"

#include <QFontDatabase>
#include <QResizeEvent>

namespace tolvan {

const GameSkin& GameSkin::tolvan() {
  // Built on the first call and kept until the program ends, so references to it can be held. The
  // initialisers must follow the order of the fields in the struct. A colour given as one number
  // is opaque; labelShadow uses four channels to get its alpha.
  static const GameSkin skin{
      .id = "tolvan",
      .feltColors = {QColor(0x303A23), QColor(0x0E1309)},
      .feltCenter = {0.0, -0.45},
      .feltRadius = 1.25,
      .panelColors = {QColor(0x2C3320), QColor(0x1A1E12)},
      .dialogColor = QColor(0x1F2315),
      .lineColor = QColor(0x4A5433),
      .accent = QColor(0xD9793F),
      .accentDark = QColor(0x8A4520),
      .accentMid = QColor(0xB85F2E),
      .accentLip = QColor(0x522A13),
      .onAccent = QColor(Qt::white),
      .labelShadow = QColor(0, 0, 0, 0x88),
      .textColor = QColor(0xF2EFE2),
      .mutedColor = QColor(0xA9AE92),
      .warmColor = QColor(0xEF8A6A),
      .titleFont = "Aeromatics",
      .bodyFont = "Ropa",
      .cornerRadius = 18.0,
  };
  return skin;
}

// The result depends on when it is asked: before a widget is placed under an AppSkin this returns
// the fallback, so a value read in a constructor may differ from one read while painting.
const GameSkin& GameSkin::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (const auto* root = qobject_cast<const AppSkin*>(w)) return root->skin();
  }
  return tolvan();
}

QFont GameSkin::title(int px, QFont::Weight weight, double letterSpacing) const {
  QFont f(titleFont);
  f.setPixelSize(px);
  f.setWeight(weight);
  if (letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
  return f;
}

QFont GameSkin::body(int px, QFont::Weight weight) const {
  QFont f(bodyFont);
  f.setPixelSize(px);
  f.setWeight(weight);
  return f;
}

// The skin is held by reference, not copied, and has to outlive this widget.
AppSkin::AppSkin(const GameSkin& skin, QWidget* parent) : QWidget(parent), _skin(skin) {}

// setParent hides a widget, hence the show(). The geometry is set here because resizeEvent covers
// later size changes only.
void AppSkin::setChild(QWidget* child) {
  _child = child;
  child->setParent(this);
  child->setGeometry(rect());
  child->show();
}

void AppSkin::resizeEvent(QResizeEvent* event) {
  if (_child) _child->setGeometry(QRect(QPoint(), event->size()));
}

QColor mixTowardBlack(const QColor& c, double t) {
  return QColor::fromRgbF(c.redF() * (1 - t), c.greenF() * (1 - t), c.blueF() * (1 - t), c.alphaF());
}

void registerSkinFonts() {
  static bool done = false;
  if (done) return;
  // Set before loading, so a failed load is not tried again.
  done = true;
  QStringList titleFamilies;
  QStringList bodyFamilies;
  for (const char* file : {":/assets/fonts/aeromatics.ttf"}) {
    // A file that cannot be loaded adds no family; if none is found, the substitution below is
    // skipped.
    titleFamilies += QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(file));
  }
  for (const char* file : {":/assets/fonts/ropa.ttf", ":/assets/fonts/ropa-bold.ttf", ":/assets/fonts/ropa-italic.ttf"}) {
    bodyFamilies += QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(file));
  }
  // The files keep their own family names; the screens ask for ours.
  if (!titleFamilies.isEmpty()) QFont::insertSubstitution("Aeromatics", titleFamilies.first());
  if (!bodyFamilies.isEmpty()) QFont::insertSubstitution("Ropa", bodyFamilies.first());
}

}  // namespace tolvan
