// The lobby and its tables in-process on virtual time, driven by three
// connections whose messages the fuzzer chooses: open, join, quick match,
// start, leave, answers right and wrong, rejoin with any token ever issued,
// disconnect and reconnect, time passing. Every frame the server sends must
// fit the frame limit and decode with the client's reader.
//
// Input: a sequence of steps, three bytes each: the connection, the action and
// an argument.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "async/manual_executor.h"
#include "fuzz_check.h"
#include "lobby.h"
#include "server_log.h"

namespace {

using namespace tolvan;
using namespace tolvan::server;

// What the connections have been told: table codes and session tokens.
struct Issued {
  std::vector<std::string> codes;
  std::vector<std::pair<std::string, std::string>> tokens;  // code, token
};

class FuzzPeer : public Peer {
 public:
  explicit FuzzPeer(Issued& issued) : _issued(issued) {}
  void send(const std::string& frame) override {
    fuzz::check(frame.size() <= kMaxFrameChars, "a server frame fits the frame limit");
    ServerMessage m;
    try {
      m = decodeServerMessage(frame);
    } catch (const std::exception&) {
      fuzz::check(false, "the client reads every server frame");
    }
    dumpSeed(frame);
    if (const auto* r = std::get_if<DecisionRequestMsg>(&m)) request = r->request;
    if (const auto* s = std::get_if<RoomStateMsg>(&m)) {
      if (std::find(_issued.codes.begin(), _issued.codes.end(), s->code) == _issued.codes.end()) {
        _issued.codes.push_back(s->code);
      }
      // A token comes before the state of the table it seats the peer at.
      for (std::size_t i : _tokensWithoutCode) _issued.tokens[i].first = s->code;
      _tokensWithoutCode.clear();
    }
    if (const auto* t = std::get_if<SessionTokenMsg>(&m)) {
      _tokensWithoutCode.push_back(_issued.tokens.size());
      _issued.tokens.emplace_back("", t->token);
    }
  }
  void close() override {}
  std::string describe() const override { return "fuzz peer"; }

  std::optional<AnyRequest> request;

 private:
  // With TOLVAN_FUZZ_DUMP set, every frame is kept there: the seeds of the
  // server message target come from games this target plays.
  static void dumpSeed(const std::string& frame) {
    static const char* folder = std::getenv("TOLVAN_FUZZ_DUMP");
    if (!folder) return;
    static int n = 0;
    const std::string path = std::string(folder) + "/frame-" + std::to_string(n++);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fwrite(frame.data(), 1, frame.size(), f);
      std::fclose(f);
    }
  }
  Issued& _issued;
  std::vector<std::size_t> _tokensWithoutCode;
};

GameRules rulesFrom(std::uint8_t arg) {
  GameRules rules;
  rules.mustBeat = arg & 1;
  rules.mustTrumpWhenVoid = arg & 2;
  rules.tolvanMarks = 1 + (arg >> 2) % 12;  // short matches reach their end
  return rules;
}

ClientMessage answerFor(const AnyRequest& request, std::uint8_t arg) {
  const std::int64_t id = requestBase(request).id + (arg & 0x80 ? static_cast<std::int8_t>(arg & 0x0F) - 8 : 0);
  const Card any = *cardByNumber(1 + arg % 24);
  if (std::holds_alternative<TakeWidowRequest>(request)) return TakeWidowAnswer{id, (arg & 1) != 0};
  if (const auto* d = std::get_if<DiscardRequest>(&request)) {
    if (arg & 0x40) return DiscardAnswer{id, CardList{any}};
    const auto from = std::min<std::size_t>(arg % 8, d->hand.size() - 3);
    return DiscardAnswer{id, CardList(d->hand.begin() + static_cast<std::ptrdiff_t>(from),
                                      d->hand.begin() + static_cast<std::ptrdiff_t>(from) + 3)};
  }
  const auto& p = std::get<PlayRequest>(request);
  if (arg & 0x40) return PlayAnswer{id, any};
  return PlayAnswer{id, p.legalCards[arg % p.legalCards.size()]};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  setLogQuiet(true);
  ManualExecutor executor;
  ServerSettings settings;
  settings.graceMs = 1'000;
  settings.idleMs = 5'000;
  settings.stuckMs = 10'000;
  settings.maxTables = 4;
  auto lobby = std::make_unique<Lobby>(executor, settings);
  Issued issued;
  std::array<std::unique_ptr<FuzzPeer>, 3> peers;
  for (auto& p : peers) p = std::make_unique<FuzzPeer>(issued);

  const std::size_t steps = std::min<std::size_t>(size / 3, 400);
  for (std::size_t i = 0; i < steps; ++i) {
    FuzzPeer& peer = *peers[data[3 * i] % 3];
    const std::uint8_t action = data[3 * i + 1];
    const std::uint8_t arg = data[3 * i + 2];
    const std::string someCode = issued.codes.empty() ? "ABCDEF" : issued.codes[arg % issued.codes.size()];
    switch (action % 12) {
      case 0:
        lobby->handle(peer, CreateRoom{"Ann", arg % 5, rulesFrom(arg)});
        break;
      case 1:
        lobby->handle(peer, JoinRoom{someCode, arg & 1 ? "Bob" : ""});
        break;
      case 2:
        lobby->handle(peer, QuickMatch{"Cy", arg % 4, rulesFrom(arg)});
        break;
      case 3:
        lobby->handle(peer, StartGame{});
        break;
      case 4:
        lobby->handle(peer, LeaveRoom{});
        break;
      case 5:
      case 6:
      case 7:
        if (peer.request) lobby->handle(peer, answerFor(*peer.request, arg));
        break;
      case 8:
        if (!issued.tokens.empty()) {
          const auto [code, token] = issued.tokens[arg % issued.tokens.size()];
          lobby->handle(peer, Rejoin{arg & 0x80 ? someCode : code, token});
        }
        break;
      case 9: {
        // The connection drops; a new one takes its place.
        auto& slot = peers[data[3 * i] % 3];
        lobby->disconnected(*slot);
        slot = std::make_unique<FuzzPeer>(issued);
        break;
      }
      case 10:
        executor.advance(static_cast<std::int64_t>(arg) * 100);
        break;
      case 11:
        executor.advance(static_cast<std::int64_t>(arg) * 1'000);
        break;
    }
    executor.runUntilIdle();
  }
  for (auto& p : peers) lobby->disconnected(*p);
  executor.runUntilIdle();
  lobby.reset();
  executor.runUntilIdle();
  return 0;
}
