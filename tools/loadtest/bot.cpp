/*
 * Runs one scripted client from connect to close as a single coroutine. It connects, opens a room
 * or waits for the host's code and joins, then reads frames in a loop until the match finishes or
 * the connection fails. The bots of a table share a TableMeeting, through which the host passes on
 * the code or its failure, and every bot adds to the same Stats. Neither has a lock: the bots must
 * all run on one thread, where another bot can only step in at a co_await.
 */
#include "bot.h"

#include <algorithm>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <optional>

#include "protocol/messages.h"

namespace tolvan::loadtest {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

namespace {

// With this token an operation returns its error code as the first tuple element instead of
// throwing, so each caller decides what a failure means.
constexpr auto kTuple = net::as_tuple(net::use_awaitable);

// Takes the widow, puts back the first three cards of the hand and plays the first legal card. The
// hand must therefore hold at least three cards and legalCards must not be empty.
ClientMessage answerFor(const AnyRequest& request) {
  if (const auto* w = std::get_if<TakeWidowRequest>(&request)) return TakeWidowAnswer{w->id, true};
  if (const auto* d = std::get_if<DiscardRequest>(&request)) {
    return DiscardAnswer{d->id, CardList(d->hand.begin(), d->hand.begin() + 3)};
  }
  const auto& p = std::get<PlayRequest>(request);
  return PlayAnswer{p.id, p.legalCards[0]};
}

// Temporaries inside co_await expressions trip GCC 12 (see Task), so every
// frame is a named string before it is written.
net::awaitable<bool> sendFrame(websocket::stream<beast::tcp_stream>& ws, std::string text) {
  // The text was taken by value, so it lives in this coroutine's frame until the write completes;
  // the buffer only points into it.
  auto [ec, n] = co_await ws.async_write(net::buffer(text), kTuple);
  co_return !ec;
}

}  // namespace

net::awaitable<void> bot(Stats& stats, const Options& o, int port, bool host, bool idle,
                         std::shared_ptr<TableMeeting> meeting) {
  const int skill = o.skill;
  const int thinkMs = o.thinkMs;
  auto ex = co_await net::this_coro::executor;
  websocket::stream<beast::tcp_stream> ws(ex);
  // One limit of 30 seconds covers both the connect and the handshake. It is lifted afterwards,
  // since a bot may wait far longer than that for a frame.
  beast::get_lowest_layer(ws).expires_after(std::chrono::seconds(30));
  auto [connectError] = co_await beast::get_lowest_layer(ws).async_connect(
      tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)), kTuple);
  if (connectError) {
    ++stats.connectFailures;
    // The flag is set before the cancel, so that guests woken by it see the failure and leave
    // instead of waiting again.
    if (host) meeting->hostFailed = true, meeting->codeKnown.cancel();
    co_return;
  }
  beast::get_lowest_layer(ws).socket().set_option(tcp::no_delay(true));
  auto [handshakeError] = co_await ws.async_handshake("127.0.0.1", "/", kTuple);
  beast::get_lowest_layer(ws).expires_never();
  if (handshakeError) {
    ++stats.connectFailures;
    if (host) meeting->hostFailed = true, meeting->codeKnown.cancel();
    co_return;
  }
  ws.text(true);

  if (host) {
    std::string create = encode(CreateRoom{"Host", skill, GameRules{}});
    co_await sendFrame(ws, std::move(create));
  } else {
    while (meeting->code.empty() && !meeting->hostFailed) co_await meeting->codeKnown.async_wait(kTuple);
    // The host failed before it had a code, and has already counted that failure itself.
    if (meeting->code.empty()) co_return;
    std::string join = encode(JoinRoom{meeting->code, "Guest"});
    co_await sendFrame(ws, std::move(join));
  }

  bool started = false;
  std::optional<Clock::time_point> answeredAt;
  std::optional<Clock::time_point> waitFrom;  // until this bot's next request
  beast::flat_buffer buffer;
  for (;;) {
    auto [ec, n] = co_await ws.async_read(buffer, kTuple);
    if (ec) {
      if (started) ++stats.errors, stats.errorSamples.push_back("connection lost: " + ec.message());
      break;
    }
    ++stats.frames;
    const std::string text = beast::buffers_to_string(buffer.data());
    buffer.consume(buffer.size());
    // Most frames are plain events: counting them needs no decoding, which
    // keeps the bots' own thread from being what is measured.
    if (text.rfind(R"({"v":2,"type":"event")", 0) == 0 && text.find("matchFinished") == std::string::npos) {
      // Only the first event after an answer gives a sample: with events 3 ms and 5 ms after it, 3
      // is recorded, the reset follows, and the second adds nothing.
      if (answeredAt) {
        stats.latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - *answeredAt).count());
        answeredAt.reset();
      }
      continue;
    }
    ServerMessage message;
    try {
      message = decodeServerMessage(text);
    } catch (const std::exception& e) {
      ++stats.errors;
      stats.errorSamples.push_back(e.what());
      continue;
    }
    if (const auto* room = std::get_if<RoomStateMsg>(&message)) {
      // The first room state tells the host its code. The code is stored before the cancel because
      // woken guests check it again; a guest that gets there later finds it and does not wait at
      // all.
      if (host && meeting->code.empty()) {
        meeting->code = room->code;
        meeting->codeKnown.cancel();
      }
      const auto seated = std::count_if(room->seats.begin(), room->seats.end(),
                                        [](const SeatDto& s) { return !s.isAi && s.connected; });
      // An idle host has no guests, so it is enough that it sits there itself; with people at 3, a
      // playing host waits for three connected humans.
      const bool full = seated >= (idle ? 1 : o.people);
      if (host && full && !room->started && !started) {
        // Set before the send, so that another room state arriving before the server's reply does
        // not send a second StartGame.
        started = true;
        std::string start = encode(StartGame{});
        co_await sendFrame(ws, std::move(start));
      }
    } else if (std::holds_alternative<GameStartedMsg>(message)) {
      started = true;
      if (host && !idle) {
        ++stats.tablesStarted;
        stats.playingPeak = std::max(stats.playingPeak, ++stats.playingNow);
      }
    } else if (const auto* request = std::get_if<DecisionRequestMsg>(&message)) {
      if (idle) {
        ++stats.idleRequests;
        continue;
      }
      if (waitFrom) {
        // Measured from the previous answer to the arrival of this request, before the think pause
        // below, so it holds the other seats' turns but not this bot's own pause.
        stats.waitsMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - *waitFrom).count());
        waitFrom.reset();
      }
      if (thinkMs > 0) {
        net::steady_timer think(ex, std::chrono::milliseconds(thinkMs));
        co_await think.async_wait(kTuple);
      }
      std::string answer = encode(answerFor(request->request));
      // Stamped after the pause and before the write, so the latency includes sending the answer
      // but no thinking time.
      answeredAt = Clock::now();
      waitFrom = answeredAt;
      const bool sent = co_await sendFrame(ws, std::move(answer));
      if (!sent) break;
    } else if (const auto* event = std::get_if<GameEventMsg>(&message)) {
      if (answeredAt) {
        stats.latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - *answeredAt).count());
        answeredAt.reset();
      }
      if (std::holds_alternative<MatchFinishedEvent>(event->event)) {
        // Only the host counts, so a table of three bots adds one match and not three.
        if (host && !idle) ++stats.matchesFinished;
        if (host) --stats.playingNow;
        break;
      }
    } else if (const auto* error = std::get_if<ErrorMsg>(&message)) {
      // An empty code means that no table has been opened yet, so the request can simply be
      // repeated; a refusal handled here is not counted as an error.
      if (host && !started && meeting->code.empty() && error->code == ErrorCode::serverFull) {
        // No room for the table now (a Master table the workers cannot serve
        // in full): a person would try again a little later.
        ++stats.refusedFull;
        net::steady_timer later(ex, std::chrono::seconds(1));
        co_await later.async_wait(kTuple);
        std::string create = encode(CreateRoom{"Host", skill, GameRules{}});
        if (!co_await sendFrame(ws, std::move(create))) break;
        continue;
      }
      ++stats.errors;
      stats.errorSamples.push_back(std::string(wireText(error->code)) + ": " + error->message);
    }
  }
  // A server that does not answer the close holds the bot for two seconds at most, and the result
  // of the close is ignored.
  beast::get_lowest_layer(ws).expires_after(std::chrono::seconds(2));
  co_await ws.async_close(websocket::close_code::normal, kTuple);
}

}  // namespace tolvan::loadtest
