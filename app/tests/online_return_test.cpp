// Coming back to an online seat after the app was killed: a real
// tolvan-server, the player as a child process killed with SIGKILL mid-match,
// and this process as the restarted app on the child's settings folder.
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QWebSocket>

#include "app.h"
#include "game/tolvan.h"
#include "app_test_support.h"
#include "screen_teardown.h"
#include "core/multiplayer_session.h"
#include "core/storage.h"
#include "core/texts.h"
#include "kit/buttons.h"
#include "kit/navigator.h"
#include "net/network_driver.h"
#include "net/seat_store.h"
#include "online_support.h"
#include "screens/main_menu.h"
#include "screens/multiplayer_page.h"

namespace tolvan::testing {
namespace {

QString newestNotice(QWidget& root) {
  const auto notices = root.window()->findChildren<QLabel*>("Notice", Qt::FindDirectChildrenOnly);
  return notices.isEmpty() ? QString() : notices.last()->text();
}

AccentButton* accentLabelled(QWidget* root, const QString& label) {
  for (AccentButton* b : root->findChildren<AccentButton*>()) {
    if (b->label() == label && b->isVisible()) return b;
  }
  return nullptr;
}

CardList cardsAtSeat(const Tolvan& game, int place) {
  CardList out;
  for (const CardComponent* c : game.table()->cards()) {
    if (c->seat == place) out.push_back(c->card);
  }
  return out;
}

QStringList accentLabels(QWidget* root) {
  QStringList labels;
  for (AccentButton* b : root->findChildren<AccentButton*>()) {
    if (b->isVisible()) labels.append(b->label());
  }
  return labels;
}

// The preferences store of this test process, put back when the test ends.
class StoreFolder {
 public:
  StoreFolder() : _home(QFileInfo(Storage::fileName()).dir().absolutePath()) { _home.cdUp(); }
  ~StoreFolder() { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, _home.absolutePath()); }
  void use(const QString& folder) { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder); }

 private:
  QDir _home;
};

// The player's app, started on a settings folder and killed with SIGKILL
// once it sits in a match; the code of its table.
QString killedMidMatch(const QString& folder, const QString& url) {
  QProcess child;
  child.start(TOLVAN_SEAT_CHILD, {folder, url});
  QString line;
  while (!line.startsWith("SEATED ")) {
    if (!child.canReadLine() && !child.waitForReadyRead(60'000)) break;
    line = QString::fromUtf8(child.readLine()).trimmed();
  }
  child.kill();
  child.waitForFinished();
  return line.section(' ', 1);
}

class OnlineReturn : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    playAtFullSpeed();
    GameSettings::instance().setLanguage(AppLanguage::english);
    window.resize(1280, 720);
    navigator = new Navigator(&window);
    navigator->setGeometry(window.rect());
    navigator->addRoute("/", [](const std::any&) { return new MainMenuPage(RunningGame::none); });
    navigator->addRoute("/game", [](const std::any&) { return new QWidget; });
    navigator->addRoute("/multiplayer", [](const std::any& argument) {
      auto* page = new MultiplayerPage;
      if (const auto* seat = std::any_cast<StoredSeat>(&argument)) page->returnToTable(*seat);
      return page;
    });
    window.show();
  }
  void TearDown() override {
    closeOpenScreens(window, *navigator);
    StoreTest::TearDown();
  }
  MainMenuPage* rootMenu() {
    navigator->setRoot("/");
    return static_cast<MainMenuPage*>(navigator->root());
  }
  MultiplayerPage* onlinePage() const { return dynamic_cast<MultiplayerPage*>(navigator->top()); }

  QWidget window;
  Navigator* navigator = nullptr;
};

TEST_F(OnlineReturn, AKilledAppReturnsToItsSeatAndPlaysTheMatchToTheEnd) {
  ServerProcess server;
  StoreFolder store;
  QTemporaryDir folder;
  const QString code = killedMidMatch(folder.path(), server.url());
  ASSERT_FALSE(code.isEmpty()) << "the player never sat at a match";
  // After the restart the app is told to use another address (in front of
  // the same server): the return goes there, not where the seat was taken.
  TcpRelay now(server.port());
  GameSettings::instance().serverUrl = now.url();

  // The restarted app: the seat is in its store, readable by its owner alone.
  store.use(folder.path());
  const auto seat = SeatStore::load();
  ASSERT_TRUE(seat);
  EXPECT_EQ(seat->code, code);
  const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther;
  EXPECT_EQ(QFile::permissions(Storage::fileName()) & others, 0);

  MainMenuPage* menu = rootMenu();
  ASSERT_EQ(accentLabels(menu).value(0), "Return to your table");
  uiExecutor().advanceClock(600);
  QTest::mouseClick(accentLabelled(menu, "Return to your table"), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return onlinePage() && onlinePage()->game() && onlinePage()->driver()->catchUps() == 1; },
                      20000));
  MultiplayerPage& page = *onlinePage();
  EXPECT_EQ(page.code(), code);
  EXPECT_EQ(now.accepted(), 1);
  EXPECT_EQ(page.seats().size(), 3u);

  for (int steps = 0; !page.game()->result(); ++steps) {
    ASSERT_LT(steps, 5000);
    const Question q = nextQuestion(page);
    ASSERT_NE(q, Question::none) << "the match stalled after the return";
    if (q == Question::gameOver) break;
    answer(page, q);
  }
  ASSERT_TRUE(waitFor([&] { return !SeatStore::present(); }));  // a finished match leaves no seat to return to
}

TEST_F(OnlineReturn, ARefusedReturnEndsWithANoticeAndForgetsTheSeat) {
  ServerProcess server;
  struct Case {
    const char* what;
    QString code;
  };
  // A table that is gone, and a table that is there but does not know the token.
  GameSettings::instance().serverUrl = server.url();
  auto page = std::make_unique<MultiplayerPage>();
  page->resize(1280, 720);
  page->show();
  page->createRoom();
  ASSERT_TRUE(waitFor([&] { return page->inRoom(); }));
  const Case cases[] = {{"gone", "ZZZZZZ"}, {"unknown token", page->code()}};
  for (const Case& c : cases) {
    SeatStore::save({c.code, QString(64, 'a')});
    MultiplayerPage returning;
    returning.resize(1280, 720);
    returning.show();
    returning.returnToTable(*SeatStore::load());
    ASSERT_TRUE(waitFor([&] { return !returning.connecting(); })) << c.what;
    EXPECT_EQ(newestNotice(returning), "Your table is gone — that match has ended") << c.what;
    EXPECT_FALSE(SeatStore::present()) << c.what;
    EXPECT_FALSE(returning.inRoom()) << c.what;
  }
  // An unreachable server keeps the seat for another try.
  GameSettings::instance().serverUrl = "ws://127.0.0.1:1/";
  SeatStore::save({"QWE234", QString(64, 'b')});
  MultiplayerPage unreachable;
  unreachable.show();
  unreachable.returnToTable(*SeatStore::load());
  ASSERT_TRUE(waitFor([&] { return !unreachable.connecting(); }));
  EXPECT_EQ(newestNotice(unreachable), S::of().mpErrUnreachable());
  EXPECT_TRUE(SeatStore::present());
}

// A bot that plays one seat against two computers, answering at once, until
// the deal of a given round; then it goes, leaving its code and token.
class RoundBot : public QObject {
 public:
  RoundBot(const QString& url, int untilRound) : _until(untilRound) {
    QObject::connect(&_socket, &QWebSocket::textMessageReceived, this, [this](const QString& frame) { _on(frame); });
    QObject::connect(&_socket, &QWebSocket::connected, this, [this] {
      GameRules endless;
      endless.tolvanMarks = 1'000'000;  // nobody loses: the match runs as long as the bot wants
      _say(CreateRoom{"Bot", 0, endless});
    });
    _socket.open(QUrl(url));
  }
  bool gone() const { return _gone; }
  StoredSeat seat() const { return {QString::fromStdString(_code), QString::fromStdString(_token)}; }

 private:
  void _say(const ClientMessage& message) { _socket.sendTextMessage(QString::fromStdString(encode(message))); }
  void _on(const QString& frame) {
    if (_gone) return;
    const ServerMessage m = decodeServerMessage(frame.toStdString());
    if (const auto* room = std::get_if<RoomStateMsg>(&m); room && !room->started && _code.empty()) {
      _code = room->code;
      _say(StartGame{});
    } else if (const auto* token = std::get_if<SessionTokenMsg>(&m)) {
      _token = token->token;
    } else if (const auto* request = std::get_if<DecisionRequestMsg>(&m)) {
      if (const auto* w = std::get_if<TakeWidowRequest>(&request->request)) _say(TakeWidowAnswer{w->id, true});
      if (const auto* d = std::get_if<DiscardRequest>(&request->request)) {
        _say(DiscardAnswer{d->id, CardList(d->hand.begin(), d->hand.begin() + 3)});
      }
      if (const auto* p = std::get_if<PlayRequest>(&request->request)) _say(PlayAnswer{p->id, p->legalCards[0]});
    } else if (const auto* event = std::get_if<GameEventMsg>(&m)) {
      const auto* deal = std::get_if<DealEvent>(&event->event);
      if (deal && deal->round == _until) {
        _gone = true;
        _socket.abort();
      }
    }
  }

  QWebSocket _socket;
  int _until;
  std::string _code;
  std::string _token;
  bool _gone = false;
};

TEST_F(OnlineReturn, ALongMatchCatchesUpInPiecesAndTheSeatKeepsItsFreshToken) {
  ServerProcess server({"--grace-ms", "600000"});
  constexpr int kRounds = 120;
  RoundBot bot(server.url(), kRounds);
  ASSERT_TRUE(waitFor([&] { return bot.gone(); }, 120'000));
  const StoredSeat away = bot.seat();

  GameSettings::instance().serverUrl = server.url();
  MultiplayerPage page;
  page.resize(1280, 720);
  page.show();
  page.returnToTable(away);
  ASSERT_TRUE(waitFor([&] { return page.driver() && page.driver()->catchUps() == 1; }, 30'000));
  // Every round record arrived, though no single frame could hold them.
  ASSERT_EQ(page.driver()->history().size(), static_cast<std::size_t>(kRounds));
  const Marks last = page.driver()->history().back().marksAfter;
  EXPECT_GT(last[0] + last[1] + last[2], 0);
  // The seat is kept under the token the server handed this connection; the
  // one the bot left with no longer works.
  const auto kept = SeatStore::load();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->code, away.code);
  EXPECT_NE(kept->token, away.token);
  EXPECT_EQ(kept->token.toStdString(), *page.client().sessionToken());
  QWebSocket stale;
  QStringList answers;
  QObject::connect(&stale, &QWebSocket::textMessageReceived, [&](const QString& frame) { answers.append(frame); });
  QObject::connect(&stale, &QWebSocket::connected,
                   [&] { stale.sendTextMessage(QString::fromStdString(encode(Rejoin{away.code.toStdString(),
                                                                                    away.token.toStdString()}))); });
  stale.open(QUrl(server.url()));
  ASSERT_TRUE(waitFor([&] { return !answers.isEmpty(); }));
  EXPECT_TRUE(answers.first().contains("invalid_token")) << answers.first().toStdString();
}

TEST_F(OnlineReturn, TheStoreReadsOnlyAWholeWellFormedSeat) {
  const StoredSeat good{"QWE234", QString(64, 'c')};
  SeatStore::save(good);
  EXPECT_EQ(SeatStore::load(), good);
  struct Case {
    const char* key;
    QString value;
  };
  const Case cases[] = {{"mp_seat_code", "qwe 234"}, {"mp_seat_code", ""},
                        {"mp_seat_token", "not hex"}, {"mp_seat_token", QString(400, 'd')}};
  for (const Case& c : cases) {
    SeatStore::save(good);
    Storage::putString(c.key, c.value);
    EXPECT_FALSE(SeatStore::load()) << c.key << " " << c.value.toStdString();
    EXPECT_TRUE(storedKeys().filter("mp_seat").isEmpty()) << "a bad entry is removed whole";
  }
  SeatStore::save(good);
  Storage::remove("mp_seat_token");
  EXPECT_FALSE(SeatStore::load());
  // A seat stored with the address of the node it was taken through keeps
  // its code and token; the address goes, whatever it was.
  for (const QString& old : {QString("ws://127.0.0.1:1/"), QString("file:///etc/passwd")}) {
    SeatStore::save(good);
    Storage::putString("mp_seat_url", old);
    EXPECT_EQ(SeatStore::load(), good);
    EXPECT_FALSE(Storage::getString("mp_seat_url").has_value());
  }
}

}  // namespace
}  // namespace tolvan::testing

namespace tolvan::testing {
namespace {

// Answers whatever the given pages are asked until stop() holds.
void driveUntil(std::vector<MultiplayerPage*> pages, const std::function<bool()>& stop) {
  for (int steps = 0; !stop(); ++steps) {
    ASSERT_LT(steps, 20000);
    QCoreApplication::processEvents();
    bool answered = false;
    for (MultiplayerPage* page : pages) {
      const Question q = currentQuestion(*page);
      if (q == Question::none || q == Question::gameOver || stop()) continue;
      answer(*page, q);
      answered = true;
    }
    if (!answered) QTest::qWait(2);
  }
}

TEST_F(OnlineReturn, AfterATakeoverTheStalePromptIsGoneAndANoticeSaysWhatTheComputerPlayed) {
  playShortOnlineMatches();
  GameSettings& settings = GameSettings::instance();
  ServerProcess server({"--grace-ms", "100"});
  TcpRelay relay(server.port());

  settings.serverUrl = relay.url();
  MultiplayerPage anna;
  anna.resize(1280, 720);
  anna.show();
  anna.createRoom();
  ASSERT_TRUE(waitFor([&] { return anna.inRoom(); }));
  settings.serverUrl = server.url();
  MultiplayerPage bea;
  bea.resize(1280, 720);
  bea.show();
  bea.codeField()->setText(anna.code());
  bea.join();
  ASSERT_TRUE(waitFor([&] { return bea.inRoom() && anna.seats().size() == 3 && !anna.seats()[1].isAi; }));
  anna.deal();
  ASSERT_TRUE(waitFor([&] { return anna.game() && bea.game(); }));

  // Anna is asked to play; her line goes down and stays down.
  driveUntil({&anna, &bea}, [&] {
    return currentQuestion(anna) == Question::play && anna.driver()->asking() &&
           std::holds_alternative<PlayRequest>(*anna.driver()->asking());
  });
  if (HasFatalFailure()) return;
  const std::int64_t staleId = requestBase(*anna.driver()->asking()).id;
  const std::size_t playedBefore = bea.driver()->played().size();
  const int annaAtBea = rotateSeat(anna.mySeat(), bea.mySeat());
  relay.refuse(true);
  relay.cut();

  // The computer plays Anna's card; Bea's table shows it.
  std::optional<Card> playedForAnna;
  driveUntil({&bea}, [&] {
    const auto& played = bea.driver()->played();
    for (std::size_t i = playedBefore; i < played.size(); ++i) {
      if (played[i].seat == annaAtBea) playedForAnna = played[i].card;
    }
    return playedForAnna.has_value();
  });
  if (HasFatalFailure()) return;
  EXPECT_EQ(currentQuestion(anna), Question::play) << "the question stays open while the line is down";

  relay.refuse(false);
  ASSERT_TRUE(waitFor([&] { return anna.driver()->catchUps() == 1 && !anna.driver()->catchingUp(); }, 30000));
  QCoreApplication::processEvents();
  EXPECT_TRUE(newestNotice(anna).startsWith("While you were away, the computer played for you: "))
      << newestNotice(anna).toStdString();
  const CardList hand = cardsAtSeat(*anna.game(), 0);
  EXPECT_EQ(std::find(hand.begin(), hand.end(), *playedForAnna), hand.end()) << "the card the computer played is gone";
  // Only a question the server repeats is open, never the old one.
  if (const auto& asking = anna.driver()->asking()) {
    EXPECT_NE(requestBase(*asking).id, staleId);
  }

  // Both play on to the end of the match.
  driveUntil({&anna, &bea}, [&] { return anna.game()->result() && bea.game()->result(); });
}

}  // namespace
}  // namespace tolvan::testing
