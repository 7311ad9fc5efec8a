// Prompts: one answer or one abandonment, never both; and the human seat's
// edge cases that need no screen.
#include <gtest/gtest.h>

#include "async/launch.h"
#include "async/manual_executor.h"
#include "game/prompts.h"

namespace tolvan {
namespace {

// take() settles the completion first, so the later abandon() must leave the stored true in place
// instead of turning it into PromptAbandoned.
TEST(PromptTest, AbandonAfterAnAnswerChangesNothing) {
  ManualExecutor executor;
  TakeWidowPrompt prompt(executor, {});
  prompt.take();
  prompt.abandon();
  EXPECT_TRUE(prompt.completion().result());
}

TEST(PromptTest, AnswerAfterAbandonIsAProgrammingError) {
  ManualExecutor executor;
  TakeWidowPrompt prompt(executor, {});
  prompt.abandon();
  EXPECT_THROW(prompt.completion().result(), PromptAbandoned);
  try {
    // Abandoning settles the prompt as much as an answer does, so take() throws the same error as
    // a second answer would. FAIL() returns from the test without throwing, so the catch below
    // cannot hide it.
    prompt.take();
    FAIL();
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "prompt answered twice");
  }
  EXPECT_STREQ(PromptAbandoned().what(), "the game was put down before this was answered");
}

TEST(PromptTest, WidowPointsAndDiscardCount) {
  ManualExecutor executor;
  const TakeWidowPrompt widow(executor, {{Suit::spades, Rank::ace}, {Suit::hearts, Rank::queen},
                                         {Suit::clubs, Rank::six}});
  // 14 fits the usual card points: ace 11, queen 3, six 0.
  EXPECT_EQ(widow.widowPoints(), 14);

  DiscardPrompt discard(executor, 3);
  try {
    // Two cards against a count of 3 are rejected before anything is settled, so the same prompt
    // still accepts three below.
    discard.confirm({cardOf(1), cardOf(2)});
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "expected 3");
  }
  EXPECT_FALSE(discard.answered());
  discard.confirm({cardOf(1), cardOf(2), cardOf(3)});
  EXPECT_EQ(discard.completion().result().size(), 3u);
}

}  // namespace
}  // namespace tolvan
