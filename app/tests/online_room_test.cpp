// The online table as a card room, against a real tolvan-server on 127.0.0.1:
// who drops, who the computer stands in for, who comes back and whose clock
// runs; a server that stops answering; another match at the same table; and
// the terms a table and a quick match are played on.
#include <algorithm>

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QWebSocket>

#include "app_test_support.h"
#include "screen_teardown.h"
#include "core/texts.h"
#include "game/tolvan.h"
#include "async/launch.h"
#include "core/qt_executor.h"
#include "kit/choice_chips.h"
#include "kit/navigator.h"
#include "net/network_driver.h"
#include "online_support.h"
#include "screens/main_menu.h"
#include "screens/multiplayer_page.h"
#include "screens/multiplayer_widgets.h"

namespace tolvan::testing {
namespace {

QString noticeText(QWidget& page) {
  const auto notices = page.window()->findChildren<QLabel*>("Notice", Qt::FindDirectChildrenOnly);
  return notices.isEmpty() ? QString() : notices.last()->text();
}

QString labelText(QWidget& root, const QString& name) {
  auto* label = root.findChild<QLabel*>(name);
  return label && label->isVisible() ? label->text() : QString();
}

bool shows(const ReconnectingBanner* pill) { return pill && pill->isVisible(); }

void chooseStrength(MultiplayerPage& page, int skill) {
  QTest::mouseClick(page.chips(), Qt::LeftButton, {}, page.chips()->chipRect(skill).center());
}

class OnlineRoom : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    playAtFullSpeed();
    GameSettings::instance().setLanguage(AppLanguage::english);
    GameRules rules;
    rules.tolvanMarks = 3;  // a short match
    GameSettings::instance().setRules(rules);
  }

  std::unique_ptr<MultiplayerPage> open(const QString& url, const QString& name) { return openOnlinePageAs(url, name); }

  // Ann opens a table, Bo joins it through url; the third seat is the computer's.
  void seatAnnAndBo(const QString& annUrl, const QString& boUrl) {
    ASSERT_TRUE(testing::seatAnnAndBo(ann, bo, annUrl, boUrl));
  }

  // Answers every question of pages until each shows the game-over panel.
  static void playToTheEnd(std::vector<MultiplayerPage*> pages) {
    auto over = [&] {
      return std::all_of(pages.begin(), pages.end(),
                         [](MultiplayerPage* p) { return currentQuestion(*p) == Question::gameOver; });
    };
    for (int steps = 0; !over(); ++steps) {
      ASSERT_LT(steps, 20000);
      bool answered = false;
      for (MultiplayerPage* page : pages) {
        QCoreApplication::processEvents();
        const Question q = currentQuestion(*page);
        if (q == Question::none || q == Question::gameOver) continue;
        answer(*page, q);
        answered = true;
      }
      if (!answered) {
        ASSERT_TRUE(waitFor([&] {
          return std::any_of(pages.begin(), pages.end(),
                             [](MultiplayerPage* p) { return currentQuestion(*p) != Question::none; });
        }, 20000));
      }
    }
  }

  std::unique_ptr<MultiplayerPage> ann, bo;
};

TEST_F(OnlineRoom, OthersSeeADropTheComputerStandingInTheComebackAndWhoseClockRuns) {
  ServerProcess server({"--grace-ms", "1500"});
  TcpRelay line(server.port());
  seatAnnAndBo(server.url(), line.url());
  ann->deal();
  ASSERT_TRUE(waitFor([&] { return currentQuestion(*ann) != Question::none || currentQuestion(*bo) != Question::none; }, 20000));
  // The person asked sees their own countdown, the other one whose clock runs.
  MultiplayerPage& asked = currentQuestion(*ann) != Question::none ? *ann : *bo;
  MultiplayerPage& other = &asked == ann.get() ? *bo : *ann;
  const QString askedName = &asked == ann.get() ? "Ann" : "Bo";
  ASSERT_TRUE(waitFor([&] { return shows(asked.presenceLine()) && shows(other.presenceLine()); }));
  EXPECT_TRUE(QRegularExpression("^Your turn — [1-6]?[0-9] s left$").match(asked.presenceLine()->text()).hasMatch())
      << asked.presenceLine()->text().toStdString();
  EXPECT_TRUE(QRegularExpression("^" + askedName + " is thinking — [1-6]?[0-9] s$")
                  .match(other.presenceLine()->text())
                  .hasMatch())
      << other.presenceLine()->text().toStdString();

  // Bo's line goes and stays down: Ann hears of it, then of the computer.
  line.refuse(true);
  line.cut();
  ASSERT_TRUE(waitFor([&] { return noticeText(*ann) == "Bo lost the connection — the computer takes over in 2 s"; }));
  ASSERT_TRUE(waitFor([&] { return noticeText(*ann) == "The computer plays for Bo"; }));
  line.refuse(false);
  ASSERT_TRUE(waitFor([&] { return noticeText(*ann) == "Bo is back"; }, 20000));
  EXPECT_EQ(bo->client().status(), ConnStatus::connected);
}

TEST_F(OnlineRoom, AServerThatStopsAnsweringIsSaidToAndTheNoticeGoesWhenItAnswers) {
  ServerProcess server;
  TcpRelay line(server.port());
  ann = open(line.url(), "Ann");
  ann->createRoom();
  ASSERT_TRUE(waitFor([&] { return ann->inRoom(); }));
  ann->deal();
  ASSERT_TRUE(waitFor([&] { return ann->game() && ann->game()->loaded(); }));
  EXPECT_FALSE(shows(ann->silenceBanner()));
  line.freeze(true);
  // The clock the client measures silence by jumps past its limit; the next ping finds it.
  uiExecutor().advanceClock(6'000);
  ASSERT_TRUE(waitFor([&] { return shows(ann->silenceBanner()); }));
  EXPECT_EQ(ann->silenceBanner()->text(), "The server is not answering…");
  EXPECT_FALSE(shows(ann->banner()));  // the connection itself is up
  line.freeze(false);
  ASSERT_TRUE(waitFor([&] { return !shows(ann->silenceBanner()); }));
  EXPECT_EQ(ann->client().status(), ConnStatus::connected);
}

TEST_F(OnlineRoom, PlayAgainDealsTheSamePeopleANewMatchAtTheSameTable) {
  ServerProcess server;
  seatAnnAndBo(server.url(), server.url());
  const QString code = ann->code();
  ann->deal();
  ASSERT_TRUE(waitFor([&] { return ann->game() && bo->game(); }));
  playToTheEnd({ann.get(), bo.get()});
  ASSERT_FALSE(ann->driver()->history().empty());
  EXPECT_FALSE(ann->client().seatHeld());

  ASSERT_TRUE(press(*bo, "rematch"));
  EXPECT_TRUE(bo->rematchAsked());
  EXPECT_EQ(noticeText(*bo), "Waiting for the others to play again…");
  ASSERT_TRUE(waitFor([&] { return noticeText(*ann) == "Bo wants a rematch — press Play Again to join"; }));
  EXPECT_EQ(bo->game()->result().has_value(), true);  // nothing dealt before Ann agrees

  ASSERT_TRUE(press(*ann, "rematch"));
  for (MultiplayerPage* page : {ann.get(), bo.get()}) {
    ASSERT_TRUE(waitFor([&] { return page->game() && !page->matchOver() && !page->game()->result(); }));
    EXPECT_EQ(page->code(), code);
    EXPECT_TRUE(page->client().seatHeld());  // a drop in the new match rejoins again
  }
  EXPECT_TRUE(ann->driver()->history().empty());  // a new match, not the old one's rounds
  EXPECT_EQ(ann->game()->names(), (QStringList{"Ann", "Bo", "Computer 3"}));
  playToTheEnd({ann.get(), bo.get()});
  EXPECT_EQ(ann->driver()->history().size(), bo->driver()->history().size());
}

// A client that knows nothing of rematches plays, and at the end leaves as its
// "Play Again" always did; it hears nothing new, and its seat goes to the computer.
TEST_F(OnlineRoom, AnOlderClientAtTheTableIsNotDisturbedByARematch) {
  ServerProcess server;
  ann = open(server.url(), "Ann");
  ann->createRoom();
  ASSERT_TRUE(waitFor([&] { return ann->inRoom(); }));
  QWebSocket old;
  QStringList heard;
  bool finished = false;
  QObject::connect(&old, &QWebSocket::textMessageReceived, [&](const QString& text) {
    heard << text;
    ServerMessage m;
    try {
      m = decodeServerMessage(text.toStdString());
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the older client could not read " << text.toStdString() << ": " << e.what();
      return;
    }
    if (const auto* e = std::get_if<GameEventMsg>(&m)) finished |= std::holds_alternative<MatchFinishedEvent>(e->event);
    const auto* r = std::get_if<DecisionRequestMsg>(&m);
    if (!r) return;
    ClientMessage reply = TakeWidowAnswer{requestBase(r->request).id, false};
    if (const auto* d = std::get_if<DiscardRequest>(&r->request)) {
      reply = DiscardAnswer{d->id, CardList(d->hand.begin(), d->hand.begin() + 3)};
    } else if (const auto* p = std::get_if<PlayRequest>(&r->request)) {
      reply = PlayAnswer{p->id, p->legalCards.front()};
    }
    old.sendTextMessage(QString::fromStdString(encode(reply)));
  });
  old.open(QUrl(server.url()));
  ASSERT_TRUE(waitFor([&] { return old.state() == QAbstractSocket::ConnectedState; }));
  old.sendTextMessage(QString::fromStdString(encode(JoinRoom{ann->code().toStdString(), "Old"})));
  ASSERT_TRUE(waitFor([&] { return ann->seats().size() >= 2 && ann->seats()[1].name == "Old"; }));
  ann->deal();
  playToTheEnd({ann.get()});
  ASSERT_TRUE(waitFor([&] { return finished; }));

  // The table has taken Ann's vote once the older client hears of it. A frame the
  // older client sends after that is answered after all the vote set off on the
  // server, so its answer shows that no new match began.
  const qsizetype beforeVote = heard.size();
  ASSERT_TRUE(press(*ann, "rematch"));
  const auto heardSinceVote = [&](auto&& match) {
    for (qsizetype i = beforeVote; i < heard.size(); ++i) {
      if (match(decodeServerMessage(heard[i].toStdString()))) return i;
    }
    return qsizetype{-1};
  };
  ASSERT_TRUE(waitFor([&] {
    return heardSinceVote([](const ServerMessage& m) {
             const auto* r = std::get_if<RoomStateMsg>(&m);
             return r && std::any_of(r->seats.begin(), r->seats.end(),
                                     [](const SeatDto& s) { return s.seat == 0 && s.rematch.value_or(false); });
           }) >= 0;
  }));
  old.sendTextMessage(QString::fromStdString(encode(StartGame{})));  // not the host: refused
  qsizetype refusal = -1;
  ASSERT_TRUE(waitFor([&] {
    refusal = heardSinceVote([](const ServerMessage& m) {
      const auto* e = std::get_if<ErrorMsg>(&m);
      return e && e->code == ErrorCode::notHost;
    });
    return refusal >= 0;
  }));
  EXPECT_LT(heardSinceVote([](const ServerMessage& m) { return std::holds_alternative<GameStartedMsg>(m); }), 0)
      << "the table waits for the older client";
  EXPECT_TRUE(ann->game()->result().has_value());
  old.sendTextMessage(QString::fromStdString(encode(LeaveRoom{})));
  old.close();
  ASSERT_TRUE(waitFor([&] { return ann->game() && !ann->matchOver() && !ann->game()->result(); }));
  EXPECT_EQ(ann->game()->names()[1], "Computer 2");

  // Every frame the older client heard is one of the ten types it knows; no error
  // but the refusal it asked for.
  const QStringList known{"roomState", "sessionToken", "gameStarted", "event", "request", "resyncStart",
                          "resyncEnd", "seedReveal", "error", "pong"};
  for (qsizetype i = 0; i < heard.size(); ++i) {
    const QString& text = heard[i];
    const ServerMessage m = decodeServerMessage(text.toStdString());
    EXPECT_TRUE(known.contains(QString::fromStdString(wireType(m)))) << text.toStdString();
    if (i != refusal) {
      EXPECT_FALSE(std::holds_alternative<ErrorMsg>(m)) << text.toStdString();
    }
  }
}

TEST_F(OnlineRoom, TheLobbyTheGameMenuAndQuickMatchSayWhichTermsTheyPlayOn) {
  ServerProcess server;
  GameSettings::instance().setAiDifficulty(AiDifficulty::hard);
  auto hard = open(server.url(), "Ann");
  EXPECT_EQ(labelText(*hard, "quickTerms"),
            "Quick match seats you with players who chose Hard and the same rules: game to 3 marks");
  chooseStrength(*hard, 0);
  EXPECT_EQ(labelText(*hard, "quickTerms"),
            "Quick match seats you with players who chose Easy and the same rules: game to 3 marks");
  chooseStrength(*hard, 2);
  hard->quickMatch();
  ASSERT_TRUE(waitFor([&] { return hard->inRoom(); }));
  ASSERT_TRUE(waitFor([&] { return labelText(*hard, "tableTerms") == "Computer: Hard · Rules: game to 3 marks"; }));

  // Another strength is another table; the same strength and rules, the same one.
  auto easy = open(server.url(), "Bo");
  chooseStrength(*easy, 0);
  easy->quickMatch();
  ASSERT_TRUE(waitFor([&] { return easy->inRoom(); }));
  EXPECT_NE(easy->code(), hard->code());
  EXPECT_EQ(easy->terms(), "Computer: Easy · Rules: game to 3 marks");
  auto alsoHard = open(server.url(), "Cy");
  chooseStrength(*alsoHard, 2);
  alsoHard->quickMatch();
  ASSERT_TRUE(waitFor([&] { return alsoHard->inRoom(); }));
  EXPECT_EQ(alsoHard->code(), hard->code());

  // The game menu of a running online game names the terms too.
  QWidget window;
  window.resize(1280, 720);
  auto* nav = new Navigator(&window);
  nav->setGeometry(window.rect());
  nav->addRoute("/", [](const std::any&) { return new QWidget; });
  nav->setRoot("/");
  window.show();
  MultiplayerPage* page = hard.release();
  launch(uiExecutor(), nav->push(page));
  page->deal();
  ASSERT_TRUE(waitFor([&] { return page->game() != nullptr; }));
  page->openGameMenu();
  ASSERT_TRUE(waitFor([&] {
    auto* menu = window.findChild<MainMenuPage*>();
    return menu && labelText(*menu, "MenuNote") == "Computer: Hard · Rules: game to 3 marks";
  }));
  closeOpenScreens(window, *nav);
}

}  // namespace
}  // namespace tolvan::testing
