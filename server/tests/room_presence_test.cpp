// What a table tells its people beyond the match itself: the turn clock's
// deadline, a dropped seat's time until the computer takes over, the table's
// terms, and another match at the same table once one is over.
#include "lobby_fixture.h"

namespace tolvan::server::testing {
namespace {

struct TwoPeople : LobbyFixture {
  RecordingPeer ann, bob;
  std::string code;
  void seatBoth(int skill = 2) {
    code = create(ann, skill);
    handle(bob, JoinRoom{code, "Bob"});
  }
  // Ann answers until Bob is asked.
  void untilBobIsAsked() {
    while (!bob.openRequest()) {
      ASSERT_TRUE(ann.openRequest());
      const AnyRequest r = *ann.openRequest();
      ann.answered.insert(requestBase(r).id);
      handle(ann, botAnswer(r));
    }
  }
  std::size_t starts(const RecordingPeer& p) const { return all<GameStartedMsg>(p.frames).size(); }
};

TEST_F(TwoPeople, TurnsCarryThePersonsDeadlineAndADropTheTimeUntilTheComputerTakesOver) {
  seatBoth();
  const RoomStateMsg lobbyState = *ann.last<RoomStateMsg>();
  EXPECT_EQ(lobbyState.aiSkill, 2);
  EXPECT_EQ(lobbyState.rules, GameRules{});
  handle(ann, StartGame{});
  untilBobIsAsked();
  for (const TurnEvent& turn : events<TurnEvent>(ann.frames)) {
    // People get the turn clock; the computer's seat has none.
    if (turn.seat == 2) EXPECT_FALSE(turn.deadlineMs);
    else EXPECT_EQ(turn.deadlineMs, settings.turnMs);
  }

  lobby->disconnected(bob);
  executor.runUntilIdle();
  SeatDto seat = ann.last<RoomStateMsg>()->seats[1];
  EXPECT_FALSE(seat.connected);
  EXPECT_FALSE(seat.isAi);
  EXPECT_EQ(seat.takeoverMs, settings.graceMs);
  EXPECT_FALSE(ann.last<RoomStateMsg>()->seats[0].takeoverMs);

  executor.advance(settings.graceMs);
  executor.runUntilIdle();
  seat = ann.last<RoomStateMsg>()->seats[1];
  EXPECT_TRUE(seat.isAi);
  EXPECT_EQ(seat.name, "Bob");  // a person the computer stands in for keeps the name
  EXPECT_FALSE(seat.takeoverMs);
}

TEST_F(TwoPeople, WhenEveryoneStillThereAsksTheSameTableDealsAgain) {
  seatBoth();
  handle(bob, Rematch{});
  EXPECT_EQ(bob.last<ErrorMsg>()->code, ErrorCode::notFinished);
  handle(ann, StartGame{});
  answerAll({&ann, &bob});
  ASSERT_EQ(events<MatchFinishedEvent>(ann.frames).size(), 1u);
  const std::string firstCommitment = ann.last<GameStartedMsg>()->seedCommitment;

  handle(bob, Rematch{});
  auto seats = ann.last<RoomStateMsg>()->seats;
  EXPECT_EQ(seats[1].rematch, true);
  EXPECT_EQ(seats[0].rematch, false);
  EXPECT_FALSE(seats[2].rematch);  // the computer is not asked
  EXPECT_EQ(starts(ann), 1u);

  handle(ann, Rematch{});
  ASSERT_EQ(starts(ann), 2u);
  ASSERT_EQ(starts(bob), 2u);
  EXPECT_NE(ann.last<GameStartedMsg>()->seedCommitment, firstCommitment);
  EXPECT_TRUE(ann.last<RoomStateMsg>()->started);
  EXPECT_FALSE(ann.last<RoomStateMsg>()->seats[1].rematch);
  answerAll({&ann, &bob});
  EXPECT_EQ(events<MatchFinishedEvent>(bob.frames).size(), 2u);
}

TEST_F(TwoPeople, APersonWhoLeavesAfterTheMatchIsPlayedByTheComputerInTheRematch) {
  seatBoth();
  const std::string bobsToken = bob.last<SessionTokenMsg>()->token;
  handle(ann, StartGame{});
  answerAll({&ann, &bob});
  handle(ann, Rematch{});
  EXPECT_EQ(starts(ann), 1u);  // Bob has not answered yet
  handle(bob, LeaveRoom{});
  ASSERT_EQ(starts(ann), 2u);
  const RoomStateMsg state = *ann.last<RoomStateMsg>();
  EXPECT_TRUE(state.seats[1].isAi);
  EXPECT_EQ(state.seats[1].name, "");
  EXPECT_EQ(starts(bob), 1u);
  // Bob's seat is the computer's for good: his old token no longer takes it back.
  RecordingPeer back;
  handle(back, Rejoin{code, bobsToken});
  EXPECT_EQ(back.last<ErrorMsg>()->code, ErrorCode::invalidToken);
  answerAll({&ann});
  EXPECT_EQ(events<MatchFinishedEvent>(ann.frames).size(), 2u);
}

}  // namespace
}  // namespace tolvan::server::testing
