/*
 * Pins down when coroutines resume, how errors reach their awaiters and what becomes of tasks and
 * timers. Most tests drive a ManualExecutor step by step, so they can look at a result between the
 * completion and the resumption that follows. One test uses a real thread and a RunLoop instead.
 * The small coroutines between the tests are the tasks being launched.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "async/manual_executor.h"
#include "async/owned_task.h"
#include "async/run_loop.h"

namespace tolvan {
namespace {

Task<int> readyValue(Completion<int> c) { co_return co_await c; }

Task<long> sumChain(ManualExecutor& ex, int n, const char** deepest) {
  long sum = 0;
  for (int i = 0; i < n; ++i) {
    Completion<int> c(ex);
    c.complete(1);
    sum += co_await readyValue(c);
    char marker;
    // Keeps the lowest address marker has had, for comparison between a short and a long chain.
    if (!*deepest || &marker < *deepest) *deepest = &marker;
  }
  co_return sum;
}

TEST(Async, LongChainOfReadyAwaitsRunsInConstantStack) {
  ManualExecutor ex;
  const char* deepest = nullptr;
  const char* deepestShort = nullptr;
  EXPECT_EQ(runToEnd(ex, sumChain(ex, 100, &deepestShort)), 100);
  // This chain has 99900 more awaits: if each left even one byte on the stack, the gap would far
  // exceed the 4096 allowed below.
  EXPECT_EQ(runToEnd(ex, sumChain(ex, 100000, &deepest)), 100000);
  // The marker sits at the same depth whether the chain is short or long.
  EXPECT_LT(deepestShort - deepest, 4096);
}

Task<int> awaitIt(Completion<int> c) { co_return co_await c; }

TEST(Async, FailedCompletionThrowsInTheAwaiter) {
  ManualExecutor ex;
  Completion<int> c(ex);
  // The task runs inside launch up to its first wait on something unfinished, here c.
  Completion<int> result = launch(ex, awaitIt(c));
  EXPECT_FALSE(result.isDone());
  c.fail(std::runtime_error("gone"));
  EXPECT_FALSE(result.isDone()) << "resumed inside fail()";
  ex.runUntilIdle();
  // The error is kept in the task's own completion and thrown again when the result is read.
  EXPECT_THROW(result.result(), std::runtime_error);
}

TEST(Async, CompletingTwiceIsAnError) {
  ManualExecutor ex;
  Completion<int> c(ex);
  c.complete(1);
  EXPECT_THROW(c.complete(2), std::logic_error);
  // A completion settles once, whichever of complete and fail came first.
  EXPECT_THROW(c.fail(std::runtime_error("x")), std::logic_error);
  Completion<> v(ex);
  v.complete();
  EXPECT_THROW(v.complete(), std::logic_error);
}

TEST(Async, ResumesThroughTheExecutorNotInsideComplete) {
  ManualExecutor ex;
  Completion<int> c(ex);
  Completion<int> result = launch(ex, awaitIt(c));
  c.complete(7);
  EXPECT_FALSE(result.isDone());
  // The count shows that completing c queued exactly one piece of work, the waiting task.
  EXPECT_EQ(ex.runUntilIdle(), 1u);
  EXPECT_EQ(result.result(), 7);
}

TEST(Async, ReadyCompletionContinuesWithoutYielding) {
  ManualExecutor ex;
  Completion<int> c(ex);
  c.complete(3);
  // Since c is already done, the task reaches its end within launch and leaves nothing queued.
  Completion<int> result = launch(ex, awaitIt(c));
  EXPECT_TRUE(result.isDone());
  EXPECT_TRUE(ex.idle());
}

Task<int> throwsAfterPause(ManualExecutor& ex) {
  co_await pause(ex, 5000);
  throw std::out_of_range("late");
}

Task<int> catches(ManualExecutor& ex) {
  try {
    // The exception is thrown after the pause, long after this call began, yet still lands in this
    // try block.
    co_return co_await throwsAfterPause(ex);
  } catch (const std::out_of_range&) {
    co_return -1;
  }
}

TEST(Async, ExceptionsTravelUpAndVirtualTimeJumps) {
  ManualExecutor ex;
  Completion<int> result = launch(ex, catches(ex));
  // One millisecond short of the pause of 5000, to test the exact boundary.
  ex.advance(4999);
  EXPECT_FALSE(result.isDone());
  ex.advance(1);
  EXPECT_EQ(result.result(), -1);
  EXPECT_EQ(ex.nowMs(), 5000);
}

TEST(Async, ZeroPauseDoesNotYieldAndCancelledTimerNeverRuns) {
  ManualExecutor ex;
  Completion<int> c(ex);
  // The executor is a parameter, not a capture: parameters are kept in the coroutine's frame,
  // captures only in the lambda object.
  auto zero = [](ManualExecutor& e) -> Task<int> {
    co_await pause(e, 0);
    co_return 1;
  };
  EXPECT_TRUE(launch(ex, zero(ex)).isDone());
  bool ran = false;
  TimerHandle h = ex.postAfter(10, [&] { ran = true; });
  h.cancel();
  // Goes well past the 10 ms at which the timer was due.
  ex.advance(20);
  EXPECT_FALSE(ran);
}

Task<int> fromOtherThread(RunLoop& loop) {
  Completion<int> c(loop);
  // The worker only posts; the completion itself is settled by the loop, on the thread that runs
  // it.
  std::thread worker([&loop, c]() mutable { loop.post([c]() mutable { c.complete(42); }); });
  // Destroying a std::thread that is neither joined nor detached would terminate the program.
  worker.detach();
  co_return co_await c;
}

TEST(Async, RunLoopTakesAnswersFromAnotherThread) {
  RunLoop loop;
  EXPECT_EQ(loop.run(fromOtherThread(loop)), 42);
}

Task<> readyVoid(Completion<> c) { co_await c; }

Task<> failsAt(Completion<> start) {
  co_await start;
  throw std::runtime_error("the table fell over");
}

// An owned task that fails says so on standard error; one that ends well or
// is destroyed while it waits says nothing.
TEST(OwnedTask, LogsAFailureButNotAStopOrAnEnd) {
  ManualExecutor ex;
  std::ostringstream log;
  // Captures standard error; the old buffer is put back before log is destroyed.
  std::streambuf* const standardError = std::cerr.rdbuf(log.rdbuf());
  Completion<> failing(ex), finishing(ex), waiting(ex);
  OwnedTask failed(failsAt(failing));
  OwnedTask ended(readyVoid(finishing));
  OwnedTask stopped(failsAt(waiting));
  finishing.complete();
  ex.runUntilIdle();
  // Destroys the task while it still waits, so its throw is never reached.
  stopped.reset();
  // Taken before the failure, so it covers just the ended and the stopped task.
  const std::string quiet = log.str();
  failing.complete();
  ex.runUntilIdle();
  std::cerr.rdbuf(standardError);
  EXPECT_EQ(quiet, "");
  EXPECT_TRUE(failed.done() && ended.done());
  EXPECT_EQ(log.str(), "a task ended with an error: the table fell over\n");
}

}  // namespace
}  // namespace tolvan
