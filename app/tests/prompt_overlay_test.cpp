// The round result and game-over panels: names, points, marks changes and
// their colours, read back from the real widgets.
#include <gtest/gtest.h>

#include <QLabel>

#include "async/manual_executor.h"
#include "core/texts.h"
#include "kit/buttons.h"
#include "screens/prompt_overlay.h"

namespace tolvan {
namespace {

// Each case fills a PromptOverlayState, rebuilds a fresh PromptOverlay from it at 1280 by 720 and
// flattens the panel's child widgets into plain text and colour pairs to search. A prompt in the
// state brings up the round panel, a result the game-over one. Seat numbers index this list in the
// expected rows as well as in the state, so seat 0 is the person, "You".
const QStringList kNames{"You", "Athos", "Porthos"};

// Every label of the panel in layout order, with its text colour.
struct Shown {
  QString text;
  QString color;
};
std::vector<Shown> shownLabels(const PromptOverlay& overlay) {
  std::vector<Shown> out;
  for (QLabel* l : overlay.panel()->findChildren<QLabel*>()) {
    if (l->text().isEmpty()) continue;  // the soloist's dot
    const QString style = l->styleSheet();
    // The first "color: " in the style counts, and one inside "background-color: " would match
    // too, so the text colour has to come first. Skipping its seven characters leaves a
    // seven-character value: "color: #EF8A6A" gives "#EF8A6A".
    const int at = style.indexOf("color: ");
    out.push_back({l->text(), at < 0 ? QString() : style.mid(at + 7, 7)});
  }
  return out;
}

// The text must match whole, while an empty color accepts any. Where the label sits in the panel
// is not checked.
bool hasLabel(const std::vector<Shown>& labels, const QString& text, const QString& color = {}) {
  return std::any_of(labels.begin(), labels.end(),
                     [&](const Shown& s) { return s.text == text && (color.isEmpty() || s.color == color); });
}

QStringList buttonLabels(const PromptOverlay& overlay) {
  QStringList out;
  for (DialogButton* b : overlay.panel()->findChildren<DialogButton*>()) out << b->label();
  return out;
}

class PanelsTest : public ::testing::Test {
 protected:
  // The expected texts are English, so the strings are loaded in that language before each test,
  // whatever the system's locale.
  void SetUp() override { S::load(QLocale(QLocale::English)); }
  PromptOverlayState state() {
    PromptOverlayState s;
    s.names = kNames;
    s.anchorY = [](PromptAnchor) { return 300.0; };
    return s;
  }
  QWidget screen;
  ManualExecutor executor;
};

TEST_F(PanelsTest, RoundResultNamesTheSoloistAndThePairWithTheirMarks) {
  struct Case {
    int soloist;
    // Marks are listed by seat, and a row shows after minus before: seat 1 going from 0 to 2 reads
    // "+2 marks", an unchanged row a grey dash.
    Marks before, after;
    QString soloRow, pairRow, soloMarks, soloColor, pairMarks, pairColor;
  };
  const Case cases[] = {
      // Seat 1 alone and beaten: the person and seat 2 are the pair.
      {1, {0, 0, 0}, {0, 2, 0}, "Athos", "You + Porthos", "+2 marks", "#EF8A6A", "—", "#A9AE92"},
      // The person alone and winning: the pair takes the marks.
      {0, {1, 1, 1}, {1, 2, 2}, "You", "Athos + Porthos", "—", "#A9AE92", "+1 mark", "#EF8A6A"},
      // A sweep wipes the soloist's marks: a minus in green.
      {2, {0, 0, 5}, {0, 0, 0}, "Porthos", "You + Athos", QString::fromUtf8("−5"), "#A8C878", "—", "#A9AE92"},
  };
  for (const Case& c : cases) {
    // The points stay 70 and 50 in all three cases, so the differing marks texts can come only
    // from the soloist and the two marks lists.
    RoundRecord record{c.soloist, true, 70, 50, c.before, c.after};
    PromptOverlayState s = state();
    s.prompt = std::make_shared<RoundResultPrompt>(executor, record);
    PromptOverlay overlay(&screen);
    overlay.rebuild(s, {1280, 720});
    ASSERT_TRUE(overlay.panel());
    const auto labels = shownLabels(overlay);
    EXPECT_TRUE(hasLabel(labels, "Round over")) << c.soloist;
    EXPECT_TRUE(hasLabel(labels, c.soloRow)) << c.soloist;
    EXPECT_TRUE(hasLabel(labels, c.pairRow)) << c.soloist;
    EXPECT_TRUE(hasLabel(labels, "70", "#E0A868") && hasLabel(labels, "50", "#E0A868")) << c.soloist;
    EXPECT_TRUE(hasLabel(labels, c.soloMarks, c.soloColor)) << c.soloist << " " << qPrintable(c.soloMarks);
    EXPECT_TRUE(hasLabel(labels, c.pairMarks, c.pairColor)) << c.soloist << " " << qPrintable(c.pairMarks);
    EXPECT_EQ(buttonLabels(overlay), QStringList{"OK"});
  }
}

TEST_F(PanelsTest, GameOverNamesTheTolvanInRed) {
  struct Case {
    std::optional<int> tolvan;
    QString headline, headlineColor, line;
  };
  const Case cases[] = {
      {2, "Game over", "#E0A868", "Porthos is the tolvan"},
      {0, "You are the tolvan", "#E2664A", ""},
      {std::nullopt, "Game over", "#E0A868", ""},  // the round limit: no loser
  };
  for (const Case& c : cases) {
    PromptOverlayState s = state();
    s.result = MatchResult{c.tolvan, {3, 7, 12}};
    PromptOverlay overlay(&screen);
    overlay.rebuild(s, {1280, 720});
    ASSERT_TRUE(overlay.panel());
    const auto labels = shownLabels(overlay);
    EXPECT_TRUE(hasLabel(labels, c.headline, c.headlineColor)) << qPrintable(c.headline);
    // The count also catches a line that should be absent. With seat 0 the headline ends in "are
    // the tolvan", which does not match, so 0 is expected.
    EXPECT_EQ(std::count_if(labels.begin(), labels.end(), [](const Shown& l) { return l.text.endsWith("is the tolvan"); }),
              c.line.isEmpty() ? 0 : 1);
    if (!c.line.isEmpty()) {
      EXPECT_TRUE(hasLabel(labels, c.line));
    }
    for (int seat = 0; seat < 3; ++seat) {
      // An empty optional equals no seat, so at the round limit all three totals keep the ordinary
      // colour.
      const QString color = c.tolvan == seat ? "#E2664A" : "#E0A868";
      EXPECT_TRUE(hasLabel(labels, kNames[seat]));
      EXPECT_TRUE(hasLabel(labels, QString::number(s.result->marks[seat]), color)) << seat;
    }
    EXPECT_EQ(buttonLabels(overlay), (QStringList{"Play Again", "Menu"}));
  }
}

}  // namespace
}  // namespace tolvan
