// Works out a round's verdicts on a thread of its own, one decision at a time,
// and hands each to the calling loop as soon as it is ready, so a screen can
// show the round at once and fill the verdicts in. Like the neural worker it
// speaks to the loop only through a thread-safe post, and nothing reaches the
// loop once the worker is dropped.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "neural/round_review.h"

namespace tolvan {

class ReviewWorker {
 public:
  // Runs a function on the calling loop from any thread.
  using Post = std::function<void(std::function<void()>)>;
  struct Listener {
    std::function<void(const Verdict&)> verdict;  // in the order of the judged steps
    std::function<void()> done;                   // after the last verdict, or when judging failed
  };

  ReviewWorker(PlayedRound round, int seat, Post post, Listener listener);
  // Stops within one solve of the verdict in hand; neither callback runs after this.
  ~ReviewWorker();
  ReviewWorker(const ReviewWorker&) = delete;
  ReviewWorker& operator=(const ReviewWorker&) = delete;

 private:
  struct Mailbox {
    std::mutex mutex;
    bool closed = false;
    Post post;
    Listener listener;
  };
  // Runs fn on the loop with the listener, unless the worker is gone by then.
  static void _send(const std::shared_ptr<Mailbox>& mailbox, std::function<void(Listener&)> fn);
  static void _judge(PlayedRound round, int seat, std::shared_ptr<Mailbox> mailbox, std::shared_ptr<std::atomic<bool>> stop);

  std::shared_ptr<Mailbox> _mailbox;
  std::shared_ptr<std::atomic<bool>> _stop;
  std::thread _thread;
};

}  // namespace tolvan
