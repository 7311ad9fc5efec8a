#include "neural/neural_service.h"

#include "neural/hint_request.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#ifdef __linux__
#include <pthread.h>
#endif

namespace tolvan {

struct NeuralService::Private {};

NeuralService::NeuralService(Private, Executor& executor, NeuralModel model, NeuralPoolOptions pool)
    : _executor(executor), _model(std::move(model)), _mailbox(std::make_shared<Mailbox>()), _pool(pool) {
  _pool.workers = std::max(1, _pool.workers);
}

NeuralService::~NeuralService() { dispose(); }

Task<std::shared_ptr<NeuralService>> NeuralService::load(Executor& executor, AssetReader read, CrossThreadPost post,
                                                         WorkerBody worker, NeuralPoolOptions pool) {
  // Step 1. Read the model files. A missing file reads as none; a reader that
  // fails ends the load.
  ModelFiles files;
  try {
    files.play = read("assets/models/play.bin");
    files.world = read("assets/models/world.bin");
    files.hand = read("assets/models/hand.bin");
  } catch (...) {
    co_return nullptr;
  }
  // Step 2. Parse them; a file that does not parse means no service.
  auto model = NeuralModel::tryFromBytes(files.hand, files.play, files.world);
  if (!model) co_return nullptr;
  // Step 3. The service and its mailbox, then one thread per worker.
  auto service = std::make_shared<NeuralService>(Private{}, executor, std::move(*model), pool);
  service->_mailbox->post = post ? std::move(post) : [&executor](std::function<void()> fn) {
    executor.post(std::move(fn));
  };
  Completion<bool> ready(executor);
  service->_ready = ready;
  std::weak_ptr<NeuralService> weak = service;
  WorkerReply reply = [mailbox = service->_mailbox, weak](WorkerMessage message) {
    std::lock_guard lock(mailbox->mutex);
    if (mailbox->closed) {
      // Announced after disposal: let the worker's loop end.
      if (auto* r = std::get_if<WorkerReady>(&message)) r->inbox->close();
      return;
    }
    mailbox->post([weak, message = std::move(message)]() mutable {
      if (auto self = weak.lock()) self->_onMessage(std::move(message));
    });
  };
  try {
    const WorkerBody body = worker ? std::move(worker) : WorkerBody(_worker);
    for (int i = 0; i < service->_pool.workers; ++i) {
      service->_threads.emplace_back([body, reply, files] {
#ifdef __linux__
        pthread_setname_np(pthread_self(), "tolvan-neural");
#endif
        try {
          body(reply, files);
        } catch (...) {
          // A worker that fails leaves its requests to time out; the seats search themselves.
        }
      });
    }
  } catch (...) {
    service->dispose();
    co_return nullptr;
  }
  // Step 4. Wait until every worker has announced itself.
  co_await ready;
  co_return service;
}

void NeuralService::_worker(WorkerReply reply, ModelFiles files) {
  auto model = NeuralModel::tryFromBytes(files.hand, files.play, files.world);
  auto inbox = std::make_shared<Channel<WorkerRequest>>();
  // Always announced, so that the calling side stops waiting even when the model failed.
  reply(WorkerReady{inbox});
  if (!model) return;
  // Left for the answer to travel back before the caller stops waiting.
  constexpr auto kMargin = std::chrono::milliseconds(50);
  while (auto message = inbox->pop()) {
    if (!message->request.is_object()) continue;
    if (message->deadline != std::chrono::steady_clock::time_point::max()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          message->deadline - std::chrono::steady_clock::now() - kMargin);
      if (left.count() < 20) {
        reply(WorkerAnswer{message->id, -1});  // too late to search: the caller has given up
        continue;
      }
      auto& budget = message->request["budgetMs"];
      if (budget.is_number_integer() && budget.get<std::int64_t>() > left.count()) budget = left.count();
    }
    int card = -1;
    const auto began = std::chrono::steady_clock::now();
    try {
      card = answerWorkerRequest(*model, message->request);
    } catch (...) {
      card = -1;
    }
    const auto searched = std::chrono::steady_clock::now() - began;
    reply(WorkerAnswer{message->id, card, std::chrono::duration_cast<std::chrono::microseconds>(searched).count()});
  }
}

void NeuralService::_onMessage(WorkerMessage message) {
  if (_disposed) return;
  if (auto* ready = std::get_if<WorkerReady>(&message)) {
    if (static_cast<int>(_inboxes.size()) >= _pool.workers) return;
    _inboxes.push_back(ready->inbox);
    _load.push_back(0);
    if (static_cast<int>(_inboxes.size()) == _pool.workers && _ready && !_ready->isDone()) _ready->complete(true);
    return;
  }
  const auto& answer = std::get<WorkerAnswer>(message);
  const auto it = _pending.find(answer.id);
  if (it == _pending.end()) return;  // timed out already: a late answer is dropped
  Waiting waiting = it->second;
  _pending.erase(it);
  --_load[waiting.worker];
  if (answer.card > 0) {
    ++_stats.answered;
    if (waiting.cheap) {
      ++_stats.cheap;
    } else {
      // What a full search costs here and now, the machine's other work included.
      const double ms = static_cast<double>(answer.searchUs) / 1000.0;
      _stats.searchMs = _stats.searchMs == 0 ? ms : 0.9 * _stats.searchMs + 0.1 * ms;
    }
  }
  waiting.answer.complete(answer.card);
}

namespace {
// Before any full search was measured: the slow end of what one takes.
constexpr double kUnmeasuredSearchMs = 5;
}  // namespace

double NeuralService::expectedWaitMs() const {
  if (_load.empty()) return 0;
  const std::size_t ahead = *std::min_element(_load.begin(), _load.end());
  return static_cast<double>(ahead) * (_stats.searchMs > 0 ? _stats.searchMs : kUnmeasuredSearchMs);
}

int NeuralService::worldsForNextCard() const {
  if (_pool.cheapWorlds <= 0 || _pool.cheapAfterMs <= 0) return 0;
  return expectedWaitMs() > static_cast<double>(_pool.cheapAfterMs) ? _pool.cheapWorlds : 0;
}

Task<int> NeuralService::chooseCard(PlayRequest request) {
  ++_stats.asked;
  Task<int> asked = ask(request.encode());
  co_return co_await std::move(asked);
}

Task<int> NeuralService::ask(Json request) {
  // Step 1. Refuse when no worker runs or too many requests wait.
  if (_disposed || _inboxes.empty()) throw NeuralWorkerError("the neural worker is not running");
  if ((_pool.maxWaiting > 0 && _pending.size() >= _pool.maxWaiting) ||
      (_pool.maxWaitMs > 0 && expectedWaitMs() > static_cast<double>(_pool.maxWaitMs))) {
    ++_stats.busy;
    throw NeuralWorkerError("the neural workers are busy");
  }
  const bool cheap = request.contains("maxWorlds");
  // Step 2. To the worker with the fewest requests waiting.
  const int id = _nextId++;
  // Ties go round in turn: requests spread even when every worker is idle.
  std::size_t worker = static_cast<std::size_t>(id) % _load.size();
  for (std::size_t k = 1; k < _load.size(); ++k) {
    const std::size_t i = (static_cast<std::size_t>(id) + k) % _load.size();
    if (_load[i] < _load[worker]) worker = i;
  }
  Completion<int> answer(_executor);
  _pending.emplace(id, Waiting{answer, worker, cheap});
  ++_load[worker];
  _inboxes[worker]->push(WorkerRequest{id, std::move(request),
                                       std::chrono::steady_clock::now() + std::chrono::milliseconds(_pool.timeoutMs)});
  // Step 3. Wait for the answer, or fail once the time is up.
  std::weak_ptr<NeuralService> weak = weak_from_this();
  TimerHandle timer = _executor.postAfter(_pool.timeoutMs, [weak, id] {
    auto self = weak.lock();
    if (!self) return;
    const auto it = self->_pending.find(id);
    if (it == self->_pending.end()) return;
    Waiting waiting = it->second;
    self->_pending.erase(it);
    --self->_load[waiting.worker];
    ++self->_stats.timedOut;
    waiting.answer.fail(NeuralWorkerTimeout("the neural worker did not answer"));
  });
  std::exception_ptr failure;
  int card = -1;
  try {
    card = co_await answer;
  } catch (...) {
    failure = std::current_exception();
  }
  timer.cancel();
  if (failure) std::rethrow_exception(failure);
  co_return card;
}

void NeuralService::dispose() {
  if (_disposed) return;
  _disposed = true;
  {
    std::lock_guard lock(_mailbox->mutex);
    _mailbox->closed = true;
  }
  for (auto& inbox : _inboxes) inbox->close();
  // The workers hold only their own copies; each ends after the request in hand.
  for (auto& thread : _threads) {
    if (thread.joinable()) thread.detach();
  }
  auto pending = std::move(_pending);
  _pending.clear();
  for (auto& [id, waiting] : pending) waiting.answer.fail(NeuralWorkerError("the neural worker was disposed"));
}

AssetReader modelFolderReader(std::string folder) {
  return [folder = std::move(folder)](const std::string& name) -> std::optional<ModelBytes> {
    const std::filesystem::path path = std::filesystem::path(folder) / std::filesystem::path(name).filename();
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return ModelBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
}

std::string shippedModelFolder() {
  if (const char* dir = std::getenv("TOLVAN_MODEL_DIR"); dir && *dir) return dir;
  return TOLVAN_SHIPPED_MODEL_DIR;
}

}  // namespace tolvan
