// The scorepad's geometry and figure, the red of a seat at the table's limit
// on the pad and the score sheet, the trump lesson's chips.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>

#include "screens/score_sheet.h"
#include "screens/scorepad.h"
#include "screens/trump_lesson.h"

namespace tolvan {
namespace {

// A low window is compact however wide it is, as 2000 by 500 shows, and at a width of 480 a height
// of 600 is enough while 559 is not. Both column widths fit a pad's width less 54, shared by
// three: (252 - 54) / 3 = 66 and (174 - 54) / 3 = 40.
TEST(ScorepadTest, CompactAndColumns) {
  EXPECT_FALSE(TolvanScorepad::compactFor({480, 600}, 344));
  EXPECT_TRUE(TolvanScorepad::compactFor({480, 559}, 344));
  EXPECT_TRUE(TolvanScorepad::compactFor({360, 800}, 224));
  EXPECT_TRUE(TolvanScorepad::compactFor({2000, 500}, 1864));
  EXPECT_DOUBLE_EQ(TolvanScorepad::columnWidth(252), 66);
  EXPECT_DOUBLE_EQ(TolvanScorepad::columnWidth(174), 40);
}

TEST(ScorepadTest, ACutNameShowsWholeInItsTooltip) {
  TolvanScorepad pad;
  pad.set({"You", "Long John Silver", "Ada"}, {0, 0, 0}, GameRules{}, 252, 1, false);
  const double column = TolvanScorepad::columnWidth(252);
  // With columns of 66, a margin of 12 and gaps of 14, this is x = 125, the middle of the second
  // column. The next two points are 45 in the first column and 177 in the third.
  EXPECT_EQ(pad.cutNameAt(12 + column + 14 + column / 2), "Long John Silver");
  EXPECT_EQ(pad.cutNameAt(12 + column / 2), "") << "a name that fits needs no tooltip";
  EXPECT_EQ(pad.cutNameAt(12 + 2 * (column + 14) + 5), "");
}

// Counts pixels drawn in the strong stroke colour.
int pixelsOf(const QImage& image, QColor colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    // Only exact matches count, so edge pixels blended with the background drop out.
    for (int x = 0; x < image.width(); ++x) count += QColor(image.pixel(x, y)) == colour;
  }
  return count;
}

int strongPixels(int marks, QColor strong, const GameRules& rules = {}) {
  QImage image(200, 140, QImage::Format_ARGB32);
  // Black is neither of the stroke colours looked for, so a counted pixel can only come from the
  // figure.
  image.fill(Qt::black);
  QPainter p(&image);
  paintTolvanFigure(p, marks, QSizeF(200, 140), rules);
  // The painter must let go of the image before its pixels are read.
  p.end();
  return pixelsOf(image, strong);
}

TEST(ScorepadTest, FigureGrowsStrokeByStrokeAndTurnsRedAtTwelve) {
  const QColor amber(0xE0, 0xA8, 0x68), red(0xE2, 0x66, 0x4A);
  EXPECT_EQ(strongPixels(0, amber), 0);
  const int body = strongPixels(4, amber);
  EXPECT_GT(body, 0);
  EXPECT_GT(strongPixels(8, amber), body);
  EXPECT_EQ(strongPixels(12, amber), 0);
  EXPECT_GT(strongPixels(12, red), 0);
  // Past the limit the figure neither grows nor changes.
  EXPECT_EQ(strongPixels(15, red), strongPixels(12, red));
}

// The limit is the table's: online rooms carry their own, and a short table plays to 4.
TEST(ScorepadTest, ASeatAtTheTablesLimitShowsRedOnThePadAndTheSheet) {
  const QColor red(0xE2, 0x66, 0x4A);
  // The pairs sit on both sides of limits other than 12. Five marks at a limit of 3 are still red,
  // while 12 marks at a limit of 20 are not.
  struct Case {
    int limit;
    int marks;
    bool lost;
  };
  for (const Case& c : {Case{12, 12, true}, Case{12, 11, false}, Case{4, 4, true}, Case{4, 3, false},
                        Case{3, 5, true}, Case{20, 12, false}}) {
    GameRules rules;
    rules.tolvanMarks = c.limit;
    const std::string what = std::to_string(c.marks) + " of " + std::to_string(c.limit);
    EXPECT_EQ(strongPixels(c.marks, red, rules) > 0, c.lost) << what;

    TolvanScorepad pad;
    // The grab below renders the widget at its current size, so the size is set first.
    pad.resize(252, 116);
    pad.set({"You", "Ann", "Bob"}, {c.marks, 0, 0}, rules, 252, std::nullopt, false);
    EXPECT_EQ(pixelsOf(pad.grab().toImage(), red) > 0, c.lost) << what;

    // The points 61 and 59 and the round's number 1 differ from the marks tried, so a label with
    // just that number can only be the total.
    RoundRecord round{0, true, 61, 59, {0, 0, 0}, {c.marks, 0, 0}};
    const ScoreSheet sheet({"You", "Ann", "Bob"}, {round}, rules, [] {}, nullptr);
    const QString total = QString::number(c.marks);
    int shown = 0;
    for (const QLabel* label : sheet.findChildren<QLabel*>()) {
      if (label->text() != total) continue;
      ++shown;
      EXPECT_EQ(label->styleSheet().contains("#E2664A"), c.lost) << what;
    }
    EXPECT_EQ(shown, 1) << what;
  }
}

TEST(TrumpLessonTest, ChipsInOrderWithTheirColours) {
  const QStringList chips = TrumpLesson::chips();
  ASSERT_EQ(chips.size(), 12);
  EXPECT_EQ(chips.front(), QString::fromUtf8("K♣"));
  EXPECT_EQ(chips.back(), QString::fromUtf8("6♣"));
  // The Russian deck's letters: В for the jack, Д the queen, К the king, Т the ace.
  EXPECT_EQ(TrumpLesson::chips("ru").join(' '), QString::fromUtf8("К♣ 10♣ Т♣ В♦ В♥ В♠ В♣ Д♦ Д♥ Д♠ Д♣ 6♣"));
  // The colour follows the suit sign, not the rank: both chips are jacks.
  EXPECT_TRUE(TrumpLesson::chipIsRed(QString::fromUtf8("J♥")));
  EXPECT_FALSE(TrumpLesson::chipIsRed(QString::fromUtf8("J♠")));
}

}  // namespace
}  // namespace tolvan
