// The online session without a single widget: against a real tolvan-server it
// opens a table, deals and runs the match's game object, and a plain peer's
// refusals and a gone table come out as its notices.
#include <QApplication>

#include "app_test_support.h"
#include "game/tolvan.h"
#include "net/network_driver.h"
#include "net/online_session.h"
#include "online_support.h"
#include "screens/seat_narrator.h"

namespace tolvan::testing {
namespace {

class OnlineSessionTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    playShortOnlineMatches();
  }

  // A session at url, with every notice and every change it reports counted.
  std::unique_ptr<OnlineSession> open(const QString& url) {
    GameSettings::instance().serverUrl = url;
    auto session = std::make_unique<OnlineSession>(narrator);
    QObject::connect(session.get(), &OnlineSession::notice, [this](const QString& text) { notices.append(text); });
    QObject::connect(session.get(), &OnlineSession::changed, [this] { ++changes; });
    current = session.get();
    return session;
  }

  OnlineSession* current = nullptr;
  SeatNarrator narrator{[this] { return current && current->game() ? current->game()->names() : QStringList(); }};
  QStringList notices;
  int changes = 0;
};

TEST_F(OnlineSessionTest, OpensATableAndDealsItWithoutAWidget) {
  ServerProcess server;
  auto session = open(server.url());
  session->start(CreateRoom{"Ann", 0, GameSettings::instance().rules()});
  EXPECT_TRUE(session->connecting());
  ASSERT_TRUE(waitFor([&] { return session->inRoom(); }));
  EXPECT_FALSE(session->connecting());
  EXPECT_EQ(session->code().size(), 6);
  EXPECT_EQ(session->mySeat(), session->hostSeat());
  EXPECT_EQ(session->localNames(), (QStringList{"Ann", "Computer 2", "Computer 3"}));

  // The table is built at the size it is to be drawn at; here nothing draws it.
  QObject::connect(session.get(), &OnlineSession::gameReady, [&] { session->game()->load(QSizeF(1280, 720)); });
  session->deal();
  ASSERT_TRUE(waitFor([&] { return session->game() && session->game()->loaded(); }));
  EXPECT_EQ(session->game()->names(), session->localNames());
  EXPECT_EQ(session->fairDeal().commitment().size(), 64u);
  // What shows first is a computer's card or a question to the person: the
  // widow's panel, or the lead of the first trick, which lights the hand and
  // raises no panel.
  ASSERT_TRUE(waitFor([&] {
    const Tolvan& game = *session->game();
    return game.prompt() || game.playQuestionPending() || !session->driver()->played().empty();
  }));
  EXPECT_TRUE(QApplication::allWidgets().isEmpty());

  session->leaveRoom();
  EXPECT_FALSE(session->inRoom());
  EXPECT_EQ(session->game(), nullptr);
  EXPECT_TRUE(session->code().isEmpty());
  EXPECT_TRUE(notices.isEmpty()) << notices.join('|').toStdString();
  EXPECT_GT(changes, 0);
}

TEST_F(OnlineSessionTest, RefusalsAndAGoneTableBecomeNotices) {
  FramePeer peer;
  auto session = open(peer.url());
  session->start(JoinRoom{"QWE234", "Ann"});
  ASSERT_TRUE(waitFor([&] { return peer.frames().size() == 1; }));
  peer.say(ErrorMsg{ErrorCode::roomFull, "full"});
  ASSERT_TRUE(waitFor([&] { return !notices.isEmpty(); }));
  EXPECT_EQ(notices, QStringList{"That table already has three players"});
  EXPECT_FALSE(session->connecting());

  notices.clear();
  session->start(CreateRoom{"Ann", 0, GameRules{}});
  ASSERT_TRUE(waitFor([&] { return peer.frames().size() == 2; }));
  peer.say(RoomStateMsg{"QWE234", {{0, "Ann", false, true}}, 0, 0, false});
  peer.say(GameStartedMsg{GameRules{}, "c0ffee"});
  ASSERT_TRUE(waitFor([&] { return session->game() != nullptr; }));
  peer.say(ErrorMsg{ErrorCode::roomNotFound, "gone"});
  ASSERT_TRUE(waitFor([&] { return !notices.isEmpty(); }));
  EXPECT_EQ(notices, QStringList{"That game is over — the table is no longer on the server"});
  EXPECT_EQ(session->game(), nullptr);
  EXPECT_FALSE(session->inRoom());
}

}  // namespace
}  // namespace tolvan::testing
