/*
 * Judges one seat's decisions on a background thread and posts each verdict to the calling loop
 * through a shared mailbox, which queued functions keep alive after the worker is gone.
 */
#include "neural/review_worker.h"

namespace tolvan {

void ReviewWorker::_send(const std::shared_ptr<Mailbox>& mailbox, std::function<void(Listener&)> fn) {
  std::lock_guard lock(mailbox->mutex);
  if (mailbox->closed) return;
  // post must queue the function and not run it at once, as the lock held here is taken again
  // inside it.
  mailbox->post([self = mailbox, fn = std::move(fn)] {
    std::unique_lock inner(self->mutex);
    if (self->closed) return;
    Listener listener = self->listener;
    // Unlocked first, so a callback may destroy the worker, whose destructor takes this mutex.
    inner.unlock();
    fn(listener);
  });
}

ReviewWorker::ReviewWorker(PlayedRound round, int seat, Post post, Listener listener)
    : _mailbox(std::make_shared<Mailbox>()), _stop(std::make_shared<std::atomic<bool>>(false)) {
  _mailbox->post = std::move(post);
  _mailbox->listener = std::move(listener);
  _thread = std::thread(_judge, std::move(round), seat, _mailbox, _stop);
}

ReviewWorker::~ReviewWorker() {
  _stop->store(true);
  {
    std::lock_guard lock(_mailbox->mutex);
    _mailbox->closed = true;
  }
  // Joined outside the lock, since the thread may be waiting for it in _send.
  _thread.join();
}

void ReviewWorker::_judge(PlayedRound round, int seat, std::shared_ptr<Mailbox> mailbox,
                          std::shared_ptr<std::atomic<bool>> stop) {
#ifdef __linux__
  pthread_setname_np(pthread_self(), "tolvan-review");
#endif
  try {
    RoundReviewer reviewer(std::move(round), seat);
    reviewer.setStop(stop.get());
    for (int step : reviewer.judgedSteps()) {
      if (stop->load()) return;
      const Verdict v = reviewer.verdict(step);
      _send(mailbox, [v](Listener& l) {
        if (l.verdict) l.verdict(v);
      });
    }
  } catch (const RoundReviewError&) {
    // A round that does not replay has no verdicts; the screen still shows what it can.
  } catch (const RoundReviewStopped&) {
    // A stopped review posts no done.
    return;
  }
  _send(mailbox, [](Listener& l) {
    if (l.done) l.done();
  });
}

}  // namespace tolvan
