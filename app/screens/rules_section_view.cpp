/*
 * Builds the rules' collapsible panels. The RulesSectionView constructor stacks a tappable
 * HeaderRow on a clip widget that holds one widget from makeRulesBlock per block. A tap or
 * activation key on the header just calls onToggle; the view changes once its owner answers with
 * setExpanded, which runs _grow, and each tick of _grow sets the clip's height and the arrow's
 * turn together.
 */
#include "screens/rules_section_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "kit/focus_ring.h"
#include "kit/game_skin.h"
#include "kit/icons.h"
#include "kit/panels.h"

namespace tolvan {
namespace {

const QColor kGold(0xE0A868);

// setFamilies replaces the whole family list, so the text face has to come first in it and the
// symbol fonts after it.
QFont textFont() {
  QFont f = GameSkin::tolvan().body(15);
  // Suit signs come from a symbol font when the body font lacks them.
  f.setFamilies({QFont::substitute("Ropa"), "Apple Symbols", "Segoe UI Symbol", "DejaVu Sans", "Noto Sans Symbols 2"});
  return f;
}

// The html goes in as it stands, so callers pass markup already made by spans(). The div is there
// for the line height, which a plain QLabel has no setting for.
QLabel* richLabel(const QString& html, Qt::Alignment align = Qt::AlignLeft) {
  auto* l = new QLabel(QString("<div style=\"line-height:145%;\">%1</div>").arg(html));
  l->setTextFormat(Qt::RichText);
  l->setWordWrap(true);
  l->setFont(textFont());
  l->setAlignment(align | Qt::AlignTop);
  l->setStyleSheet("color: #F2EFE2;");
  return l;
}

// Holds no open or closed state of its own: RulesSectionView writes turn and then calls update().
class HeaderRow : public QWidget {
 public:
  HeaderRow(const QString& title, std::function<void()> onTap) : _onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    makeKeyboardFocusable(this);
    setAccessibleName(title);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 14, 14, 14);
    auto* label = new QLabel(title);
    label->setFont(GameSkin::tolvan().title(16, QFont::Black, 0.5));
    label->setWordWrap(true);
    label->setStyleSheet("color: #E0A868;");
    row->addWidget(label, 1);
    // Keeps the title clear of the painted arrow, which no layout knows about. The arrow covers
    // width - 40 to width - 14; with the right margin of 14 the label ends at width - 48, 8 px
    // before it.
    row->addSpacing(34);
  }
  double turn = 0;  // 0 … 0.5 of a turn

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The origin moves to the arrow's centre so that it spins in place. The transform is reset
    // afterwards because the focus ring is given in widget coordinates.
    p.translate(width() - 14 - 13, height() / 2.0);
    p.rotate(turn * 360);
    paintIcon(p, Icon::chevronDown, QRectF(-13, -13, 26, 26), GameSkin::tolvan().mutedColor);
    p.resetTransform();
    paintFocusRing(p, this, QRectF(rect()).adjusted(4, 2, -4, -2), 12);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    // Acts on release and inside the row, so sliding off before letting go cancels the tap.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) _onTap();
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (isActivationKey(e)) _onTap();
    else QWidget::keyPressEvent(e);
  }

 private:
  std::function<void()> _onTap;
};

}  // namespace

// The box comes back without a parent; the layout it is added to takes it over. Exactly one branch
// runs, as a Block holds one alternative.
QWidget* makeRulesBlock(const rules_md::Block& block) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (const auto* h = std::get_if<rules_md::Heading>(&block)) {
    auto* l = new QLabel(h->text);
    l->setFont(GameSkin::tolvan().title(17, QFont::Black, 0.4));
    l->setWordWrap(true);
    l->setStyleSheet("color: #E0A868;");
    column->setContentsMargins(0, 14, 0, 6);
    column->addWidget(l);
  } else if (const auto* para = std::get_if<rules_md::Paragraph>(&block)) {
    column->setContentsMargins(0, 6, 0, 6);
    column->addWidget(richLabel(rules_md::spans(para->text)));
  } else if (const auto* bullets = std::get_if<rules_md::Bullets>(&block)) {
    for (const QString& item : bullets->items) {
      auto* line = new QHBoxLayout;
      line->setSpacing(8);
      auto* dot = new QLabel(QString::fromUtf8("•"));
      dot->setFont(textFont());
      dot->setStyleSheet("color: #E0A868;");
      dot->setAlignment(Qt::AlignTop);
      line->addWidget(dot, 0, Qt::AlignTop);
      line->addWidget(richLabel(rules_md::spans(item)), 1);
      column->addLayout(line);
      column->addSpacing(6);
    }
  } else if (const auto* table = std::get_if<rules_md::Table>(&block)) {
    for (const auto& [first, second] : table->rows) {
      auto* line = new QHBoxLayout;
      line->setContentsMargins(0, 5, 0, 5);
      line->setSpacing(12);
      line->addWidget(richLabel(rules_md::spans(first)), 1);
      // The value label neither wraps nor stretches, so it keeps its full width and the first
      // column wraps in what is left.
      auto* value = new QLabel(second);
      value->setFont(textFont());
      value->setStyleSheet("color: #E0A868;");
      value->setAlignment(Qt::AlignRight | Qt::AlignTop);
      line->addWidget(value, 0, Qt::AlignTop);
      column->addLayout(line);
    }
  }
  return box;
}

RulesSectionView::RulesSectionView(const rules_md::Section& section, bool expanded, std::function<void()> onToggle,
                                   QWidget* parent)
    : QWidget(parent), _expanded(expanded) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 12);
  if (section.blocks.empty()) {
    _header = new PanelSectionHeader(section.title);
    // A null _clip marks a section that can't open: setExpanded tests it and returns, and onToggle
    // is never used.
    _blocks = _clip = nullptr;
    outer->addWidget(_header);
    return;
  }
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new HeaderRow(section.title, std::move(onToggle));
  header->turn = expanded ? 0.5 : 0;
  _header = header;
  column->addWidget(_header);
  _clip = new QWidget;
  auto* clipLayout = new QVBoxLayout(_clip);
  clipLayout->setContentsMargins(20, 0, 20, 14);
  _blocks = new QWidget;
  auto* blocks = new QVBoxLayout(_blocks);
  blocks->setContentsMargins(0, 0, 0, 0);
  blocks->setSpacing(0);
  for (const rules_md::Block& b : section.blocks) blocks->addWidget(makeRulesBlock(b));
  clipLayout->addWidget(_blocks);
  // An open clip has no height limit, so its text can rewrap when the width changes.
  _clip->setMaximumHeight(expanded ? QWIDGETSIZE_MAX : 0);
  _clip->setVisible(expanded);
  column->addWidget(_clip);
  outer->addWidget(new AppPanel(inner));
  _grow.setDuration(180);
  _grow.setEasingCurve(QEasingCurve::OutCubic);
  connect(&_grow, &QVariantAnimation::valueChanged, this, [this, header](const QVariant& v) {
    const double t = v.toDouble();
    header->turn = 0.5 * t;
    header->update();
    // Wrapped labels get taller as they get narrower, so the full height is measured anew at the
    // current width on each tick; before the first layout the view's own width stands in. With 400
    // px in full and t = 0.5 the clip is 200 px high and the arrow has turned 90 degrees.
    const int full = _clip->layout()->totalHeightForWidth(_clip->width() > 0 ? _clip->width() : width());
    _clip->setMaximumHeight(int(full * t));
    _clip->setVisible(t > 0);
  });
  // Runs after both directions: opening lifts the last measured limit, closing leaves it at 0.
  connect(&_grow, &QVariantAnimation::finished, this, [this] {
    if (_expanded) _clip->setMaximumHeight(QWIDGETSIZE_MAX);
  });
}

void RulesSectionView::setExpanded(bool expanded) {
  if (!_clip || expanded == _expanded) return;
  // Set before the animation starts, because the finished handler reads it to tell opening from
  // closing.
  _expanded = expanded;
  _grow.stop();
  _grow.setStartValue(expanded ? 0.0 : 1.0);
  _grow.setEndValue(expanded ? 1.0 : 0.0);
  _grow.start();
}

}  // namespace tolvan
