/*
 * Runs the neural service and the seats that ask it for cards, with worker threads in real time
 * but coroutines and time-outs on a manually driven executor. A request goes from a launched
 * coroutine to a worker's channel; the reply lands in CrossThreadInbox and takes effect only once
 * the test thread pumps it. Tests therefore launch, then pump or advance the clock, and only then
 * read the completion. StubWorker replaces the search where a test must control when, or whether,
 * an answer comes. Disposal ends a service, and the executor has to run once more for the requests
 * it fails to unwind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "async/launch.h"
#include "async/manual_executor.h"
#include "ai/binary_ai.h"
#include "neural/master_seats.h"
#include "neural/neural_seat.h"
#include "neural/neural_service.h"
#include "neural_support.h"
#include "test_support.h"

namespace tolvan {
namespace {

using testing::cards;

// The worker thread's way onto the test's manual executor: messages wait here
// until the test thread pumps them in.
class CrossThreadInbox {
 public:
  // The returned function keeps a pointer to this inbox, so the inbox must outlive every worker
  // that can still post. It runs on worker threads and only stores the message; the executor is
  // touched by pump alone.
  CrossThreadPost poster() {
    return [this](std::function<void()> fn) {
      {
        std::lock_guard lock(_mutex);
        _queue.push_back(std::move(fn));
      }
      _wake.notify_all();
    };
  }
  // Waits (in real time, bounded) for count messages, then runs them on the executor.
  void pump(ManualExecutor& executor, std::size_t count = 1) {
    // count is a minimum: whatever else has arrived by then is run as well. The predicate is
    // tested before waiting, so messages queued before the call are not missed.
    std::unique_lock lock(_mutex);
    // A failed assertion returns from pump only, not from the calling test, which then goes on
    // with nothing delivered.
    ASSERT_TRUE(_wake.wait_for(lock, std::chrono::seconds(60), [&] { return _queue.size() >= count; }));
    auto ready = std::move(_queue);
    // A moved-from deque has an unspecified content, so it is emptied explicitly before workers
    // post into it again.
    _queue.clear();
    // Released before the messages run, so that workers can post meanwhile and a message that
    // posts here itself does not lock the mutex a second time.
    lock.unlock();
    for (auto& fn : ready) executor.post(std::move(fn));
    executor.runUntilIdle();
  }

 private:
  std::mutex _mutex;
  std::condition_variable _wake;
  std::deque<std::function<void()>> _queue;
};

// A stand-in worker that announces itself and hands every request to answer,
// which may reply at once, later, or never.
struct StubWorker {
  std::function<void(WorkerReply&, WorkerRequest)> answer;
  // Shared with the worker body, so the test and the worker threads count on the same atomic even
  // though body() copies the pointer.
  std::shared_ptr<std::atomic<int>> requests = std::make_shared<std::atomic<int>>(0);

  // Captures copies, so the body does not depend on the stub's lifetime. The answer function runs
  // on a worker thread and must lock any state it shares with the test.
  WorkerBody body() {
    return [answer = answer, requests = requests](WorkerReply reply, ModelFiles) {
      auto inbox = std::make_shared<Channel<WorkerRequest>>();
      // Hands the service the channel on which it sends requests. There is one such message for
      // each worker, and start() pumps that many before it reads the result.
      reply(WorkerReady{inbox});
      // An empty result from pop ends the loop, and with it the worker's body.
      while (auto m = inbox->pop()) {
        // Counted before answer runs, so a test that sees the new count cannot conclude that
        // answer has finished.
        ++*requests;
        answer(reply, std::move(*m));
      }
    };
  }
};

// The flags damage one file each: ModelBytes(10) stands in for the world net, and the hand net is
// reported as absent. The reader captures both flags by value because it is called after this
// function has returned.
AssetReader seededFiles(bool damagedWorld = false, bool missingHand = false) {
  return [=](const std::string& name) -> std::optional<ModelBytes> {
    if (name == "assets/models/hand.bin") return missingHand ? std::nullopt : std::optional(testing::handBytes());
    if (name == "assets/models/play.bin") return testing::playBytes();
    if (name == "assets/models/world.bin") return damagedWorld ? ModelBytes(10) : testing::worldBytes();
    return std::nullopt;
  };
}

// The executor and the inbox belong to the fixture, so they outlive the services and completions
// that are locals of a test body.
struct ServiceFixture : ::testing::Test {
  ManualExecutor executor;
  CrossThreadInbox inbox;
  // Disposal fails what still waits; those requests unwind, and free their
  // coroutines, only when the executor runs once more.
  ~ServiceFixture() override { executor.runUntilIdle(); }

  // A null worker selects the real search. When loading fails on the files it is already done
  // after the first run, and pumping is skipped; it would otherwise wait its full sixty seconds
  // for workers that do not report.
  std::shared_ptr<NeuralService> start(WorkerBody worker = nullptr, AssetReader files = seededFiles(),
                                       NeuralPoolOptions pool = {}) {
    auto loading = launch(executor, NeuralService::load(executor, files, inbox.poster(), std::move(worker), pool));
    executor.runUntilIdle();
    if (!loading.isDone()) inbox.pump(executor, static_cast<std::size_t>(pool.workers));
    return loading.result();
  }

  // Four of the seven cards are legal (14, 17, 21 and 24), so a seat has a real choice to ask
  // about, while 2, 6 and 10 are held but not allowed.
  static PlayContext context() {
    PlayContext ctx;
    ctx.seat = 2;
    ctx.soloist = 0;
    ctx.hand = cards({2, 6, 10, 14, 17, 21, 24});
    ctx.trick = Trick{.leader = 0, .rules = GameRules{}, .plays = {}};
    ctx.trick.add(0, cardOf(13));  // trumps led: seat 2 must follow with its four
    ctx.trick.add(1, cardOf(15));
    ctx.legal = legalFollows(ctx.hand, ctx.trick, GameRules{});
    return ctx;
  }

  // result() rethrows what ended the coroutine. Catching the base class also covers the time-out;
  // an exception of another kind escapes and fails the test.
  static std::string failureOf(const Completion<int>& c) {
    try {
      c.result();
    } catch (const NeuralWorkerError& e) {
      return e.what();
    }
    return "(no failure)";
  }
};

TEST_F(ServiceFixture, MissingOrDamagedModelFilesGiveNoService) {
  EXPECT_EQ(start(nullptr, seededFiles(true)), nullptr);
  EXPECT_EQ(start(nullptr, seededFiles(false, true)), nullptr);
  // A reader that throws has to count as a missing file: the exception must not come out of
  // loading.
  EXPECT_EQ(start(nullptr, [](const std::string&) -> std::optional<ModelBytes> { throw std::runtime_error("io"); }),
            nullptr);
}

TEST_F(ServiceFixture, MasterTablesSeatTheClassicOpponentWithoutAService) {
  PascalRandom random(12);
  auto none = start(nullptr, seededFiles(false, true));
  EXPECT_NE(dynamic_cast<BinaryAi*>(masterSeat(none, 12, random).get()), nullptr);
  auto service = start();
  ASSERT_NE(service, nullptr);
  std::unique_ptr<PlayerController> master = masterSeat(service, 12, random);
  ASSERT_NE(dynamic_cast<NeuralSeat*>(master.get()), nullptr);
  // The marks reach the search through the plain seat interface.
  master->setMarks({1, 2, 3});
  EXPECT_EQ(static_cast<NeuralSeat&>(*master).ai.marks, (Marks{1, 2, 3}));
  service->dispose();
  // The pointer is still set after disposal, so testing it for null is not enough to choose the
  // seat.
  EXPECT_NE(dynamic_cast<BinaryAi*>(masterSeat(service, 12, random).get()), nullptr);
  EXPECT_NE(dynamic_cast<BinaryAi*>(localMasterSeat(nullptr, 12, random).get()), nullptr);
}

TEST_F(ServiceFixture, TheRealWorkerAnswersWithALegalCard) {
  auto service = start();
  ASSERT_NE(service, nullptr);
  const PlayContext ctx = context();
  auto answer = launch(executor, service->chooseCard(PlayRequest::of(ctx, 50, {}, {0, 0, 0}, true)));
  inbox.pump(executor);
  ASSERT_TRUE(answer.isDone());
  const Card card = *cardByNumber(answer.result());
  EXPECT_NE(std::find(ctx.legal.begin(), ctx.legal.end(), card), ctx.legal.end());
  EXPECT_EQ(service->pendingCount(), 0u);

  // A request the search cannot take (no legal card) is answered with -1.
  PlayRequest bad = PlayRequest::of(ctx, 50, {}, {0, 0, 0}, true);
  // The failure comes back as an ordinary result, not as an exception, so callers have to check
  // for -1 before they look up the card.
  bad.legal.clear();
  auto failed = launch(executor, service->chooseCard(bad));
  inbox.pump(executor);
  EXPECT_EQ(failed.result(), -1);
  service->dispose();
}

TEST_F(ServiceFixture, TimeOutAfterFiveSecondsAndALateAnswerIsDropped) {
  auto held = std::make_shared<std::optional<WorkerRequest>>();
  auto heldReply = std::make_shared<WorkerReply>();
  std::mutex m;
  // The lambda refers to m on the worker thread; m is declared before the service and so is
  // destroyed after it. Both the request and the reply function are kept, to answer later from the
  // test thread.
  StubWorker stub{[&, held, heldReply](WorkerReply& reply, WorkerRequest r) {
    std::lock_guard lock(m);
    *held = std::move(r);
    *heldReply = reply;
  }};
  auto service = start(stub.body());
  auto answer = launch(executor, service->chooseCard(PlayRequest::of(context(), 200, {}, {}, true)));
  // One millisecond short of the default limit of 5000, then exactly on it. The request's own
  // budget of 200 does not shorten the wait.
  executor.advance(4999);
  EXPECT_FALSE(answer.isDone());
  executor.advance(1);
  ASSERT_TRUE(answer.isDone());
  EXPECT_EQ(failureOf(answer), "the neural worker did not answer");
  EXPECT_THROW(answer.result(), NeuralWorkerTimeout);
  // The timed-out request has left the pending table, so the late answer sent below finds nobody
  // waiting for its id.
  EXPECT_EQ(service->pendingCount(), 0u);
  // The answer arrives after all: nothing is completed twice, nothing breaks.
  // The worker counts a request before it hands it over: wait for the hand-over itself.
  for (;;) {
    // The lock is taken anew on each turn and released at its end, which gives the worker its
    // chance to store the request.
    std::lock_guard lock(m);
    if (held->has_value()) {
      (*heldReply)(WorkerAnswer{(*held)->id, 2});
      break;
    }
  }
  inbox.pump(executor);
  service->dispose();
}

TEST_F(ServiceFixture, EachAnswerCompletesOnlyItsOwnRequest) {
  // Answers the two requests in reverse order, each with 10 + its id.
  auto first = std::make_shared<std::optional<WorkerRequest>>();
  // One worker makes all the calls, one after another, so first needs no lock.
  StubWorker stub{[first](WorkerReply& reply, WorkerRequest r) {
    if (!*first) {
      *first = std::move(r);
      return;
    }
    reply(WorkerAnswer{r.id, 10 + r.id});
    reply(WorkerAnswer{(*first)->id, 10 + (*first)->id});
  }};
  auto service = start(stub.body());
  auto a = launch(executor, service->chooseCard(PlayRequest::of(context(), 200, {}, {}, true)));
  auto b = launch(executor, service->chooseCard(PlayRequest::of(context(), 200, {}, {}, true)));
  inbox.pump(executor, 2);
  // Ids count from 0: the first request gets 10 + 0 and the second 10 + 1, although the second was
  // answered first. Matching by order of arrival would swap them.
  EXPECT_EQ(a.result(), 10);
  EXPECT_EQ(b.result(), 11);
  service->dispose();
}

TEST_F(ServiceFixture, DisposalFailsWhatWaitsAndStopsService) {
  StubWorker silent{[](WorkerReply&, WorkerRequest) {}};
  auto service = start(silent.body());
  auto waiting = launch(executor, service->chooseCard(PlayRequest::of(context(), 200, {}, {}, true)));
  // Lets the request reach the pending state first; disposal is meant to fail a request that is
  // already waiting.
  executor.runUntilIdle();
  service->dispose();
  executor.runUntilIdle();
  EXPECT_EQ(failureOf(waiting), "the neural worker was disposed");
  auto after = launch(executor, service->chooseCard(PlayRequest::of(context(), 200, {}, {}, true)));
  executor.runUntilIdle();
  EXPECT_EQ(failureOf(after), "the neural worker is not running");
  executor.runAll();  // the cancelled time-out fires nothing
}

TEST(PlayRequest, EncodesTheContextInCardNumbers) {
  PlayContext ctx = ServiceFixture::context();
  Trick done{.leader = 1, .rules = GameRules{}, .plays = {}};
  done.add(1, cardOf(5));
  done.add(2, cardOf(6));
  done.add(0, cardOf(7));
  ctx.completedTricks.push_back(done);
  ctx.points = {0, 14, 0};
  // Each completed trick is written as its leader followed by the cards in order of play, so
  // leader 1 with 5, 6 and 7 becomes [1,5,6,7]. The comparison is on the dumped text, so the order
  // of the keys counts too.
  const Json j = PlayRequest::of(ctx, 400, cards({3, 9, 12}), {1, 2, 3}, true).encode();
  EXPECT_EQ(j.dump(),
            R"({"seat":2,"hand":[2,6,10,14,17,21,24],"legal":[14,17,21,24],"trick":[13,15],"leader":0,)"
            R"("completed":[[1,5,6,7]],"soloist":0,"points":[0,14,0],"marks":[1,2,3],"widowTaken":true,)"
            R"("discarded":[3,9,12],"budgetMs":400})");
}

TEST(NeuralSeat, BudgetsGrowAsTheHandShrinks) {
  // The sizes lie on both sides of each step: six cards still get 200 and five get 400, four still
  // get 400 and three get 600.
  const std::vector<std::pair<std::size_t, int>> cases = {{7, 200}, {6, 200}, {5, 400}, {4, 400}, {3, 600}, {1, 600}};
  for (auto [size, budget] : cases) EXPECT_EQ(NeuralSeat::budgetFor(size), budget) << size;
}

TEST_F(ServiceFixture, SeatFallsBackToItsOwnSearch) {
  struct Case {
    const char* name;
    std::function<void(WorkerReply&, WorkerRequest)> answer;
  };
  const std::vector<Case> cases = {
      {"search failed", [](WorkerReply& reply, WorkerRequest r) { reply(WorkerAnswer{r.id, -1}); }},
      {"not a legal card", [](WorkerReply& reply, WorkerRequest r) { reply(WorkerAnswer{r.id, 6}); }},
      {"not a card", [](WorkerReply& reply, WorkerRequest r) { reply(WorkerAnswer{r.id, 25}); }},
  };
  // Each answer is unusable in its own way: -1 reports failure, 6 is in the hand but may not be
  // played, and 25 is no card at all. The seat has no fallback set, so it must search for itself.
  for (const Case& c : cases) {
    StubWorker stub{c.answer};
    auto service = start(stub.body());
    NeuralSeat seat(PascalRandom(4), service);
    const PlayContext ctx = context();
    auto played = launch(executor, seat.play(ctx));
    inbox.pump(executor);
    ASSERT_TRUE(played.isDone()) << c.name;
    const Card card = played.result();
    EXPECT_NE(std::find(ctx.legal.begin(), ctx.legal.end(), card), ctx.legal.end()) << c.name;
    // The seat does not ask again after a useless answer.
    EXPECT_EQ(stub.requests->load(), 1) << c.name;
    service->dispose();
  }
}

TEST_F(ServiceFixture, SeatPlaysTheWorkersCardAndAsksNothingForASingleCard) {
  StubWorker stub{[](WorkerReply& reply, WorkerRequest r) { reply(WorkerAnswer{r.id, 24}); }};
  auto service = start(stub.body());
  NeuralSeat seat(PascalRandom(4), service);
  PlayContext ctx = context();
  auto played = launch(executor, seat.play(ctx));
  inbox.pump(executor);
  EXPECT_EQ(played.result(), cardOf(24));
  ctx.legal = cards({17});
  // With one legal card there is no message to pump: running the executor alone must finish the
  // play, and the request count stays at 1.
  auto single = launch(executor, seat.play(ctx));
  executor.runUntilIdle();
  EXPECT_EQ(single.result(), cardOf(17));
  EXPECT_EQ(stub.requests->load(), 1);

  // Disposed while a card is awaited: the seat searches itself.
  StubWorker silent{[](WorkerReply&, WorkerRequest) {}};
  auto quiet = start(silent.body());
  NeuralSeat other(PascalRandom(4), quiet);
  const PlayContext waitingCtx = context();
  auto waiting = launch(executor, other.play(waitingCtx));
  executor.runUntilIdle();
  // The seat is suspended on the service here. The failure reaches it in the next run, where it
  // turns to its own search instead of passing the error on.
  quiet->dispose();
  executor.runUntilIdle();
  ASSERT_TRUE(waiting.isDone());
  const Card fallback = waiting.result();
  EXPECT_NE(std::find(waitingCtx.legal.begin(), waitingCtx.legal.end(), fallback), waitingCtx.legal.end());
}

TEST_F(ServiceFixture, APoolSpreadsRequestsAndRefusesPastItsQueue) {
  auto threads = std::make_shared<std::set<std::thread::id>>();
  auto mutex = std::make_shared<std::mutex>();
  StubWorker silent{[threads, mutex](WorkerReply&, WorkerRequest) {
    std::lock_guard lock(*mutex);
    threads->insert(std::this_thread::get_id());
  }};
  auto service = start(silent.body(), seededFiles(), NeuralPoolOptions{.workers = 2, .maxWaiting = 2});
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(service->workerCount(), 2);
  const PlayRequest request = PlayRequest::of(context(), 200, {}, {0, 0, 0}, true);
  auto first = launch(executor, service->chooseCard(request));
  auto second = launch(executor, service->chooseCard(request));
  // maxWaiting holds for the pool as a whole: two unanswered requests reach the limit of 2
  // although each has a worker to itself.
  auto third = launch(executor, service->chooseCard(request));
  executor.runUntilIdle();
  ASSERT_TRUE(third.isDone());  // refused at once, never queued
  EXPECT_EQ(failureOf(third), "the neural workers are busy");
  EXPECT_EQ(service->stats().busy, 1u);
  // Worker threads run in real time, which the manual clock cannot move, so this polls for up to
  // 200 × 5 ms, one second.
  for (int i = 0; i < 200 && *silent.requests < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  {
    std::lock_guard lock(*mutex);
    EXPECT_EQ(threads->size(), 2u);  // one request on each worker
  }
  // Both accepted requests run out together, hence two time-outs; the refused one is counted under
  // busy instead.
  executor.advance(kNeuralAnswerTimeoutMs);
  EXPECT_EQ(failureOf(first), "the neural worker did not answer");
  EXPECT_EQ(service->stats().timedOut, 2u);
  service->dispose();
}

// A card that would wait behind others is searched over fewer worlds; one
// that would wait too long is the fall-back's. Each seat counts how its
// cards were chosen, and the pool what became of every card asked.
TEST_F(ServiceFixture, ABusyPoolSearchesCheaperBeforeItFallsBackAndCountsEachCard) {
  struct Held {
    std::mutex mutex;
    std::vector<WorkerRequest> requests;
    WorkerReply reply;
  };
  auto held = std::make_shared<Held>();
  StubWorker holding{[held](WorkerReply& reply, WorkerRequest r) {
    std::lock_guard lock(held->mutex);
    held->requests.push_back(std::move(r));
    held->reply = reply;
  }};
  // Before any search is timed, a card ahead counts as 5 ms of waiting.
  auto service = start(holding.body(), seededFiles(),
                       NeuralPoolOptions{.workers = 1, .timeoutMs = 450, .cheapWorlds = 8, .cheapAfterMs = 1,
                                         .maxWaitMs = 8});
  ASSERT_NE(service, nullptr);
  const PlayContext ctx = context();
  std::vector<std::unique_ptr<NeuralSeat>> seats;
  std::vector<Completion<Card>> played;
  // With nothing ahead the first card waits 0 ms and gets the full search. The second expects 5
  // ms, above cheapAfterMs (1) but within maxWaitMs (8), so it is searched over 8 worlds. The
  // third would wait 10 ms, above 8, and is refused. Running the executor after each launch makes
  // the earlier cards count.
  for (int i = 0; i < 3; ++i) {
    seats.push_back(std::make_unique<NeuralSeat>(PascalRandom(3), service));
    seats.back()->setFallback(std::make_unique<BinaryAi>());
    played.push_back(launch(executor, seats.back()->play(ctx)));
    executor.runUntilIdle();
  }
  ASSERT_TRUE(played[2].isDone());  // nothing waited for the third: the fall-back played it
  for (int i = 0; i < 200 && *holding.requests < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  {
    std::lock_guard lock(held->mutex);
    ASSERT_EQ(held->requests.size(), 2u);
    EXPECT_FALSE(held->requests[0].request.contains("maxWorlds"));
    EXPECT_EQ(held->requests[1].request.value("maxWorlds", 0), 8);
    // The third field is the search time in microseconds: 2'000 is read back below as 2.0 ms. The
    // replies are posted from the test thread and stay in the inbox until pumped.
    for (const WorkerRequest& r : held->requests) held->reply(WorkerAnswer{r.id, ctx.legal[0].number(), 2'000});
  }
  inbox.pump(executor, 2);
  for (const auto& p : played) EXPECT_NE(std::find(ctx.legal.begin(), ctx.legal.end(), p.result()), ctx.legal.end());
  // One row for each seat, in the order full, cheaper, fallback.
  const std::vector<std::array<int, 3>> counts = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (std::size_t i = 0; i < seats.size(); ++i) {
    const NeuralSeat::Cards& c = seats[i]->cards();
    EXPECT_EQ((std::array<int, 3>{c.full, c.cheaper, c.fallback}), counts[i]) << "seat " << i;
  }
  const NeuralStats& stats = service->stats();
  // A refused card counts as asked too: 3 asked are 2 answered and 1 busy. The cheap one is among
  // the answered.
  EXPECT_EQ(stats.asked, 3u);
  EXPECT_EQ(stats.answered, 2u);
  EXPECT_EQ(stats.cheap, 1u);
  EXPECT_EQ(stats.busy, 1u);
  EXPECT_DOUBLE_EQ(stats.searchMs, 2.0);  // timed from the full search only
  service->dispose();
}

TEST_F(ServiceFixture, TheRealWorkerSkipsARequestWhoseCallerHasStoppedWaiting) {
  // Ten milliseconds leave no time to search and answer: the worker says so at once.
  auto service = start(nullptr, seededFiles(), NeuralPoolOptions{.workers = 1, .maxWaiting = 0, .timeoutMs = 10});
  ASSERT_NE(service, nullptr);
  auto answer = launch(executor, service->chooseCard(PlayRequest::of(context(), 600, {}, {0, 0, 0}, true)));
  // The manual clock is not advanced, so the service's own time-out cannot fire; the -1 has to
  // come from the worker.
  inbox.pump(executor);
  ASSERT_TRUE(answer.isDone());
  EXPECT_EQ(answer.result(), -1);
}

TEST_F(ServiceFixture, ASeatWithAFallbackNeverSearchesOnTheCallingThread) {
  StubWorker silent{[](WorkerReply&, WorkerRequest) {}};
  auto service = start(silent.body(), seededFiles(), NeuralPoolOptions{.workers = 1, .maxWaiting = 1});
  ASSERT_NE(service, nullptr);
  const PlayContext ctx = context();
  // Takes the single waiting place and is not answered, so both seats below are refused.
  auto hog = launch(executor, service->chooseCard(PlayRequest::of(ctx, 200, {}, {0, 0, 0}, true)));
  NeuralSeat seat(PascalRandom(3), service);
  seat.setFallback(std::make_unique<BinaryAi>());
  auto played = launch(executor, seat.play(ctx));
  executor.runUntilIdle();
  ASSERT_TRUE(played.isDone());
  EXPECT_NE(std::find(ctx.legal.begin(), ctx.legal.end(), played.result()), ctx.legal.end());
  EXPECT_EQ(service->stats().localSearches, 0u);
  // Without one, the seat searches itself, and that is counted.
  NeuralSeat plain(PascalRandom(3), service);
  auto searched = launch(executor, plain.play(ctx));
  // The seat's own search runs inside this call, on the test's thread, which is what localSearches
  // counts.
  executor.runUntilIdle();
  ASSERT_TRUE(searched.isDone());
  EXPECT_EQ(service->stats().localSearches, 1u);
  service->dispose();
}

}  // namespace
}  // namespace tolvan
