// The real tolvan-server on an ephemeral port of 127.0.0.1, driven by real
// WebSocket clients: whole matches, quick match, a drop and a rejoin, and bad
// frames of every kind answered while the match goes on.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "fairness/fair_deal.h"
#include "server_test_support.h"

namespace tolvan::server {
namespace {

using testing::all;
using testing::botAnswer;
using testing::events;
using testing::hiddenCardBreach;
using testing::ServerProcess;
using testing::playTogether;
using testing::WsClient;

// The cards played since the last deal: the round in progress.
std::vector<CardPlayedEvent> roundCards(const std::vector<ServerMessage>& frames) {
  std::vector<CardPlayedEvent> cards;
  for (const auto& m : all<GameEventMsg>(frames)) {
    if (std::holds_alternative<DealEvent>(m.event)) cards.clear();
    if (const auto* c = std::get_if<CardPlayedEvent>(&m.event)) cards.push_back(*c);
  }
  return cards;
}

TEST(ServerSockets, ThreePeoplePlayAWholeMatchAndSeeOnlyTheirOwnCards) {
  ServerProcess server;
  WsClient a(server.port()), b(server.port()), c(server.port());
  a.send(CreateRoom{"Ann", 1, GameRules{}});
  const std::string code = a.nextOf<RoomStateMsg>().code;
  b.send(JoinRoom{code, "Bob"});
  EXPECT_EQ(b.nextOf<SessionTokenMsg>().seat, 1);
  c.send(JoinRoom{code, "Cy"});
  EXPECT_EQ(c.nextOf<SessionTokenMsg>().seat, 2);
  a.send(StartGame{});
  playTogether({&a, &b, &c});
  for (int seat = 0; WsClient* client : {&a, &b, &c}) {
    EXPECT_EQ(hiddenCardBreach(client->received, seat), "") << "seat " << seat;
    const auto requests = all<DecisionRequestMsg>(client->received);
    EXPECT_FALSE(requests.empty());
    // The seed revealed after the match fits the commitment sent before the deal.
    const SeedRevealMsg reveal = client->nextOf<SeedRevealMsg>();
    EXPECT_EQ(seedCommitment(reveal.seed, reveal.salt), all<GameStartedMsg>(client->received).at(0).seedCommitment);
    // The reveal deals again every round of the match: the seat's hand, and
    // the widow where the seat saw it.
    const auto deals = events<DealEvent>(client->received);
    EXPECT_GE(deals.size(), 2u);
    for (const DealEvent& deal : deals) {
      EXPECT_EQ(deal.hand, fairDeal(reveal.salt, deal.round)->hands[static_cast<std::size_t>(seat)]);
    }
    int round = -1;
    for (const auto& m : all<GameEventMsg>(client->received)) {
      if (const auto* d = std::get_if<DealEvent>(&m.event)) round = d->round;
      const auto* w = std::get_if<WidowOwnerEvent>(&m.event);
      if (w && w->widow) {
        EXPECT_EQ(*w->widow, fairDeal(reveal.salt, round)->widow);
      }
    }
    ++seat;
  }
  // All three saw the same public events in the same order.
  EXPECT_EQ(events<CardPlayedEvent>(a.received), events<CardPlayedEvent>(c.received));
  EXPECT_EQ(events<RoundScoredEvent>(a.received), events<RoundScoredEvent>(b.received));
}

TEST(ServerSockets, OnePersonPlaysAgainstTwoComputers) {
  ServerProcess server;
  WsClient a(server.port());
  a.send(CreateRoom{"Ann", 2, GameRules{}.copyWith(true)});
  a.nextOf<RoomStateMsg>();
  a.send(StartGame{});
  EXPECT_TRUE(a.nextOf<GameStartedMsg>().rules.mustBeat);
  a.playToEnd();
  EXPECT_EQ(hiddenCardBreach(a.received, 0), "");
  const auto room = all<RoomStateMsg>(a.received).back();
  EXPECT_TRUE(room.seats[1].isAi && room.seats[2].isAi);
  EXPECT_FALSE(events<TurnEvent>(a.received).empty());
}

// Master's seats search with the shipped models on the server's neural worker.
TEST(ServerSockets, MasterComputersSearchWithTheNeuralModels) {
  ServerProcess server;
  WsClient a(server.port());
  GameRules rules;
  rules.tolvanMarks = 6;  // a few rounds: Master thinks up to 600 ms a card
  a.send(CreateRoom{"Ann", 3, rules});
  a.nextOf<RoomStateMsg>();
  a.send(StartGame{});
  a.nextOf<GameStartedMsg>();
  a.playToEnd();
  EXPECT_EQ(hiddenCardBreach(a.received, 0), "");
  EXPECT_FALSE(events<MatchFinishedEvent>(a.received).empty());
  EXPECT_NE(server.log().find("Master seats search with the neural models"), std::string::npos) << server.log();
  // The searching happened on the server's neural worker threads.
  long workerTicks = 0;
  const std::string tasks = "/proc/" + std::to_string(server.pid()) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name != "tolvan-neural") continue;
    std::ifstream stat(task.path() / "stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
    workerTicks += std::stol(f.at(11)) + std::stol(f.at(12));  // utime + stime
  }
  EXPECT_GT(workerTicks, 0);
  server.stop();
  EXPECT_NE(server.log().find(" 0 searched on the network thread"), std::string::npos) << server.log();
}

TEST(ServerSockets, QuickMatchPairsPlayersAndDealsWhenFull) {
  ServerProcess server;
  WsClient a(server.port()), b(server.port()), c(server.port());
  for (WsClient* client : {&a, &b, &c}) {
    client->send(QuickMatch{"Q", 0, GameRules{}});
    client->nextOf<SessionTokenMsg>();
  }
  const std::string code = a.nextOf<GameStartedMsg>().seedCommitment;
  EXPECT_EQ(b.nextOf<GameStartedMsg>().seedCommitment, code);
  EXPECT_EQ(c.nextOf<GameStartedMsg>().seedCommitment, code);
  playTogether({&a, &b, &c});
}

TEST(ServerSockets, ADropMidTrickAndARejoinLoseNothing) {
  ServerProcess server;
  WsClient a(server.port());
  auto b = std::make_unique<WsClient>(server.port());
  a.send(CreateRoom{"Ann", 0, GameRules{}});
  const std::string code = a.nextOf<RoomStateMsg>().code;
  b->send(JoinRoom{code, "Bob"});
  const std::string token = b->nextOf<SessionTokenMsg>().token;
  a.send(StartGame{});

  // Ann plays on her own thread; Bob plays until he is asked for a card in a
  // trick that already holds one, then drops without answering.
  std::thread annThread([&] { a.playToEnd(); });
  std::int64_t droppedId = -1;
  std::vector<Card> playedBefore;  // Bob's cards answered before the drop
  while (droppedId < 0) {
    const ServerMessage m = b->next();
    const auto* r = std::get_if<DecisionRequestMsg>(&m);
    if (!r) continue;
    const auto* play = std::get_if<PlayRequest>(&r->request);
    if (play && !play->trickPlays.empty()) {
      droppedId = play->id;
    } else {
      const ClientMessage answer = botAnswer(r->request);
      if (const auto* p = std::get_if<PlayAnswer>(&answer)) playedBefore.push_back(p->card);
      b->send(answer);
    }
  }
  const auto cardsBefore = roundCards(b->received);
  ASSERT_FALSE(cardsBefore.empty());
  b->dropConnection();
  b.reset();

  WsClient back(server.port());
  back.send(Rejoin{code, token});
  const auto room = back.nextOf<RoomStateMsg>();
  EXPECT_EQ(room.yourSeat, 1);
  back.nextOf<ResyncStartMsg>();
  const ServerMessage afterEnd = [&] {
    back.nextOf<ResyncEndMsg>();
    return back.next();
  }();
  // The catch-up held the round so far, and the unanswered question comes again.
  EXPECT_EQ(roundCards(back.received), cardsBefore);
  ASSERT_TRUE(std::holds_alternative<DecisionRequestMsg>(afterEnd));
  EXPECT_EQ(requestBase(std::get<DecisionRequestMsg>(afterEnd).request).id, droppedId);
  const auto deals = events<DealEvent>(back.received);
  ASSERT_FALSE(deals.empty());
  back.send(botAnswer(std::get<DecisionRequestMsg>(afterEnd).request));
  back.playToEnd();
  annThread.join();

  // Bob's answer after the rejoin is the card the table saw for his seat.
  const auto played = events<CardPlayedEvent>(a.received);
  const auto answered = std::get<PlayRequest>(std::get<DecisionRequestMsg>(afterEnd).request).legalCards[0];
  EXPECT_NE(std::find(played.begin(), played.end(), CardPlayedEvent{1, answered}), played.end());
  EXPECT_EQ(hiddenCardBreach(back.received, 1), "");
  EXPECT_EQ(hiddenCardBreach(a.received, 0), "");
  EXPECT_NE(server.log().find("dropped"), std::string::npos);
  EXPECT_EQ(server.log().find(token), std::string::npos);  // never logged
  for (Card c : playedBefore) {
    EXPECT_NE(std::find(played.begin(), played.end(), CardPlayedEvent{1, c}), played.end()) << cardName(c);
  }
}

TEST(ServerSockets, BadFramesAreAnsweredWithTheirCodesWhileTheMatchGoesOn) {
  ServerProcess server;
  WsClient a(server.port());
  a.send(CreateRoom{"Ann", 0, GameRules{}});
  a.nextOf<RoomStateMsg>();
  a.send(StartGame{});
  DecisionRequestMsg request = a.nextOf<DecisionRequestMsg>();
  const std::int64_t id = requestBase(request.request).id;

  const std::vector<std::pair<std::string, ErrorCode>> cases = {
      {"garbage", ErrorCode::badFrame},
      {"[]", ErrorCode::badFrame},
      {R"({"v":1,"type":"startGame"})", ErrorCode::badFrame},
      {R"({"v":2,"type":"dance"})", ErrorCode::badFrame},
      {R"({"v":2,"type":"playAnswer","id":1,"card":99})", ErrorCode::badFrame},
      {R"({"v":2,"type":"pong","pad":")" + std::string(9000, 'x') + "\"}", ErrorCode::frameTooLarge},
      {encode(PlayAnswer{id + 7, cardOf(1)}), ErrorCode::illegalMove},
      {encode(StartGame{}), ErrorCode::alreadyStarted},
  };
  for (const auto& [text, code] : cases) {
    a.sendText(text);
    EXPECT_EQ(a.nextError().code, code) << text.substr(0, 40);
  }
  // An answer to a request that is not the open one is named in the log.
  EXPECT_NE(server.log().find("seat 0 answered request " + std::to_string(id + 7) + ", not the open " +
                              std::to_string(id) + "; refused"),
            std::string::npos)
      << server.log();
  // An answer of the wrong kind, an illegal card, then a right answer.
  if (const auto* play = std::get_if<PlayRequest>(&request.request)) {
    a.send(TakeWidowAnswer{id, true});
    EXPECT_EQ(a.nextError().code, ErrorCode::illegalMove);
    (void)play;
  } else {
    a.send(PlayAnswer{id, cardOf(1)});
    EXPECT_EQ(a.nextError().code, ErrorCode::illegalMove);
  }
  a.send(botAnswer(request.request));
  a.send(botAnswer(request.request));  // the same answer twice: now out of turn or a stale id
  const ErrorMsg again = a.nextError();
  EXPECT_TRUE(again.code == ErrorCode::notYourTurn || again.code == ErrorCode::illegalMove) << wireText(again.code);
  a.playToEnd();
  EXPECT_EQ(events<MatchFinishedEvent>(a.received).size(), 1u);
  EXPECT_NE(server.log().find("rejected frame"), std::string::npos);
}

TEST(ServerSockets, FramesPastTheByteLimitAndFloodsCloseTheConnection) {
  ServerProcess server({"--rate", "5", "--burst", "5", "--max-per-address", "3"});
  {
    WsClient big(server.port());
    big.sendText(std::string(kMaxFrameBytes + 1, ' '));
    EXPECT_TRUE(big.closedByServer());
  }
  {
    WsClient flood(server.port());
    // The server cuts a flood off at once, with no closing handshake and
    // nothing more sent: a later frame meets a closed connection, or the
    // client reads to the end. (That it answers an unasked run of frames
    // with "rate_limited" before cutting it off is the hostile clients' test.)
    bool cut = false;
    try {
      for (int i = 0; i < 300; ++i) flood.sendText(R"({"v":2,"type":"leaveRoom"})");
    } catch (const boost::system::system_error&) {
      cut = true;
    }
    EXPECT_TRUE(cut || flood.closedByServer());
  }
  // The server still serves, within three connections from one address. The
  // cut-off connection counts until the server has let it go, which may be a
  // moment after the client saw it closed.
  std::vector<std::unique_ptr<WsClient>> three;
  for (int attempt = 0; attempt < 200 && three.size() < 3; ++attempt) {
    try {
      while (three.size() < 3) three.push_back(std::make_unique<WsClient>(server.port()));
    } catch (const boost::system::system_error&) {
      three.clear();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ASSERT_EQ(three.size(), 3u);
  three[0]->send(CreateRoom{"Ann", 0, GameRules{}});
  EXPECT_EQ(three[0]->nextOf<RoomStateMsg>().seats.size(), 3u);
  EXPECT_THROW(WsClient(server.port(), 5).next(), std::exception);
}

}  // namespace
}  // namespace tolvan::server
