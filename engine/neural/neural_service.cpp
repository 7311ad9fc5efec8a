#include "neural/neural_service.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#ifdef __linux__
#include <pthread.h>
#endif

namespace tolvan {

struct NeuralService::Private {};

NeuralService::NeuralService(Private, Executor& executor, NeuralModel model)
    : _executor(executor), _model(std::move(model)), _mailbox(std::make_shared<Mailbox>()) {}

NeuralService::~NeuralService() { dispose(); }

Task<std::shared_ptr<NeuralService>> NeuralService::load(Executor& executor, AssetReader read, CrossThreadPost post,
                                                         WorkerBody worker) {
  // 1. A missing file reads as none; a reader that fails ends the load.
  ModelFiles files;
  try {
    files.play = read("assets/models/play.bin");
    files.world = read("assets/models/world.bin");
    files.hand = read("assets/models/hand.bin");
  } catch (...) {
    co_return nullptr;
  }
  // 2.
  auto model = NeuralModel::tryFromBytes(files.hand, files.play, files.world);
  if (!model) co_return nullptr;
  // 3..4.
  auto service = std::make_shared<NeuralService>(Private{}, executor, std::move(*model));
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
    service->_thread = std::thread([body = worker ? std::move(worker) : WorkerBody(_worker), reply, files] {
#ifdef __linux__
      pthread_setname_np(pthread_self(), "tolvan-neural");
#endif
      try {
        body(reply, files);
      } catch (...) {
        // A worker that fails leaves its requests to time out; the seats search themselves.
      }
    });
  } catch (...) {
    co_return nullptr;
  }
  // 5.
  co_await ready;
  co_return service;
}

void NeuralService::_worker(WorkerReply reply, ModelFiles files) {
  auto model = NeuralModel::tryFromBytes(files.hand, files.play, files.world);
  auto inbox = std::make_shared<Channel<WorkerRequest>>();
  // Always announced, so that the calling side stops waiting even when the model failed.
  reply(WorkerReady{inbox});
  if (!model) return;
  while (auto message = inbox->pop()) {
    if (!message->request.is_object()) continue;
    int card = -1;
    try {
      card = PlayRequest::answer(*model, message->request);
    } catch (...) {
      card = -1;
    }
    reply(WorkerAnswer{message->id, card});
  }
}

void NeuralService::_onMessage(WorkerMessage message) {
  if (_disposed) return;
  if (auto* ready = std::get_if<WorkerReady>(&message)) {
    if (_inbox) return;
    _inbox = ready->inbox;
    if (_ready && !_ready->isDone()) _ready->complete(true);
    return;
  }
  const auto& answer = std::get<WorkerAnswer>(message);
  const auto it = _pending.find(answer.id);
  if (it == _pending.end()) return;  // timed out already: a late answer is dropped
  Completion<int> waiting = it->second;
  _pending.erase(it);
  waiting.complete(answer.card);
}

Task<int> NeuralService::chooseCard(PlayRequest request) {
  // 1.
  if (_disposed || !_inbox) throw NeuralWorkerError("the neural worker is not running");
  // 2.
  const int id = _nextId++;
  Completion<int> answer(_executor);
  _pending.emplace(id, answer);
  _inbox->push(WorkerRequest{id, request.encode()});
  // 3.
  std::weak_ptr<NeuralService> weak = weak_from_this();
  TimerHandle timer = _executor.postAfter(kNeuralAnswerTimeoutMs, [weak, id] {
    auto self = weak.lock();
    if (!self) return;
    const auto it = self->_pending.find(id);
    if (it == self->_pending.end()) return;
    Completion<int> waiting = it->second;
    self->_pending.erase(it);
    waiting.fail(NeuralWorkerTimeout("the neural worker did not answer"));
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
  if (_inbox) _inbox->close();
  // The worker holds only its own copies; it ends after the request in hand.
  if (_thread.joinable()) _thread.detach();
  auto pending = std::move(_pending);
  _pending.clear();
  for (auto& [id, waiting] : pending) waiting.fail(NeuralWorkerError("the neural worker was disposed"));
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
