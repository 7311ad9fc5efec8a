// The in-process lobby tests' set-up: a recording peer, a computer seat that
// never answers, and a lobby on a manual executor with short times.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <set>
#include <stdexcept>

#include "async/manual_executor.h"
#include "lobby.h"
#include "server_log.h"
#include "server_test_support.h"

namespace tolvan::server::testing {

class RecordingPeer : public Peer {
 public:
  void send(const std::string& frame) override {
    // A connection the lobby was told is gone must never hear from a table.
    ASSERT_FALSE(gone) << "a frame went to a closed connection";
    ASSERT_LE(frame.size(), kMaxFrameChars);
    frames.push_back(decodeServerMessage(frame));
  }
  void close() override { closed = true; }
  std::string describe() const override { return address; }

  template <class T>
  std::optional<T> last() const {
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
      if (const T* t = std::get_if<T>(&*it)) return *t;
    }
    return std::nullopt;
  }
  std::optional<AnyRequest> openRequest() const {
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
      if (const auto* r = std::get_if<DecisionRequestMsg>(&*it)) return answered.count(requestBase(r->request).id)
                                                                            ? std::nullopt
                                                                            : std::optional(r->request);
    }
    return std::nullopt;
  }
  std::vector<ServerMessage> frames;
  std::set<std::int64_t> answered;
  bool closed = false;  // the server asked for the connection to close
  bool gone = false;    // the lobby has been told the connection ended
  std::string address = "test peer";
};

// A computer seat that never answers: its table can only get stuck. The seat
// and the coroutine waiting on it hold each other, so only hangUp(), called
// after the table is gone, lets them go.
class SilentSeat : public PlayerController {
 public:
  explicit SilentSeat(Executor& e) : _widow(e), _discard(e), _play(e) {}
  Task<bool> takeWidow(WidowContext) override { co_return co_await _widow; }
  Task<CardList> discard(DiscardContext) override { co_return co_await _discard; }
  Task<Card> play(PlayContext) override { co_return co_await _play; }
  // Fails every question still waiting, even once the seat itself is gone.
  std::function<void()> hangUp() const {
    return [widow = _widow, discard = _discard, play = _play]() mutable {
      const auto gone = std::make_exception_ptr(std::runtime_error("the silent seat hung up"));
      if (!widow.isDone()) widow.fail(gone);
      if (!discard.isDone()) discard.fail(gone);
      if (!play.isDone()) play.fail(gone);
    };
  }

 private:
  Completion<bool> _widow;
  Completion<CardList> _discard;
  Completion<Card> _play;
};

// The computer of a strength that takes thinkMs of virtual time for each answer.
class SlowSeat : public PlayerController {
 public:
  SlowSeat(Executor& e, std::int64_t thinkMs, std::unique_ptr<PlayerController> inner)
      : _executor(e), _thinkMs(thinkMs), _inner(std::move(inner)) {}
  Task<bool> takeWidow(WidowContext c) override {
    co_await pause(_executor, _thinkMs);
    co_return co_await _inner->takeWidow(std::move(c));
  }
  Task<CardList> discard(DiscardContext c) override {
    co_await pause(_executor, _thinkMs);
    co_return co_await _inner->discard(std::move(c));
  }
  Task<Card> play(PlayContext c) override {
    co_await pause(_executor, _thinkMs);
    co_return co_await _inner->play(std::move(c));
  }

 private:
  Executor& _executor;
  std::int64_t _thinkMs;
  std::unique_ptr<PlayerController> _inner;
};

struct LobbyFixture : ::testing::Test {
  ManualExecutor executor;
  ServerSettings settings = [] {
    ServerSettings s;
    s.graceMs = 1'000;
    s.idleMs = 5'000;
    s.stuckMs = 10'000;
    s.maxTables = 3;
    return s;
  }();
  std::unique_ptr<Lobby> lobby = std::make_unique<Lobby>(executor, settings);
  LobbyFixture() { setLogQuiet(true); }
  // Closing the lobby's tables fails their open questions; the matches, and a
  // computer still thinking, only unwind and free their coroutines when the
  // executor runs on, through its timers.
  ~LobbyFixture() override {
    lobby.reset();
    executor.runAll();
  }

  void handle(RecordingPeer& peer, const ClientMessage& m) {
    lobby->handle(peer, m);
    executor.runUntilIdle();
  }
  std::string create(RecordingPeer& peer, int skill = 0) {
    handle(peer, CreateRoom{"Ann", skill, GameRules{}});
    return peer.last<RoomStateMsg>()->code;
  }
  // Answers open requests like a bot until nothing is asked any more.
  void answerAll(std::vector<RecordingPeer*> peers) {
    for (bool asked = true; asked;) {
      asked = false;
      for (RecordingPeer* p : peers) {
        if (auto r = p->openRequest()) {
          p->answered.insert(requestBase(*r).id);
          handle(*p, botAnswer(*r));
          asked = true;
        }
      }
    }
  }
};

}  // namespace tolvan::server::testing
