// The hint on the real game screen and through a real neural worker: it marks
// an answer to every kind of question, never depends on the hidden hands,
// falls back to the classic opponent without models, and can be switched off.
#include <gtest/gtest.h>

#include <set>

#include <QFile>

#include "app_test_support.h"
#include "async/launch.h"
#include "core/match_statistics.h"
#include "game_driver.h"
#include "rules/deck.h"
#include "rules/trick.h"
#include "screens/hint_control.h"
#include "table/card_component.h"

namespace tolvan::testing {
namespace {

std::optional<ModelBytes> assetModel(const std::string& name) {
  QFile file(":/" + QString::fromStdString(name));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  return ModelBytes(bytes.begin(), bytes.end());
}

std::optional<Hint> ask(HintService& service, const Json& request) {
  Completion<std::optional<Hint>> done = launch(uiExecutor(), service.suggest(request));
  EXPECT_TRUE(waitFor([&] { return done.isDone(); }, 30000));
  return done.isDone() ? done.result() : std::nullopt;
}

// Seat 0 to answer a trick that seat 2 led, soloist seat 1; the twin deal
// swaps most of seats 1 and 2's cards, which seat 0 cannot see.
std::pair<PlayContext, PlayContext> twinPositions(std::int64_t seed) {
  PascalRandom random(seed);
  const Deal deal = Deal::next(random);
  Deal twin = deal;
  for (std::size_t i = 1; i < twin.hands[1].size(); ++i) std::swap(twin.hands[1][i], twin.hands[2][i]);
  auto position = [](const Deal& d) {
    PlayContext ctx;
    ctx.seat = 0;
    ctx.soloist = 1;
    ctx.hand = d.hands[0];
    ctx.trick = Trick{.leader = 2, .rules = GameRules{}, .plays = {}};
    ctx.trick.add(2, d.hands[2][0]);
    ctx.legal = legalFollows(ctx.hand, ctx.trick, GameRules{});
    ctx.hands = Hands{d.hands[0], d.hands[1], d.hands[2]};
    return ctx;
  };
  return {position(deal), position(twin)};
}

TEST(HintService, TwoHiddenDealsWithOneVisiblePositionGetOneSuggestion) {
  HintService master(uiExecutor(), assetModel);
  HintService classic(uiExecutor(), [](const std::string&) { return std::optional<ModelBytes>(); });
  for (std::int64_t seed : {3, 40, 2027}) {
    const auto [a, b] = twinPositions(seed);
    ASSERT_NE(a.hands, b.hands);
    for (HintService* service : {&master, &classic}) {
      const auto first = ask(*service, hintRequest(a, {TakeWidowDecision{true}}, {0, 2, 0}));
      const auto second = ask(*service, hintRequest(b, {TakeWidowDecision{true}}, {0, 2, 0}));
      ASSERT_TRUE(first.has_value());
      EXPECT_EQ(first, second) << seed;
      ASSERT_EQ(first->cards.size(), 1u);
      EXPECT_NE(std::find(a.legal.begin(), a.legal.end(), first->cards[0]), a.legal.end());
    }
  }
}

class HintScreen : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    playAtFullSpeed();
    GameSettings& s = GameSettings::instance();
    s.setAiDifficulty(AiDifficulty::easy);
    s.setHintOn(true);
  }
  static std::unique_ptr<MainGamePage> open() {
    return openGamePage(freshMatch(seedWithWidowForPerson(2026), GameSettings::instance().rules()));
  }
  // The cards under a hint's ring, in table order.
  static CardList markedCards(MainGamePage& page) {
    CardList out;
    const auto items = page.game()->scene().items();
    for (CardComponent* c : page.game()->table()->cards()) {
      for (QGraphicsItem* item : items) {
        // A mark lies just above its card, under the cards that cover it.
        if (item->zValue() == c->zValue() + 0.5 && item->isVisible() && item->sceneTransform() == c->sceneTransform()) {
          out.push_back(c->card);
        }
      }
    }
    return out;
  }
};

TEST_F(HintScreen, MarksAnAnswerToTheWidowThePutBackAndACard) {
  auto page = open();
  std::set<Question> hinted;
  for (int i = 0; i < 60 && hinted.size() < 3; ++i) {
    const Question q = nextQuestion(*page);
    ASSERT_NE(q, Question::none);
    if (q == Question::widow || q == Question::discard || q == Question::play) {
      if (!hinted.count(q) && (q != Question::discard || page->game()->discardPicks().empty())) {
        ASSERT_TRUE(page->hint()->button()->isVisible());
        ASSERT_TRUE(press(*page, "hintButton"));
        ASSERT_TRUE(waitFor([&] { return page->hint()->shown().has_value(); }, 30000));
        const Hint hint = *page->hint()->shown();
        if (q == Question::widow) {
          EXPECT_EQ(hint.kind, HintKind::widow);
          EXPECT_TRUE(page->findChild<QWidget*>("hintButtonMark"));
        } else if (q == Question::discard) {
          EXPECT_EQ(hint.kind, HintKind::discard);
          EXPECT_EQ(markedCards(*page).size(), 3u);
        } else {
          EXPECT_EQ(hint.kind, HintKind::play);
          EXPECT_EQ(markedCards(*page), hint.cards);
          const auto legal = legalCards(*page->game());
          EXPECT_NE(std::find(legal.begin(), legal.end(), hint.cards[0]), legal.end());
        }
        hinted.insert(q);
      }
    }
    answer(*page, q);
    // Once answered, the marks go.
    if (q == Question::play) {
      ASSERT_TRUE(waitFor([&] { return !page->hint()->shown(); }));
      EXPECT_TRUE(markedCards(*page).empty());
    }
  }
  EXPECT_EQ(hinted.size(), 3u);
  const StrengthTotals t = MatchStatistics::load()[static_cast<std::size_t>(AiDifficulty::easy)];
  EXPECT_EQ(t.hinted, 1) << "the match is marked once, however many hints";
}

TEST_F(HintScreen, TheKeyAsksAndTheSettingTurnsItOff) {
  auto page = open();
  Question q = nextQuestion(*page);
  while (q != Question::play) {
    answer(*page, q);
    q = nextQuestion(*page);
  }
  GameSettings::instance().setHintOn(false);
  ASSERT_TRUE(waitFor([&] { return !page->hint()->button()->isVisible(); }));
  // The key asks at once or not at all: a hint asked for is counted and thinking
  // before the key returns, as the second press below shows.
  QTest::keyClick(page.get(), Qt::Key_H);
  EXPECT_FALSE(page->hint()->thinking());
  EXPECT_EQ(MatchStatistics::load()[static_cast<std::size_t>(AiDifficulty::easy)].hinted, 0);
  ASSERT_TRUE(runPosted());
  EXPECT_FALSE(page->hint()->thinking());
  EXPECT_FALSE(page->hint()->shown());

  GameSettings::instance().setHintOn(true);
  ASSERT_TRUE(waitFor([&] { return page->hint()->button()->isVisible(); }));
  QTest::keyClick(page.get(), Qt::Key_H);
  EXPECT_TRUE(page->hint()->thinking() || page->hint()->shown());
  EXPECT_EQ(MatchStatistics::load()[static_cast<std::size_t>(AiDifficulty::easy)].hinted, 1);
  ASSERT_TRUE(waitFor([&] { return page->hint()->shown().has_value(); }, 30000));
  EXPECT_EQ(markedCards(*page), page->hint()->shown()->cards);
}

}  // namespace
}  // namespace tolvan::testing
