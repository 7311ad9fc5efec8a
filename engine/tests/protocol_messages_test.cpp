// Events, requests and the messages of both directions: decoding with the
// exact failure messages, writing in the documented key order, seat rotation,
// and the conversions into the engine's contexts and outcome.
#include <gtest/gtest.h>

#include "protocol/messages.h"

namespace tolvan {
namespace {

template <class F>
std::string failureOf(F&& f) {
  // Returns the bare message of a ProtocolException, or an empty text when nothing was thrown,
  // which matches none of the expected messages. A FormatError is not caught, so a row that
  // expects a message also fixes the exception type.
  try {
    f();
  } catch (const ProtocolException& e) {
    return e.message();
  }
  return "";
}

// Builds a frame around the inner text of an object, which is given without braces. The comma is
// added only when there is something to follow, so frame("pong") gives {"v":2,"type":"pong"}.
std::string frame(const std::string& type, const std::string& rest = "") {
  return R"({"v":2,"type":")" + type + "\"" + (rest.empty() ? "" : "," + rest) + "}";
}

// A complete play request used by several tests: seat 1 answers the card 20 led by seat 2, with
// one finished trick behind it. The keys stand in writing order and without spaces, because the
// round trip compares the text itself.
const char* kPlayRequest =
    R"({"kind":"play","id":12,"seat":1,"hand":[3,17,24],"legalCards":[17,24],"trickLeader":2,)"
    R"("trickPlays":[{"seat":2,"card":20}],"completedTricks":[{"leader":0,"plays":[{"seat":0,"card":4},)"
    R"({"seat":1,"card":8},{"seat":2,"card":1}]}],"soloistSeat":0,"trickPoints":[21,0,10]})";

TEST(GameEvents, RoundTripEveryKindInKeyOrder) {
  // Each text is both input and expected output, so a key written in another place fails even
  // though the JSON would mean the same. The two turn rows differ from the widow rows: a missing
  // deadline leaves its key out, while a hidden widow is written as null.
  const std::vector<std::string> texts = {
      R"({"kind":"deal","hand":[1,2,3,4,5,6,7],"round":0})",
      R"({"kind":"widowOwner","seat":2,"widow":[8,9,10]})",
      R"({"kind":"widowOwner","seat":2,"widow":null})",
      R"({"kind":"widowDecision","seat":1,"taken":false,"points":14})",
      R"({"kind":"discard","seat":0,"cards":null,"points":14})",
      R"({"kind":"discard","seat":0,"cards":[3,1,2],"points":21})",
      R"({"kind":"roles","soloistSeat":2,"defenderSeats":[0,1]})",
      R"({"kind":"trickStart","leader":1,"trickIndex":3})",
      R"({"kind":"cardPlayed","seat":1,"card":24})",
      R"({"kind":"trickWon","seat":0,"points":25})",
      R"({"kind":"roundFinished","soloistSeat":1,"widowTaken":true,"pointsPerSeat":[40,50,30]})",
      R"({"kind":"roundScored","record":{"soloistSeat":2,"widowTaken":true,"soloistPoints":45,)"
      R"("pairPoints":75,"marksBefore":[2,4,0],"marksAfter":[2,4,2]}})",
      R"({"kind":"matchFinished","tolvan":null,"marks":[3,12,5]})",
      R"({"kind":"matchFinished","tolvan":1,"marks":[3,12,5]})",
      R"({"kind":"turn","seat":2,"thinking":true})",
      R"({"kind":"turn","seat":1,"thinking":false,"deadlineMs":60000})",
  };
  for (const std::string& text : texts) {
    // dump() without arguments writes compact JSON, so the texts above must not contain spaces.
    EXPECT_EQ(toJson(gameEventFromJson(Json::parse(text))).dump(), text);
  }
  // An absent optional is written as null.
  EXPECT_EQ(toJson(gameEventFromJson(Json::parse(R"({"kind":"widowOwner","seat":2})"))).dump(),
            R"({"kind":"widowOwner","seat":2,"widow":null})");
}

TEST(GameEvents, DecodingFailsAtTheFirstBadKey) {
  // Where a row has more than one fault, the message names the first key read: in the trickWon row
  // both seat and points are wrong and only seat is reported. A question mark after the type in a
  // message marks a key that may also be null.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"kind":"matchFinished","tolvan":"1","marks":[3,12,5]})", "expected int? at \"tolvan\""},
      {R"({"kind":"widowOwner","seat":2,"widow":5})", "expected card list? at \"widow\""},
      {R"({"kind":"cardPlayed","seat":1})", "expected int at \"card\""},
      {R"({"kind":"cardPlayed","seat":1,"card":25})", "card number out of range: 25"},
      {R"({"kind":"deal","round":0})", "expected list at \"hand\""},
      {R"({"kind":"trickWon","seat":1.5,"points":"x"})", "expected int at \"seat\""},
      {R"({"kind":"roundScored","record":[1]})", "expected an object"},
      {R"({"kind":"shuffle"})", "unknown event kind: shuffle"},
      {R"({"seat":1})", "expected string at \"kind\""},
  };
  for (const auto& [text, message] : cases) {
    EXPECT_EQ(failureOf([&] { gameEventFromJson(Json::parse(text)); }), message) << text;
  }
}

TEST(GameEvents, RotateIntoLocalSeats) {
  // Rotation by 2 makes seat 2 the local seat 0, seat 0 becomes 1 and seat 1 becomes 2. That is
  // why soloist 2 with defenders 0 and 1 turns into soloist 0 with defenders 1 and 2.
  const SeatMap toLocal = seatRotation(2);
  const auto roles = mapSeats(gameEventFromJson(Json::parse(R"({"kind":"roles","soloistSeat":2,"defenderSeats":[0,1]})")), toLocal);
  EXPECT_EQ(std::get<RolesEvent>(roles), (RolesEvent{0, {1, 2}}));
  const auto scored = mapSeats(
      RoundScoredEvent{RoundRecord{1, true, 70, 50, {0, 0, 0}, {1, 2, 3}}}, toLocal);
  // Lists indexed by seat are reordered, not renumbered: the 3 of old seat 2 moves to the front,
  // so {1, 2, 3} becomes {3, 1, 2}.
  EXPECT_EQ(std::get<RoundScoredEvent>(scored).record.marksAfter, (Marks{3, 1, 2}));
  EXPECT_EQ(std::get<RoundScoredEvent>(scored).record.soloistSeat, 2);
  const auto finished = mapSeats(MatchFinishedEvent{std::nullopt, {3, 12, 5}}, toLocal);
  // A match without a winner has no seat to rotate, so the empty value must stay empty while the
  // marks still move.
  EXPECT_EQ(std::get<MatchFinishedEvent>(finished).tolvan, std::nullopt);
  EXPECT_EQ(std::get<MatchFinishedEvent>(finished).marks, (std::vector<int>{5, 3, 12}));
  // Rotation reads one entry per seat, so a list of two has to be refused instead of being read
  // past its end.
  EXPECT_EQ(failureOf([&] { mapSeats(RoundFinishedEvent{0, true, {1, 2}}, toLocal); }),
            "a per-seat list needs three entries");
}

TEST(GameEvents, RoundFinishedGivesTheOutcome) {
  // Seat 1 is the soloist and keeps its own 50 points; the pair gets the sum of the other two
  // seats, 40 + 30 = 70, and the defenders are listed as 0 and 2.
  const HandOutcome outcome = RoundFinishedEvent{1, true, {40, 50, 30}}.toOutcome();
  EXPECT_EQ(outcome, (HandOutcome{1, true, 50, 70, {0, 2}}));
}

TEST(DecisionRequests, RoundTripAndFailures) {
  const std::vector<std::string> texts = {
      R"({"kind":"takeWidow","id":1,"seat":0,"hand":[1,2,3,4,5,6,7],"widow":[8,9,10],"marks":[0,4,2]})",
      R"({"kind":"discard","id":2,"seat":2,"hand":[1,2,3,4,5,6,7,8,9,10],"dealtHand":[1,2,3,4,5,6,7],"widow":[8,9,10]})",
      kPlayRequest,
  };
  for (const std::string& text : texts) {
    EXPECT_EQ(toJson(decisionRequestFromJson(Json::parse(text))).dump(), text);
  }
  // Faults inside nested lists surface with the message of the inner reader and without the path
  // to it. The first row also lacks the keys after trickPlays, but reading stops at the bad entry.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"kind":"play","id":1,"seat":0,"hand":[1],"legalCards":[1],"trickLeader":0,"trickPlays":[5]})",
       "expected an object"},
      {R"({"kind":"play","id":1,"seat":0,"hand":[1],"legalCards":[1],"trickLeader":0,"trickPlays":[],)"
       R"("completedTricks":[{"leader":0,"plays":[{"seat":0,"card":"3"}]}]})",
       "expected int at \"card\""},
      {R"({"kind":"takeWidow","id":"1","seat":0})", "expected int at \"id\""},
      {R"({"kind":"bid","id":1})", "unknown request kind: bid"},
  };
  for (const auto& [text, message] : cases) {
    EXPECT_EQ(failureOf([&] { decisionRequestFromJson(Json::parse(text)); }), message) << text;
  }
}

TEST(DecisionRequests, PlayRequestRotatesAndBecomesAContext) {
  // Rotation by 1 takes seat 1 to 0, seat 2 to 1 and seat 0 to 2. The requester becomes local seat
  // 0, and the points {21, 0, 10} become {0, 10, 21}.
  const AnyRequest local = mapSeats(decisionRequestFromJson(Json::parse(kPlayRequest)), seatRotation(1));
  const auto& play = std::get<PlayRequest>(local);
  EXPECT_EQ(play.seat, 0);
  EXPECT_EQ(play.trickLeader, 1);
  EXPECT_EQ(play.soloistSeat, 2);
  EXPECT_EQ(play.trickPoints, (std::vector<int>{0, 10, 21}));
  EXPECT_EQ(play.completedTricks[0].leader, 2);
  // Seats inside finished tricks rotate too. Missing this level would credit old cards to the
  // wrong players while the top-level fields still looked right.
  EXPECT_EQ(play.completedTricks[0].plays[1].seat, 0);

  const GameRules rules;
  // The conversion is applied to the rotated request, so the seats in the context are local ones.
  // The card that seat 2 led now belongs to seat 1.
  const PlayContext c = play.toContext(rules);
  EXPECT_EQ(c.trick.leader, 1);
  ASSERT_EQ(c.trick.plays.size(), 1u);
  EXPECT_EQ(c.trick.plays[0], (PlayedCard{1, cardOf(20)}));
  ASSERT_EQ(c.completedTricks.size(), 1u);
  EXPECT_EQ(c.completedTricks[0].plays.size(), 3u);
  EXPECT_EQ(c.legal, (CardList{cardOf(17), cardOf(24)}));
  EXPECT_EQ(c.points, (SeatPoints{0, 10, 21}));
  // A request holds only the asked player's own cards, so the context must leave the full hands
  // unset.
  EXPECT_FALSE(c.hands);

  PlayRequest tooLong = play;
  // A trick has room for three plays. The limit is enforced when the context is made, not in the
  // decoder, which is why the request is built in memory here.
  tooLong.trickPlays.assign(4, PlayedCard{0, cardOf(1)});
  EXPECT_EQ(failureOf([&] { (void)tooLong.toContext(rules); }), "too many plays in a trick");

  const auto widow = std::get<TakeWidowRequest>(mapSeats(
      decisionRequestFromJson(Json::parse(
          R"({"kind":"takeWidow","id":1,"seat":2,"hand":[1],"widow":[8,9,10],"marks":[0,4,2]})")),
      seatRotation(2)));
  // By rotation 2 the marks {0, 4, 2} become {2, 0, 4}: the asking seat's own count comes first.
  EXPECT_EQ(widow.toContext().marks, (Marks{2, 0, 4}));
}

TEST(ServerMessages, DecodeOrFailWithTheirMessages) {
  EXPECT_TRUE(std::holds_alternative<PongMsg>(decodeServerMessage(frame("pong"))));
  const auto seed = decodeServerMessage(frame("seedReveal", R"("seed":7)"));
  // The salt may be missing and then reads as an empty text, while a seed of the wrong type is an
  // error, as the table below shows.
  EXPECT_EQ(std::get<SeedRevealMsg>(seed), (SeedRevealMsg{7, ""}));
  const auto room = decodeServerMessage(frame(
      "roomState", R"("code":"ABC234","seats":[{"seat":0,"name":"Ann","isAi":false,"connected":true}],)"
                   R"("hostSeat":0,"yourSeat":0,"started":false,"extra":1)"));
  // The frame above also carries an unknown key, which decoding has to ignore so that newer
  // servers can add fields.
  EXPECT_EQ(std::get<RoomStateMsg>(room).seats[0].name, "Ann");

  // The rows reach from the outer type to nested records, and each error must come through the
  // message decoder unchanged. For example, an unknown request kind inside a request frame gives
  // the same text as decoding the request alone.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {frame("hello"), "unknown server message type: hello"},
      {frame("roomState", R"("code":"A","seats":["x"])"), "expected an object"},
      {frame("roomState", R"("code":"A","seats":[],"hostSeat":0,"yourSeat":0)"), "expected bool at \"started\""},
      {frame("seedReveal", R"("seed":"7")"), "expected int at \"seed\""},
      {frame("gameStarted", R"("seedCommitment":"ab")"), "expected an object"},
      {frame("event", R"("event":[])"), "expected an object"},
      {frame("request", R"("request":{"kind":"x"})"), "unknown request kind: x"},
      {frame("resyncStart", R"("marks":[0,0,0],"history":[1])"), "expected an object"},
      {frame("error", R"("code":"room_full")"), "expected string at \"message\""},
  };
  for (const auto& [text, message] : cases) {
    EXPECT_EQ(failureOf([&] { decodeServerMessage(text); }), message) << text;
  }
  // Rules the rules reader rejects fail with its own error, not a ProtocolException.
  EXPECT_THROW(decodeServerMessage(frame("gameStarted", R"("rules":{"widowSize":4},"seedCommitment":"")")),
               FormatError);
}

// Keys newer servers add to known messages: absent or null is nothing, a value
// of the wrong type fails the frame like any required key would.
TEST(ServerMessages, OptionalKeysOfNewerServers) {
  const auto old = std::get<RoomStateMsg>(decodeServerMessage(frame(
      "roomState", R"("code":"A","seats":[{"seat":0,"name":"Ann","isAi":false,"connected":true}],)"
                   R"("hostSeat":0,"yourSeat":0,"started":false)")));
  // All four optionals must be empty when their keys are missing. Joining them with || works
  // because each converts to whether it holds a value, not to the value itself, so a stored false
  // or 0 would be noticed.
  EXPECT_FALSE(old.aiSkill || old.rules || old.seats[0].takeoverMs || old.seats[0].rematch);
  const auto turn = std::get<GameEventMsg>(decodeServerMessage(frame("event", R"("event":{"kind":"turn","seat":0,"thinking":false,"deadlineMs":null})")));
  EXPECT_EQ(std::get<TurnEvent>(turn.event), (TurnEvent{0, false, std::nullopt}));

  // Left without its closing brace, so that a row can append one more key to the seat before
  // closing it.
  const std::string seat = R"({"seat":0,"name":"Ann","isAi":false,"connected":false)";
  const std::string tail = R"("hostSeat":0,"yourSeat":0,"started":true)";
  const std::string record =
      R"({"soloistSeat":0,"widowTaken":false,"soloistPoints":60,"pairPoints":60,"marksBefore":[0,0,0],"marksAfter":[0,0,0]})";
  // Bad rules in a roomState arrive as a ProtocolException with a prefix, unlike in gameStarted,
  // where the rules reader's own error passes through. A widow of 4 with three hands of seven
  // makes 25 cards. A round count must lie within the limit and may not be smaller than the number
  // of records sent: one record with a count of 0 is refused.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {frame("roomState", R"("code":"A","seats":[)" + seat + R"(,"takeoverMs":"15"}],)" + tail),
       "expected int at \"takeoverMs\""},
      {frame("roomState", R"("code":"A","seats":[)" + seat + R"(,"rematch":1}],)" + tail),
       "expected bool at \"rematch\""},
      {frame("roomState", R"("code":"A","seats":[],)" + tail + R"(,"aiSkill":4)"),
       "expected a strength 0 to 3 at \"aiSkill\""},
      {frame("roomState", R"("code":"A","seats":[],)" + tail + R"(,"rules":{"widowSize":4})"),
       "invalid rules: hands and widow do not add up to 24 cards"},
      {frame("event", R"("event":{"kind":"turn","seat":0,"thinking":false,"deadlineMs":1.5})"),
       "expected int at \"deadlineMs\""},
      {frame("resyncStart", R"("marks":[0,0,0],"history":[],"rounds":"2")"), "expected int at \"rounds\""},
      {frame("resyncStart", R"("marks":[0,0,0],"history":[)" + record + R"(],"rounds":0)"),
       "expected a count of rounds at \"rounds\""},
      {frame("resyncStart", R"("marks":[0,0,0],"history":[],"rounds":501)"),
       "expected a count of rounds at \"rounds\""},
      {frame("resyncHistory", R"("history":[7])"), "expected an object"},
      {frame("resyncHistory", "\"records\":[]"), "expected list at \"history\""},
  };
  for (const auto& [text, message] : cases) {
    EXPECT_EQ(failureOf([&] { decodeServerMessage(text); }), message) << text;
  }
}

TEST(ServerMessages, EncodeAndDecodeAreMirrors) {
  // Holds messages with their optional fields both filled and empty. The resync start with a count
  // of 40 carries just one record, which is legal because the remaining records follow in later
  // frames. The seed 4294967295 does not fit a signed 32-bit integer, so it shows that no reader
  // or writer narrows it.
  const std::vector<ServerMessage> messages = {
      RoomStateMsg{"ABC234", {{0, "Ann", false, true}, {1, "", true, false}}, 0, 1, true},
      RoomStateMsg{"ABC234", {{0, "Ann", false, false, 14'500, std::nullopt}, {1, "Bo", false, true, std::nullopt, true}},
                   0, 1, true, 2, GameRules{}.copyWith(true)},
      SessionTokenMsg{"tok", 2},
      GameStartedMsg{GameRules{}.copyWith(true), "00ff"},
      GameEventMsg{CardPlayedEvent{1, cardOf(5)}},
      DecisionRequestMsg{decisionRequestFromJson(Json::parse(kPlayRequest))},
      ResyncStartMsg{{1, 2, 3}, {RoundRecord{0, false, 60, 60, {0, 0, 0}, {0, 0, 0}}}},
      ResyncStartMsg{{1, 2, 3}, {RoundRecord{0, false, 60, 60, {0, 0, 0}, {0, 0, 0}}}, 40},
      ResyncHistoryMsg{{RoundRecord{2, true, 0, 120, {9, 9, 9}, {9, 9, 19}}}},
      ResyncEndMsg{},
      SeedRevealMsg{4294967295LL, "salt"},
      ErrorMsg{ErrorCode::roomFull, "That table is full"},
      PongMsg{},
  };
  for (const ServerMessage& m : messages) {
    const std::string text = encode(m);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test:
    // version and type must come before all other keys.
    EXPECT_EQ(text.rfind(R"({"v":2,"type":")" + wireType(m) + "\"", 0), 0u) << text;
    EXPECT_EQ(decodeServerMessage(text), m) << text;
  }
}

// A catch-up of any length up to the round limit, with marks of many
// digits, goes out in frames within the limit that give back every record in
// order; a short one is the one frame it always was.
TEST(ServerMessages, ACatchUpIsSplitIntoFramesWithinTheLimit) {
  // The empty history still needs a start frame, 3 rounds must fit into one, and kRoundLimit is
  // the longest history that has to be accepted.
  for (const int rounds : {0, 3, 70, 120, kRoundLimit}) {
    std::vector<RoundRecord> history;
    for (int i = 0; i < rounds; ++i) {
      // Six-digit marks, one of them negative, make the records long and different from round to
      // round, so a lost or swapped record is noticed and splitting is really needed.
      const int m = 100'000 + i;
      history.push_back(RoundRecord{i % 3, i % 2 == 0, 120, 0, {m, -m, m}, {m + 10, -m, m}});
    }
    const std::vector<ServerMessage> frames = resyncFrames({1, 2, 3}, history);
    ASSERT_FALSE(frames.empty());
    const auto* start = std::get_if<ResyncStartMsg>(&frames[0]);
    // Stops the test here when the first frame has another type, since the next lines read through
    // the pointer.
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->marks, (std::vector<int>{1, 2, 3}));
    // The first frame announces the size of the whole history, not of its own piece, so a receiver
    // knows how many records are still to come.
    EXPECT_EQ(start->rounds, rounds);
    std::vector<RoundRecord> back = start->history;
    for (std::size_t i = 1; i < frames.size(); ++i) {
      const auto* more = std::get_if<ResyncHistoryMsg>(&frames[i]);
      ASSERT_NE(more, nullptr);
      // An empty follow-up frame would add nothing to the catch-up.
      EXPECT_FALSE(more->history.empty());
      back.insert(back.end(), more->history.begin(), more->history.end());
    }
    // Joining the pieces in the order of the frames must give the original list, which rules out
    // gaps, repeats and reordering at the borders.
    EXPECT_EQ(back, history) << rounds;
    for (const ServerMessage& f : frames) {
      const std::string text = encode(f);
      // The limit is measured on the encoded text, keys and punctuation included, since that is
      // what a receiver gets.
      EXPECT_LE(text.size(), kMaxFrameChars) << rounds;
      EXPECT_EQ(decodeServerMessage(text), f);
    }
    if (rounds <= 3) {
      EXPECT_EQ(frames.size(), 1u);
    }
    // Full frames: no piece but the last leaves room for another record.
    for (std::size_t i = 0; i + 1 < frames.size(); ++i) EXPECT_GT(encode(frames[i]).size(), kMaxFrameChars - 200);
  }
}

// The wire texts are what servers and clients of other builds speak: fixed.
TEST(ErrorCodes, WireTextsAreFixedAndReadBack) {
  const std::vector<std::pair<ErrorCode, std::string_view>> cases = {
      {ErrorCode::badFrame, "bad_frame"},           {ErrorCode::frameTooLarge, "frame_too_large"},
      {ErrorCode::rateLimited, "rate_limited"},     {ErrorCode::serverError, "server_error"},
      {ErrorCode::serverFull, "server_full"},       {ErrorCode::badName, "bad_name"},
      {ErrorCode::badRequest, "bad_request"},       {ErrorCode::badRules, "bad_rules"},
      {ErrorCode::roomNotFound, "room_not_found"},  {ErrorCode::roomFull, "room_full"},
      {ErrorCode::alreadySeated, "already_seated"}, {ErrorCode::alreadyStarted, "already_started"},
      {ErrorCode::notInRoom, "not_in_room"},        {ErrorCode::notHost, "not_host"},
      {ErrorCode::notFinished, "not_finished"},     {ErrorCode::notYourTurn, "not_your_turn"},
      {ErrorCode::illegalMove, "illegal_move"},     {ErrorCode::invalidToken, "invalid_token"},
      {ErrorCode::tableStuck, "table_stuck"},
  };
  // Checks both directions, as writing and reading could disagree on a single code and still pass
  // a test of only one of them.
  for (const auto& [code, text] : cases) {
    EXPECT_EQ(wireText(code), text);
    EXPECT_EQ(errorCodeOf(text), code) << text;
    const std::string frame = encode(ErrorMsg{code, "m"});
    EXPECT_EQ(frame, R"({"v":2,"type":"error","code":")" + std::string(text) + R"(","message":"m"})");
  }
  // A code from a newer server still reads, as one this build does not know.
  const ServerMessage newer = decodeServerMessage(R"({"v":2,"type":"error","code":"table_on_fire","message":"m"})");
  // Decoding does not fail on a code it cannot name, so the text meant for the user still arrives.
  EXPECT_EQ(std::get<ErrorMsg>(newer).code, ErrorCode::unknown);
}

TEST(ClientMessages, EncodeInOrderAndDecodeBack) {
  // The texts fix the key order for each message. Messages without fields consist of version and
  // type alone, and the discard keeps its cards in the order given, 9, 2, 20, without sorting.
  const std::vector<std::pair<ClientMessage, std::string>> cases = {
      {PlayAnswer{12, cardOf(5)}, R"({"v":2,"type":"playAnswer","id":12,"card":5})"},
      {StartGame{}, R"({"v":2,"type":"startGame"})"},
      {LeaveRoom{}, R"({"v":2,"type":"leaveRoom"})"},
      {DiscardAnswer{3, {cardOf(9), cardOf(2), cardOf(20)}}, R"({"v":2,"type":"discardAnswer","id":3,"cards":[9,2,20]})"},
      {TakeWidowAnswer{1, true}, R"({"v":2,"type":"takeWidowAnswer","id":1,"take":true})"},
      {JoinRoom{"ABC234", "Ann"}, R"({"v":2,"type":"joinRoom","code":"ABC234","name":"Ann"})"},
      {Rejoin{"ABC234", "t"}, R"({"v":2,"type":"rejoin","code":"ABC234","token":"t"})"},
      {Rematch{}, R"({"v":2,"type":"rematch"})"},
  };
  for (const auto& [message, text] : cases) {
    EXPECT_EQ(encode(message), text);
    EXPECT_EQ(decodeClientMessage(text), message);
  }
  const CreateRoom create{"Ann", 3, GameRules{}.copyWith(true, false)};
  // Only the beginning is compared: it fixes the order up to the first rules key and leaves the
  // rest of the rules to the round trip below.
  EXPECT_EQ(encode(create).rfind(R"({"v":2,"type":"createRoom","name":"Ann","aiSkill":3,"rules":{"cardsPerHand":7)", 0),
            0u);
  // The decoder returns the variant type, so the expected struct is wrapped in ClientMessage
  // before the two are compared.
  EXPECT_EQ(decodeClientMessage(encode(create)), ClientMessage(create));
  EXPECT_EQ(decodeClientMessage(encode(QuickMatch{"B", 0, GameRules{}})), ClientMessage(QuickMatch{"B", 0, GameRules{}}));
}

TEST(ClientMessages, DecodingFailsWithTheFirstBadKey) {
  // An entry of a list has no key, so the text in the cards list gives a message without a name,
  // while a wrong top-level field names its key. Card numbers start at 1, so 0 is out of range.
  // The number 1 does not pass for true, and rules that break the card total must fail as a
  // ProtocolException here.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {frame("playAnswer", R"("id":1,"card":0)"), "card number out of range: 0"},
      {frame("playAnswer", R"("card":5)"), "expected int at \"id\""},
      {frame("discardAnswer", R"("id":1,"cards":[1,"2"])"), "expected an int"},
      {frame("takeWidowAnswer", R"("id":1,"take":1)"), "expected bool at \"take\""},
      {frame("createRoom", R"("name":"A","aiSkill":1,"rules":7)"), "expected an object"},
      {frame("createRoom", R"("name":"A","aiSkill":1,"rules":{"widowSize":4})"),
       "invalid rules: hands and widow do not add up to 24 cards"},
      {frame("joinRoom", R"("code":5)"), "expected string at \"code\""},
      {frame("dance"), "unknown client message type: dance"},
      {R"({"v":2})", "expected string at \"type\""},
  };
  for (const auto& [text, message] : cases) {
    // failureOf gets a lambda so that the decoder runs inside its try; the frame text is added to
    // the output to tell which row failed.
    EXPECT_EQ(failureOf([&] { decodeClientMessage(text); }), message) << text;
  }
}

}  // namespace
}  // namespace tolvan
