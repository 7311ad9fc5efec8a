// The neural workers: background threads, each with its own copy of the
// models, answer one card request at a time (the game screen runs one, the
// server a pool). The calling side sends (id, request) pairs over the channel
// of the least busy worker; the worker hands each (id, card) back to the
// calling loop, where the pending request with that id is completed. A
// request waits at most its time-out (five seconds unless set), a worker skips
// one whose deadline has passed, a full queue refuses at once, and disposal
// fails whatever still waits.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "async/completion.h"
#include "async/executor.h"
#include "async/task.h"
#include "neural/channel.h"
#include "neural/model.h"
#include "neural/play_request.h"

namespace tolvan {

// Why a request got no card from the worker; the seat then searches itself.
struct NeuralWorkerError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct NeuralWorkerTimeout : NeuralWorkerError {
  using NeuralWorkerError::NeuralWorkerError;
};

inline constexpr std::int64_t kNeuralAnswerTimeoutMs = 5000;

struct NeuralPoolOptions {
  int workers = 1;
  std::size_t maxWaiting = 0;  // requests sent and not yet answered; 0: no bound
  std::int64_t timeoutMs = kNeuralAnswerTimeoutMs;
  // A card's expected wait is the requests ahead of it on the least busy
  // worker times the measured time of a full search. Past cheapAfterMs the
  // card is searched over cheapWorlds worlds, a quarter of the work; past
  // maxWaitMs it is refused as busy. 0: no such bound.
  int cheapWorlds = 0;
  std::int64_t cheapAfterMs = 0;
  std::int64_t maxWaitMs = 0;
};

// What became of the requests, for the server's log and the load test.
struct NeuralStats {
  std::size_t asked = 0;          // card requests, refused ones included
  std::size_t answered = 0;       // a card came back in time
  std::size_t cheap = 0;          // of those, searched over fewer worlds
  std::size_t busy = 0;           // refused at once: the queue was full
  std::size_t timedOut = 0;
  std::size_t localSearches = 0;  // seats that searched on the calling thread instead
  double searchMs = 0;            // a full search's time on a worker, a running mean; 0 before the first
};

struct ModelFiles {
  std::optional<ModelBytes> hand, play, world;
};

struct WorkerRequest {
  int id = 0;
  Json request;
  // Past this the caller has stopped waiting: the worker skips the request,
  // and it never searches beyond it.
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
};
// The worker's first message: its own receiving end.
struct WorkerReady {
  std::shared_ptr<Channel<WorkerRequest>> inbox;
};
struct WorkerAnswer {
  int id = 0;
  int card = -1;  // -1 when answering failed
  std::int64_t searchUs = 0;  // how long the worker searched
};
using WorkerMessage = std::variant<WorkerReady, WorkerAnswer>;

// Hands a worker message to the calling loop; safe to call from the worker thread.
using WorkerReply = std::function<void(WorkerMessage)>;
// What runs on the worker thread; the real one is NeuralService::_worker.
using WorkerBody = std::function<void(WorkerReply reply, ModelFiles files)>;
// Reads one asset ("assets/models/play.bin"); none when it is missing.
using AssetReader = std::function<std::optional<ModelBytes>(const std::string& name)>;
// Runs a function on the calling loop from any thread (the loop's thread-safe post).
using CrossThreadPost = std::function<void(std::function<void()>)>;

class NeuralService : public std::enable_shared_from_this<NeuralService> {
 public:
  // A running service, or none when a model file is missing or damaged.
  // post defaults to executor.post, which must then be safe from any thread.
  static Task<std::shared_ptr<NeuralService>> load(Executor& executor, AssetReader read,
                                                   CrossThreadPost post = nullptr, WorkerBody worker = nullptr,
                                                   NeuralPoolOptions pool = {});

  ~NeuralService();

  // The card number the worker chooses; fails with NeuralWorkerError.
  Task<int> chooseCard(PlayRequest request);
  // The worlds the next card is searched over: 0 for a full search, fewer
  // when a full one would wait past the pool's bound.
  int worldsForNextCard() const;
  // Requests ahead of a new one on the least busy worker, in time.
  double expectedWaitMs() const;
  // Any request the worker answers (answerWorkerRequest): a card, or a hint's answer.
  Task<int> ask(Json request);
  void dispose();

  NeuralModel& model() { return _model; }
  bool disposed() const { return _disposed; }
  std::size_t pendingCount() const { return _pending.size(); }
  int workerCount() const { return static_cast<int>(_inboxes.size()); }
  const NeuralStats& stats() const { return _stats; }
  void noteLocalSearch() { ++_stats.localSearches; }

  struct Private;
  NeuralService(Private, Executor& executor, NeuralModel model, NeuralPoolOptions pool);

 private:
  // The real worker: its own model, then one answer per request, in order.
  static void _worker(WorkerReply reply, ModelFiles files);

  // Worker messages pass through here so that none reaches the loop after disposal.
  struct Mailbox {
    std::mutex mutex;
    bool closed = false;
    CrossThreadPost post;
  };

  void _onMessage(WorkerMessage message);

  Executor& _executor;
  NeuralModel _model;
  std::shared_ptr<Mailbox> _mailbox;
  struct Waiting {
    Completion<int> answer;
    std::size_t worker = 0;
    bool cheap = false;
  };

  NeuralPoolOptions _pool;
  std::vector<std::thread> _threads;
  std::vector<std::shared_ptr<Channel<WorkerRequest>>> _inboxes;  // in the order the workers announced them
  std::vector<std::size_t> _load;                                 // requests waiting on each worker
  std::optional<Completion<bool>> _ready;
  std::map<int, Waiting> _pending;
  NeuralStats _stats;
  int _nextId = 0;
  bool _disposed = false;
};

// The model files of a folder, for the tools and tests: "assets/models/x.bin" is read as folder/x.bin.
AssetReader modelFolderReader(std::string folder);
// The folder of the models shipped with this build (overridden by TOLVAN_MODEL_DIR).
std::string shippedModelFolder();

}  // namespace tolvan
