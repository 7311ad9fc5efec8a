// The online screen end to end: real widgets offscreen, a real tolvan-server
// process on 127.0.0.1 (or a plain WebSocket peer where a test needs the
// server to say something particular).
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <set>
#include <sstream>

#include "app_test_support.h"
#include "core/multiplayer_session.h"
#include "core/table_strings.h"
#include "core/texts.h"
#include "kit/choice_chips.h"
#include "net/network_driver.h"
#include "app.h"
#include "kit/navigator.h"
#include "table/round_score.h"
#include "online_page_fixture.h"
#include "online_support.h"
#include "screens/multiplayer_page.h"
#include "screens/multiplayer_widgets.h"
#include "kit/buttons.h"

namespace tolvan::testing {
namespace {

TEST_F(OnlinePage, CreatesATableDealsAndPlaysAMatchAgainstTwoComputers) {
  ServerProcess server;
  ASSERT_NE(server.port(), 0);
  Storage::putString(keys::kSavedGame, "{}");  // a stored local game goes when the online game starts
  auto page = open(server.url());
  page->nameField()->setText("Ann");
  ASSERT_TRUE(pressLabelled(*page, "Create room"));
  ASSERT_TRUE(waitFor([&] { return page->inRoom(); }));
  EXPECT_EQ(page->code().size(), 6);
  auto rows = page->findChildren<SeatRow*>();
  ASSERT_TRUE(waitFor([&] {
    rows = page->findChildren<SeatRow*>();
    return !rows.isEmpty();
  }));
  // The name is isolated, so that a right-to-left one keeps " (you)" after it.
  EXPECT_EQ(rows.front()->data().name, QString::fromUtf8("\u2068Ann\u2069 (you)"));
  EXPECT_TRUE(rows.front()->data().host);

  // Widgets added to a shown layout appear one event later than the rows were
  // made: wait for the button rather than take it to be there.
  ASSERT_TRUE(waitFor([&] { return buttonLabelled(page.get(), "Deal") != nullptr; }));
  QElapsedTimer sinceDeal;
  ASSERT_TRUE(pressLabelled(*page, "Deal"));
  sinceDeal.start();
  ASSERT_TRUE(waitFor([&] { return page->game() && page->game()->loaded() && !cardsAt(*page->game(), 0).empty(); }));
  std::printf("[ figure ] Deal to first card on the table: %lld ms\n", static_cast<long long>(sinceDeal.elapsed()));
  EXPECT_TRUE(MultiplayerSession::instance().active());
  EXPECT_FALSE(Storage::getString(keys::kSavedGame).has_value());
  EXPECT_EQ(page->game()->names(), (QStringList{"Ann", "Computer 2", "Computer 3"}));

  playToTheEnd({page.get()});
  const Tolvan& game = *page->game();
  ASSERT_TRUE(game.result());
  ASSERT_TRUE(game.result()->tolvan.has_value());
  EXPECT_GE(game.result()->marks[*game.result()->tolvan], 3);
  EXPECT_EQ(plays[page.get()], 7 * static_cast<int>(page->driver()->history().size()));
  EXPECT_TRUE(page->matchOver());
  EXPECT_FALSE(page->client().seatHeld());
  // With the match over the person leaves without being asked.
  ASSERT_TRUE(press(*page, "toMenu"));
  EXPECT_EQ(closed, 1);
  page.reset();
  EXPECT_FALSE(MultiplayerSession::instance().active());
}

TEST_F(OnlinePage, TwoPeopleShareATableAndSeeTheSameCards) {
  ServerProcess server;
  auto host = open(server.url());
  host->nameField()->setText("Ann");
  host->createRoom();
  ASSERT_TRUE(waitFor([&] { return host->inRoom(); }));

  auto guest = open(server.url());
  guest->nameField()->setText("Bo");
  guest->codeField()->setText("  " + host->code().toLower() + " ");
  ASSERT_TRUE(pressLabelled(*guest, "Join"));
  ASSERT_TRUE(waitFor([&] { return guest->inRoom() && host->seats().size() >= 2; }));
  EXPECT_EQ(guest->code(), host->code());
  EXPECT_FALSE(buttonLabelled(guest.get(), "Deal"));
  EXPECT_TRUE(waitFor([&] {
    for (auto* l : guest->findChildren<QLabel*>()) {
      if (l->isVisible() && l->text() == S::of().mpWaitingHost()) return true;
    }
    return false;
  }));

  host->deal();
  ASSERT_TRUE(waitFor([&] { return host->game() && guest->game(); }));
  EXPECT_EQ(host->game()->names()[0], "Ann");
  EXPECT_EQ(guest->game()->names()[0], "Bo");
  EXPECT_TRUE(host->game()->names().contains("Bo"));
  EXPECT_TRUE(guest->game()->names().contains("Ann"));

  playToTheEnd({host.get(), guest.get()});
  // Both tables showed the same cards, seat for seat, in the same order.
  auto inServerSeats = [](MultiplayerPage& page) {
    std::vector<PlayedCard> out;
    for (PlayedCard p : page.driver()->played()) out.push_back({(p.seat + page.mySeat()) % 3, p.card});
    return out;
  };
  const auto seenByHost = inServerSeats(*host);
  EXPECT_FALSE(seenByHost.empty());
  EXPECT_EQ(seenByHost.size() % 3, 0u);
  EXPECT_EQ(seenByHost, inServerSeats(*guest));
  EXPECT_EQ(host->game()->result()->marks[0], guest->game()->result()->marks[(3 + host->mySeat() - guest->mySeat()) % 3]);
}

TEST_F(OnlinePage, ACutLineShowsTheBannerAndTheTableCatchesUpWithNothingLost) {
  ServerProcess server;
  TcpRelay relay(server.port());
  auto page = open(relay.url());
  page->createRoom();
  ASSERT_TRUE(waitFor([&] { return page->inRoom(); }));
  page->deal();
  ASSERT_TRUE(waitFor([&] { return page->game() != nullptr; }));

  bool cut = false;
  qint64 catchUpMs = -1;
  playToTheEnd({page.get()}, [&](MultiplayerPage& p) {
    // Mid-trick: the person's card has just gone to the trick, the others are to come.
    if (cut || plays[&p] < 2) return;
    ASSERT_TRUE(waitFor([&] { return !cardsAt(*p.game(), place::kTrick).empty(); }));
    cut = true;
    QElapsedTimer sinceCut;
    sinceCut.start();
    relay.cut();
    ASSERT_TRUE(waitFor([&] { return p.banner()->isVisible(); }));
    EXPECT_EQ(p.banner()->text(), "Connection lost — reconnecting…");
    // The clock starts the moment the client is connected again.
    QElapsedTimer clock;
    const auto connection = QObject::connect(&p.client(), &GameClient::statusChanged, [&](ConnStatus s) {
      if (s == ConnStatus::connected && !clock.isValid()) clock.start();
    });
    ASSERT_TRUE(waitFor([&] {
      return clock.isValid() && p.driver()->catchUps() == 1 && !p.driver()->catchingUp() && relay.accepted() == 2;
    }));
    QObject::disconnect(connection);
    catchUpMs = clock.elapsed();
    std::printf("[ figure ] line cut to table caught up: %lld ms\n", static_cast<long long>(sinceCut.elapsed()));
    EXPECT_FALSE(p.banner()->isVisible());
    EXPECT_FALSE(p.game()->table()->pace().still());
  });
  ASSERT_TRUE(cut);
  std::printf("[ figure ] reconnection to table caught up: %lld ms\n", static_cast<long long>(catchUpMs));
  ASSERT_TRUE(page->game()->result());
  // Every play of the person was asked once and answered by the person.
  EXPECT_EQ(plays[page.get()], 7 * static_cast<int>(page->driver()->history().size()));
}

TEST_F(OnlinePage, UnknownCodesAndUnreachableServersShowTheirNotices) {
  ServerProcess server;
  auto page = open(server.url());
  page->codeField()->setText("zzzzzz");
  page->join();
  ASSERT_TRUE(waitFor([&] { return noticeText(*page) == "No table with that code"; }));
  EXPECT_FALSE(page->inRoom());
  EXPECT_FALSE(page->connecting());

  page->codeField()->setText("   ");
  page->join();
  EXPECT_TRUE(waitFor([&] { return noticeText(*page) == "Enter a table code"; }));
  EXPECT_FALSE(page->connecting());

  auto nowhere = open("ws://127.0.0.1:1/");
  nowhere->createRoom();
  ASSERT_TRUE(waitFor([&] { return noticeText(*nowhere) == "Could not reach the server"; }));
  EXPECT_FALSE(nowhere->connecting());
  EXPECT_TRUE(buttonLabelled(nowhere.get(), "Create room"));
}

// What each error code of the server does, spoken by a plain peer.
TEST_F(OnlinePage, EachServerErrorShowsItsNotice) {
  struct Case {
    ErrorCode code;
    QString notice;
    bool backToForm;
  };
  const std::vector<Case> cases = {
      {ErrorCode::roomNotFound, "No table with that code", true},
      {ErrorCode::notInRoom, "No table with that code", true},
      {ErrorCode::tableStuck, "The table stopped responding and was ended", true},
      {ErrorCode::invalidToken, "Could not get back to the table", true},
      {ErrorCode::roomFull, "That table already has three players", false},
      {ErrorCode::illegalMove, "", false},
      {ErrorCode::notYourTurn, "", false},
      {ErrorCode::badRequest, "Something went wrong", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(wireText(c.code)));
    LogCapture log;
    FramePeer peer;
    auto page = open(peer.url());
    page->createRoom();
    ASSERT_TRUE(waitFor([&] { return peer.frames().size() == 1; }));
    peer.say(SessionTokenMsg{"t", 0});
    peer.say(RoomStateMsg{"QWE234", {{0, "Player", false, true}}, 0, 0, false});
    ASSERT_TRUE(waitFor([&] { return page->inRoom(); }));
    QSignalSpy notices(&page->session(), &OnlineSession::notice);
    peer.say(ErrorMsg{c.code, "because"});
    if (c.notice.isEmpty()) {
      // Nothing to show: a refusal said after it, which only shows its own notice,
      // proves that the page has read this one.
      peer.say(ErrorMsg{ErrorCode::roomFull, "after"});
      ASSERT_TRUE(waitFor([&] { return !notices.isEmpty(); }));
      EXPECT_EQ(notices.size(), 1);
      EXPECT_EQ(notices.first().first().toString(), "That table already has three players");
    } else {
      ASSERT_TRUE(waitFor([&] { return noticeText(*page) == c.notice; }));
    }
    EXPECT_EQ(page->inRoom(), !c.backToForm);
    if (c.code == ErrorCode::badRequest) {
      EXPECT_TRUE(log.lines().contains("Multiplayer: bad_request because"));
    }
  }
}

// Without a seat, every refusal ends the attempt: the notice says why and the
// form's buttons are back.
TEST_F(OnlinePage, EveryRefusalBeforeASeatEndsConnectingWithItsOwnNotice) {
  struct Case {
    ErrorCode code;
    QString english;
    QString russian;
  };
  const std::vector<Case> cases = {
      {ErrorCode::roomFull, "That table already has three players", "За этим столом уже три игрока"},
      {ErrorCode::alreadyStarted, "This match has already started", "Эта партия уже началась"},
      {ErrorCode::serverFull, "The server is full — try again in a few minutes",
       "Сервер переполнен — попробуйте через несколько минут"},
      {ErrorCode::rateLimited, "Too many requests — wait a moment and try again",
       "Слишком много запросов — подождите немного и попробуйте снова"},
      {ErrorCode::badName, "Choose a name of 1 to 24 visible characters", "Выберите имя из 1–24 видимых символов"},
      {ErrorCode::badRules, "Something went wrong", "Что-то пошло не так"},
  };
  for (const AppLanguage language : {AppLanguage::russian, AppLanguage::english}) {
    GameSettings::instance().setLanguage(language);
    S::load(GameSettings::instance().effectiveLocale());
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(wireText(c.code)));
      FramePeer peer;
      auto page = open(peer.url());
      page->quickMatch();
      ASSERT_TRUE(waitFor([&] { return peer.frames().size() == 1 && page->connecting(); }));
      peer.say(ErrorMsg{c.code, "because"});
      const QString& text = language == AppLanguage::english ? c.english : c.russian;
      ASSERT_TRUE(waitFor([&] { return noticeText(*page) == text; })) << noticeText(*page).toStdString();
      EXPECT_FALSE(page->connecting());
      EXPECT_FALSE(page->inRoom());
      const QString create = tr8(TableStrings::of().createRoom);
      EXPECT_TRUE(waitFor([&] { return buttonLabelled(page.get(), create) != nullptr; }));
    }
  }
}

// The same refusals from a real server: a table that has begun, a full
// server and a name that is not printable.
TEST_F(OnlinePage, ARealServerRefusesStartedTablesAFullServerAndBadNames) {
  ServerProcess server({"--max-tables", "1"});
  auto host = open(server.url());
  host->createRoom();
  ASSERT_TRUE(waitFor([&] { return host->inRoom(); }));
  host->deal();
  ASSERT_TRUE(waitFor([&] { return host->game() != nullptr; }));

  auto late = open(server.url());
  late->codeField()->setText(host->code());
  late->join();
  ASSERT_TRUE(waitFor([&] { return noticeText(*late) == "This match has already started"; }));
  EXPECT_FALSE(late->connecting());

  auto another = open(server.url());
  another->createRoom();
  ASSERT_TRUE(waitFor([&] { return noticeText(*another) == "The server is full — try again in a few minutes"; }));
  EXPECT_FALSE(another->connecting());

  another->nameField()->setText(QString("Ann") + QChar(0x07) + "Bo");
  another->quickMatch();
  ASSERT_TRUE(waitFor([&] { return noticeText(*another) == "Choose a name of 1 to 24 visible characters"; }));
  EXPECT_FALSE(another->connecting());
  EXPECT_TRUE(buttonLabelled(another.get(), "Create room"));
}

// A quick table deals itself when the third person sits down; its host's own
// "Deal" crossing that is no error.
TEST_F(OnlinePage, AQuickMatchHostWhoseTableDealtItselfHearsNoError) {
  ServerProcess server;
  std::vector<std::unique_ptr<MultiplayerPage>> pages;
  std::vector<ErrorCode> errors;
  for (int i = 0; i < 3; ++i) {
    pages.push_back(open(server.url()));
    MultiplayerPage& page = *pages.back();
    QObject::connect(&page.client(), &GameClient::messageArrived, &page, [&errors](const ServerMessage& m) {
      if (const auto* error = std::get_if<ErrorMsg>(&m)) errors.push_back(error->code);
    });
    page.quickMatch();
    ASSERT_TRUE(waitFor([&] { return page.inRoom(); }));
  }
  MultiplayerPage& host = *pages.front();
  ASSERT_TRUE(waitFor([&] { return host.game() != nullptr; }));
  EXPECT_EQ(host.mySeat(), 0);
  host.deal();
  // The server reads the host's first card after its "deal": once that card
  // comes back, an error would already have arrived.
  auto hostPlayed = [&] {
    const auto& played = host.driver()->played();
    return std::any_of(played.begin(), played.end(), [](const PlayedCard& p) { return p.seat == 0; });
  };
  for (int steps = 0; !hostPlayed(); ++steps) {
    ASSERT_LT(steps, 100);
    ASSERT_TRUE(waitFor([&] {
      return hostPlayed() || std::any_of(pages.begin(), pages.end(),
                                         [](auto& p) { return currentQuestion(*p) != Question::none; });
    }));
    for (auto& page : pages) {
      if (const Question q = currentQuestion(*page); q != Question::none) answer(*page, q);
    }
  }
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(noticeText(host), "");
}

TEST_F(OnlinePage, DuringAGameAGoneTableEndsItButNotOnceTheMatchIsOver) {
  FramePeer peer;
  auto page = inGameAt(peer);
  ASSERT_TRUE(page->game() && page->game()->loaded());
  peer.say(GameEventMsg{MatchFinishedEvent{0, {12, 0, 3}}});
  ASSERT_TRUE(waitFor([&] { return page->matchOver() && page->game()->result(); }));
  QSignalSpy notices(&page->session(), &OnlineSession::notice);
  peer.say(ErrorMsg{ErrorCode::roomNotFound, "gone"});
  // A wish for another match said after it, which only shows its own notice,
  // proves that the page has read the error.
  peer.say(RoomStateMsg{"QWE234", {{0, "Player", false, true}, {1, "Bo", false, true, std::nullopt, true}}, 0, 0, true});
  ASSERT_TRUE(waitFor([&] { return !notices.isEmpty(); }));
  EXPECT_TRUE(page->game());
  EXPECT_EQ(notices.size(), 1);
  EXPECT_EQ(notices.first().first().toString(), "Bo wants a rematch — press Play Again to join");

  FramePeer other;
  auto second = inGameAt(other);
  ASSERT_TRUE(second->game() != nullptr);
  other.say(ErrorMsg{ErrorCode::roomNotFound, "gone"});
  ASSERT_TRUE(waitFor([&] { return noticeText(*second) == "That game is over — the table is no longer on the server"; }));
  EXPECT_FALSE(second->game());
  EXPECT_FALSE(second->inRoom());
}

TEST_F(OnlinePage, EnteringAnOnlineGameDropsTheStoredLocalGameFromTheMenu) {
  freshMatch(7, GameRules{}).store();
  TolvanApp app(false);
  app.resize(900, 600);
  app.show();
  auto offersResume = [&] {
    for (AccentButton* b : app.navigator()->root()->findChildren<AccentButton*>()) {
      if (b->label() == "Resume game") return true;
    }
    return false;
  };
  ASSERT_TRUE(offersResume());
  FramePeer peer;
  auto page = inGameAt(peer);
  ASSERT_TRUE(page->game() != nullptr);
  EXPECT_FALSE(SavedGame::load().has_value());
  EXPECT_TRUE(waitFor([&] { return !offersResume(); }));
}

// Points won while the person is not being asked still reach the board at once.
TEST_F(OnlinePage, TheRoundScoreFollowsTricksTheOthersWin) {
  FramePeer peer;
  auto page = inGameAt(peer);
  ASSERT_TRUE(page->game() && page->game()->loaded());
  CardList hand;
  for (int n : {1, 2, 3, 4, 5, 6, 7}) hand.push_back(*cardByNumber(n));
  peer.say(GameEventMsg{DealEvent{hand, 0}});
  peer.say(GameEventMsg{RolesEvent{1, {0, 2}}});
  peer.say(GameEventMsg{TrickWonEvent{2, 10}});
  ASSERT_TRUE(waitFor([&] { return page->driver()->idle() && page->game()->pairPoints() == 10; }));
  const RoundScoreBoard& board = page->game()->table()->roundScore();
  EXPECT_TRUE(waitFor([&] { return board.pairPointsText() == "10"; }));
}

TEST_F(OnlinePage, TheFormSendsTidyCodesAndNamesAndRemembersTheStrength) {
  Storage::putString(keys::kMpDisplayName, "Ann");
  FramePeer peer;
  auto page = open(peer.url());
  EXPECT_EQ(page->nameField()->text(), "Ann");
  page->nameField()->setText("   ");
  page->codeField()->setText("  abc234 ");
  page->join();
  ASSERT_TRUE(waitFor([&] { return peer.frames().size() == 1; }));
  EXPECT_EQ(peer.frames()[0], R"({"v":2,"type":"joinRoom","code":"ABC234","name":"Player"})");
  EXPECT_EQ(Storage::getString(keys::kMpDisplayName), "Ann");

  // Master is chip 3; it is stored and shown again on the next visit.
  ChoiceChips* chips = page->chips();
  tap(chips, chips->chipRect(3).center());
  EXPECT_EQ(page->aiSkill(), 3);
  EXPECT_EQ(Storage::getString(keys::kMpAiSkill), "3");
  page.reset();
  auto again = open(peer.url());
  EXPECT_EQ(again->chips()->selected(), 3);
  EXPECT_EQ(again->aiSkill(), 3);
}

TEST_F(OnlinePage, BackLeavesTheLobbyThenClosesTheForm) {
  FramePeer peer;
  auto page = open(peer.url());
  page->createRoom();
  ASSERT_TRUE(waitFor([&] { return peer.frames().size() == 1; }));
  EXPECT_TRUE(peer.frames()[0].startsWith(R"({"v":2,"type":"createRoom","name":"Player","aiSkill":)"));
  peer.say(RoomStateMsg{"QWE234", {{0, "Ann", false, true}, {1, "", true, true}, {2, "Player", false, true}}, 0, 2,
                        false});
  ASSERT_TRUE(waitFor([&] { return page->inRoom(); }));
  // The lobby in the server's order, with the computer named by its seat.
  QStringList names;
  ASSERT_TRUE(waitFor([&] {
    names.clear();
    for (auto* row : page->findChildren<SeatRow*>()) names.append(row->data().name);
    return names.size() == 3;
  }));
  EXPECT_EQ(names, (QStringList{"Ann", "Computer 2", QString::fromUtf8("\u2068Player\u2069 (you)")}));
  // The same computer has the same name in the lobby, at the table and in every window.
  EXPECT_EQ(page->localNames(), (QStringList{"Player", "Ann", "Computer 2"}));

  EXPECT_TRUE(page->handleBack());
  ASSERT_TRUE(waitFor([&] { return peer.frames().size() == 2; }));
  EXPECT_EQ(peer.frames()[1], R"({"v":2,"type":"leaveRoom"})");
  EXPECT_FALSE(page->inRoom());
  EXPECT_FALSE(page->handleBack());
}

}  // namespace
}  // namespace tolvan::testing
