/*
 * Shows the trump lesson as a card centred on a dark cover. The constructor stacks title, text,
 * chips, order note and button in one column, and resizeEvent() sizes and centres that card by
 * hand. The chips come from TrumpLesson::chips() for the current language, and ChipFlow wraps them
 * into rows, with one routine serving both measuring and placing.
 */
#include "screens/trump_lesson.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/game_settings.h"
#include "core/texts.h"
#include "screens/game_buttons.h"

namespace tolvan {

namespace {

QFont chipFont() {
  QFont font = bodyFont(14);
  font.setBold(true);
  // The later families are fallbacks for signs the first one lacks, such as the suits.
  font.setFamilies({"Ropa", "Apple Symbols", "Segoe UI Symbol", "DejaVu Sans", "Noto Sans Symbols 2"});
  return font;
}

// A chip: the card's name on a light plate, red for diamonds and hearts.
class Chip : public QLabel {
 public:
  explicit Chip(const QString& text) : QLabel(text) {
    setFont(chipFont());
    setAlignment(Qt::AlignCenter);
    setContentsMargins(7, 4, 7, 4);
    setStyleSheet(QString("QLabel { background: #F2EFE2; border-radius: 4px; color: %1; }")
                      .arg(TrumpLesson::chipIsRed(text) ? "#C02020" : "#16180E"));
  }
};

// Lays its children out in centred rows that wrap, 6 px apart both ways.
class ChipFlow : public QWidget {
 public:
  explicit ChipFlow(QWidget* parent) : QWidget(parent) {
    // The same language picks the table's deck.
    const QString language = GameSettings::instance().effectiveLocale().name().left(2);
    // The flow owns its chips as children, and their creation order is the order in which
    // _layout() finds them, so the trumps stay ranked on screen.
    for (const QString& chip : TrumpLesson::chips(language)) (new Chip(chip))->setParent(this);
  }
  int heightForWidth(int width) const override { return _layout(width, false); }
  bool hasHeightForWidth() const override { return true; }
  QSize sizeHint() const override { return {300, heightForWidth(300)}; }

 protected:
  void resizeEvent(QResizeEvent*) override { _layout(width(), true); }

 private:
  // Fills a row until the next chip would not fit, then centres it. With chips 30 px wide and a
  // width of 100, two take 66 px and a third would need 102, so the row holds two and starts at x
  // = 17. With place false it only measures, which keeps heightForWidth() in step with the real
  // placement.
  int _layout(int width, bool place) const {
    const auto chips = findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    int y = 0, i = 0;
    while (i < chips.size()) {
      int rowWidth = 0, j = i, rowHeight = 0;
      while (j < chips.size()) {
        const int w = chips[j]->sizeHint().width();
        // The first chip of a row is taken even when it is wider than the whole width; otherwise i
        // would not advance and the outer loop would not end.
        if (j > i && rowWidth + 6 + w > width) break;
        rowWidth += (j > i ? 6 : 0) + w;
        rowHeight = std::max(rowHeight, chips[j]->sizeHint().height());
        ++j;
      }
      int x = (width - rowWidth) / 2;
      for (int k = i; k < j; ++k) {
        if (place) chips[k]->setGeometry(x, y, chips[k]->sizeHint().width(), rowHeight);
        x += chips[k]->sizeHint().width() + 6;
      }
      y += rowHeight + 6;
      i = j;
    }
    // Takes off the gap after the last row: two rows of 24 px give 60 − 6 = 54. Without chips the
    // result is 0, not −6.
    return std::max(0, y - 6);
  }
};

QLabel* text(const QString& s, const QFont& font, const QString& color, QWidget* parent) {
  auto* label = new QLabel(s, parent);
  label->setFont(font);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet("color: " + color + ";");
  return label;
}

}  // namespace

QStringList TrumpLesson::chips(const QString& language) {
  if (language == "ru") return QString::fromUtf8("К♣ 10♣ Т♣ В♦ В♥ В♠ В♣ Д♦ Д♥ Д♠ Д♣ 6♣").split(' ');
  return QString::fromUtf8("K♣ 10♣ A♣ J♦ J♥ J♠ J♣ Q♦ Q♥ Q♠ Q♣ 6♣").split(' ');
}

bool TrumpLesson::chipIsRed(const QString& chip) {
  return chip.contains(QString::fromUtf8("♦")) || chip.contains(QString::fromUtf8("♥"));
}

TrumpLesson::TrumpLesson(std::function<void()> dismiss, QWidget* parent) : QWidget(parent) {
  const S s = S::of();
  _card = new QWidget(this);
  _card->setObjectName("lessonCard");
  // The name selector limits background and border to the card; a bare style would pass on to the
  // labels inside it.
  _card->setStyleSheet("#lessonCard { background: #1F2315; border: 1px solid #333A23; border-radius: 10px; }");
  auto* column = new QVBoxLayout(_card);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(0);
  column->addWidget(text(s.lessonTrumpsTitle(), titleFont(20), "#E0A868", _card));
  column->addSpacing(10);
  QLabel* body = text(s.lessonTrumpsBody(), bodyFont(14), "#F2EFE2", _card);
  column->addWidget(body);
  column->addSpacing(14);
  column->addWidget(new ChipFlow(_card));
  column->addSpacing(8);
  column->addWidget(text(s.lessonTrumpsOrder(), bodyFont(12), "#A9AE92", _card));
  column->addSpacing(16);
  auto* button = new DialogButton(s.tutorialGotIt(), std::move(dismiss), _card);
  button->setObjectName("lessonGotIt");
  button->setFixedWidth(150);
  column->addWidget(button, 0, Qt::AlignHCenter);
}

void TrumpLesson::resizeEvent(QResizeEvent*) {
  // Leaves at least 20 px on either side: a 360 px screen gives a card of 320, an 800 px one a
  // card of 420 that starts at x = 190.
  const int w = std::min(420, width() - 40);
  _card->setFixedWidth(w);
  _card->adjustSize();
  // The wrapped texts and chips make the height depend on the width, so the width is fixed first.
  // The size hint serves when the layout reports no such height, and the card is cut to the screen
  // height less 40.
  const int h = std::min(_card->heightForWidth(w) > 0 ? _card->heightForWidth(w) : _card->sizeHint().height(),
                         height() - 40);
  _card->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void TrumpLesson::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0, 0, 0, 0xB3));
}

}  // namespace tolvan
