// render_online: draws the online screen's faces offscreen, at the sizes and
// in the languages we check by eye, against a real tolvan-server (and a plain
// peer for the states a healthy server does not hold still): the form, the
// form while connecting, the lobby, the game view, the reconnecting banner and
// the notices of the server's refusals; the way back to a kept seat and its
// refusal, the note of what the computer played, the "Fair deal" panel, the
// presence notices and countdown, the silent-server banner, the rematch notices
// and the game menu's terms.
// Usage: render_online <output folder>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>

#include "app.h"
#include "core/qt_executor.h"
#include "core/texts.h"
#include "fairness/fair_deal.h"
#include "kit/buttons.h"
#include "kit/dialogs.h"
#include "kit/navigator.h"
#include "net/network_driver.h"
#include "net/seat_store.h"
#include "screens/fair_deal_panel.h"
#include "screens/main_menu.h"
#include "online_support.h"
#include "screens/multiplayer_page.h"
#include "screens/multiplayer_widgets.h"

using namespace tolvan;
using namespace tolvan::testing;

namespace {

// The wait keeps the event loop running, so layouts, animations and socket messages can finish
// before the grab. Callers below often send a message and save at once, relying on this half
// second for it to arrive and be drawn.
void save(QWidget* w, const QString& path) {
  QTest::qWait(500);
  w->grab().save(path);
}

// The page takes no address, so it has to be in the shared settings before the page is built; the
// next call overwrites it. Callers declare the peer or relay before the page, so the page is
// destroyed first, while its other end still exists.
std::unique_ptr<MultiplayerPage> open(const QString& url, QSize size) {
  GameSettings::instance().serverUrl = url;
  auto page = std::make_unique<MultiplayerPage>();
  page->resize(size);
  page->show();
  return page;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform when QApplication is constructed, so this has to come first.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  QApplication app(argc, argv);
  // Sends user-scope INI settings to the temporary folder. It must precede the GameSettings calls
  // below, or they could work on the user's own file.
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path());
  applyAppTheme(app);
  GameSettings::instance().setTutorialMode(false);
  GameSettings::instance().setSoundOn(false);
  const QDir out(argc > 1 ? argv[1] : "shots");
  QDir().mkpath(out.path());
  ServerProcess server;
  for (const QSize size : {QSize(1280, 720), QSize(800, 500)}) {
    for (AppLanguage language : {AppLanguage::english, AppLanguage::russian}) {
      GameSettings::instance().setLanguage(language);
      // Reloads the texts for the locale the new setting resolves to, so it has to follow
      // setLanguage() and come before any page of this pass is built.
      S::load(GameSettings::instance().effectiveLocale());
      // Gives tags such as 1280x720_en, which keep the four passes from overwriting each other's
      // pictures.
      const QString tag = QString("%1x%2_%3").arg(size.width()).arg(size.height()).arg(
          language == AppLanguage::english ? "en" : "ru");
      {
        auto page = open(server.url(), size);
        page->nameField()->setText(language == AppLanguage::english ? "Ann" : "Анна");
        save(page.get(), out.filePath("online_form_" + tag + ".png"));
        auto guest = open(server.url(), size);
        guest->nameField()->setText("Bo");
        page->createRoom();
        // The guest joins by the host's code, so the host must be seated before code() is read.
        waitFor([&] { return page->inRoom(); });
        guest->codeField()->setText(page->code());
        guest->join();
        // The two pages hear from the server separately. Waiting for the guest's own entry alone
        // could still catch the host's lobby with one seat.
        waitFor([&] { return guest->inRoom() && page->seats().size() == 2; });
        save(page.get(), out.filePath("online_lobby_host_" + tag + ".png"));
        save(guest.get(), out.filePath("online_lobby_guest_" + tag + ".png"));
        page->deal();
        // Other seats may have to act before the host is asked anything, hence the longer limit.
        waitFor([&] { return currentQuestion(*page) != Question::none; }, 20000);
        save(page.get(), out.filePath("online_game_" + tag + ".png"));
      }
      {
        // The person's click crossed the computer's card, and the round ends:
        // the card shown ahead is back in the hand, none is left on the felt.
        FramePeer peer;
        auto page = open(peer.url(), size);
        page->createRoom();
        // The page's first frame shows that it is connected and has made its request; only then
        // does the scripted reply make sense.
        waitFor([&] { return peer.frames().size() == 1; });
        peer.say(RoomStateMsg{"K7PQ2M", {{0, "Player", false, true}}, 0, 0, false});
        peer.say(GameStartedMsg{GameRules{}, "c0ffee"});
        waitFor([&] { return page->game() && page->game()->loaded(); });
        CardList hand;
        for (int n : {24, 19, 15, 8, 4, 11, 2}) hand.push_back(*cardByNumber(n));
        peer.say(GameEventMsg{DealEvent{hand, 0}});
        peer.say(GameEventMsg{TrickStartEvent{0, 0}});
        peer.say(DecisionRequestMsg{playRequest(1, hand)});
        // The question has to reach the table before a card can answer it; say() only sends.
        waitFor([&] { return page->game()->playQuestionPending(); });
        // The click shows hand[0], number 24, ahead of the server's word. The peer then reports
        // hand[3], number 8, as seat 0's card, so the two disagree on purpose. Numbers 9 and 16
        // from the other seats are not in this hand.
        page->game()->tryPlay(hand[0]);
        peer.say(GameEventMsg{CardPlayedEvent{0, hand[3]}});
        peer.say(GameEventMsg{CardPlayedEvent{1, *cardByNumber(9)}});
        peer.say(GameEventMsg{CardPlayedEvent{2, *cardByNumber(16)}});
        peer.say(GameEventMsg{TrickWonEvent{0, 0}});
        peer.say(GameEventMsg{RoundFinishedEvent{0, false, {70, 30, 20}}});
        // The figures agree with the event before: 70 is the first total, and 50 is the other two
        // together, 30 + 20.
        peer.say(GameEventMsg{RoundScoredEvent{RoundRecord{0, false, 70, 50, {0, 0, 0}, {0, 0, 0}}}});
        waitFor([&] { return currentQuestion(*page) == Question::roundResult; });
        save(page.get(), out.filePath("online_round_over_" + tag + ".png"));
      }
      {
        // A name written right to left keeps "(you)" after it.
        auto page = open(server.url(), size);
        page->nameField()->setText(QString::fromUtf8("سارة"));
        page->createRoom();
        waitFor([&] { return page->inRoom(); });
        save(page.get(), out.filePath("online_lobby_rtl_" + tag + ".png"));
      }
      {
        FramePeer silent;
        auto page = open(silent.url(), size);
        page->createRoom();
        waitFor([&] { return silent.frames().size() == 1; });
        // Nothing has been answered yet, so the page is still connecting; this picture must come
        // before the first say().
        save(page.get(), out.filePath("online_connecting_" + tag + ".png"));
        silent.say(RoomStateMsg{"K7PQ2M", {{0, "Player", false, true}, {1, "", true, true}}, 0, 0, false});
        silent.say(GameStartedMsg{GameRules{}, "c0ffee"});
        waitFor([&] { return page->game() && page->game()->loaded(); });
        CardList hand;
        for (int n : {24, 19, 15, 8, 4, 11, 2}) hand.push_back(*cardByNumber(n));
        silent.say(GameEventMsg{DealEvent{hand, 0}});
        // Gives the deal time to appear on the table, so that the banner is later drawn over a
        // game in progress.
        QTest::qWait(1500);
        // Ending the peer drops the connection itself, which moves the client to reconnecting. The
        // frozen relay further down keeps the line open and leads to a different banner.
        silent.stop();
        waitFor([&] { return page->client().status() == ConnStatus::reconnecting; });
        save(page.get(), out.filePath("online_reconnecting_" + tag + ".png"));
      }
      {
        // The root menu after a restart, with a seat kept.
        SeatStore::save({"K7PQ2M", QString(64, 'a')});
        QWidget window;
        window.resize(size);
        auto* navigator = new Navigator(&window);
        // No layout manages the navigator, so it is sized to the window by hand.
        navigator->setGeometry(window.rect());
        navigator->addRoute("/", [](const std::any&) { return new MainMenuPage(RunningGame::none); });
        // Blank widgets fill the menu's other routes, so no real game or online page is built
        // behind it.
        navigator->addRoute("/game", [](const std::any&) { return new QWidget; });
        navigator->addRoute("/multiplayer", [](const std::any&) { return new QWidget; });
        navigator->setRoot("/");
        window.show();
        save(&window, out.filePath("online_return_menu_" + tag + ".png"));
        // The table is gone by now.
        auto page = open(server.url(), size);
        // The dereference relies on the seat saved above still being in the store.
        page->returnToTable(*SeatStore::load());
        waitFor([&] { return !page->connecting(); });
        save(page.get(), out.filePath("online_return_refused_" + tag + ".png"));
      }
      {
        FramePeer peer;
        auto page = open(peer.url(), size);
        page->createRoom();
        waitFor([&] { return peer.frames().size() == 1; });
        peer.say(RoomStateMsg{"K7PQ2M", {{0, "Player", false, true}, {1, "Bo", false, true}}, 0, 0, false});
        peer.say(GameStartedMsg{GameRules{}, "c0ffee"});
        waitFor([&] { return page->game() && page->game()->loaded(); });
        CardList hand;
        for (int n : {24, 19, 15, 8, 4, 11, 2}) hand.push_back(*cardByNumber(n));
        peer.say(GameEventMsg{DealEvent{hand, 0}});
        QTest::qWait(1500);
        // Calls the driver's handlers directly instead of sending messages through the peer. The
        // cards named, 24 and 8, both belong to the hand just dealt.
        page->driver()->onPlayedForYou({*cardByNumber(24), *cardByNumber(8)});
        save(page.get(), out.filePath("online_played_for_you_" + tag + ".png"));
        page->driver()->onAnsweredForYou({NetworkMatchDriver::AnsweredForYou::Kind::play, {*cardByNumber(24)}});
        save(page.get(), out.filePath("online_time_ran_out_" + tag + ".png"));
      }
      // The panel has its own fixed width whatever the page size, so one pass per language is
      // enough.
      if (size.width() == 1280) {
        const std::string salt(64, '7');
        // The seal is truly computed from the salt, but the verdict is handed to the panel rather
        // than worked out, so even the mismatch picture carries a matching seal.
        const std::string seal = seedCommitment(computerSeedOf(salt), salt);
        for (const FairDealVerdict verdict :
             {FairDealVerdict::pending, FairDealVerdict::verified, FairDealVerdict::mismatch}) {
          DialogPanel panel(S::of().mpFairDeal(), new FairDealPanel({seal, verdict}),
                            {new PillButton("OK", [] {})});
          // The panel's height depends on how its text wraps, so it is asked for at the chosen
          // width.
          panel.resize(420, panel.heightForWidth(420));
          panel.show();
          // Indexed by the verdict's number, so the names must keep the enum's order: pending,
          // verified, mismatch. Reordering the enum would mislabel the files.
          const char* name[] = {"pending", "verified", "mismatch"};
          save(&panel, out.filePath(QString("online_fair_deal_%1_%2.png").arg(name[int(verdict)], tag)));
        }
      }
      {
        // Presence and rematch, told by a plain peer so that each holds still.
        const bool en = language == AppLanguage::english;
        const std::string bo = en ? "Bo" : "Борис";
        FramePeer peer;
        auto page = open(peer.url(), size);
        page->createRoom();
        waitFor([&] { return peer.frames().size() == 1; });
        // Builds a whole room state in which only seat 1 varies, so each picture below differs
        // from the last by that seat alone. In a seat, the third field marks a computer and the
        // fourth a live connection.
        auto room = [&](SeatDto other) {
          return RoomStateMsg{"K7PQ2M", {{0, "Player", false, true}, other, {2, "", true, true}}, 0, 0, true, 2,
                              GameRules{}};
        };
        peer.say(SessionTokenMsg{"t", 0});
        peer.say(room({1, bo, false, true}));
        peer.say(GameStartedMsg{GameRules{}, "c0ffee"});
        waitFor([&] { return page->game() && page->game()->loaded(); });
        CardList hand;
        for (int n : {24, 19, 15, 8, 4, 11, 2}) hand.push_back(*cardByNumber(n));
        peer.say(GameEventMsg{DealEvent{hand, 0}});
        // Seat 1 gets the turn with 42'000 on its clock, so the countdown is for the other player
        // and not for seat 0.
        peer.say(GameEventMsg{TurnEvent{1, false, 42'000}});
        QTest::qWait(1500);
        save(page.get(), out.filePath("online_presence_countdown_" + tag + ".png"));
        // Still a person's seat but no longer connected, with 15'000 left before the next state,
        // where the computer holds it.
        peer.say(room({1, bo, false, false, 15'000, std::nullopt}));
        save(page.get(), out.filePath("online_presence_dropped_" + tag + ".png"));
        peer.say(room({1, bo, true, false}));
        save(page.get(), out.filePath("online_presence_computer_" + tag + ".png"));
        peer.say(room({1, bo, false, true}));
        // The turn passes to seat 0 right after seat 1 returns, so one picture shows both the
        // return and the player's own countdown.
        peer.say(GameEventMsg{TurnEvent{0, false, 38'000}});
        save(page.get(), out.filePath("online_presence_back_yourturn_" + tag + ".png"));
        peer.say(GameEventMsg{MatchFinishedEvent{1, {1, 3, 0}}});
        // The rematch offer belongs to a finished match, so the result has to be in before the
        // offer is sent.
        waitFor([&] { return page->game()->result().has_value(); });
        auto offer = room({1, bo, false, true});
        // room() leaves both rematch marks unset; here seat 1 has asked and seat 0 has not yet
        // agreed.
        offer.seats[0].rematch = false;
        offer.seats[1].rematch = true;
        peer.say(offer);
        save(page.get(), out.filePath("online_rematch_offered_" + tag + ".png"));
        // The peer never replies to this, so the waiting notice stays up for the picture.
        page->playAgain();
        save(page.get(), out.filePath("online_rematch_waiting_" + tag + ".png"));
        auto menu = std::make_unique<MainMenuPage>(RunningGame::online);
        // The menu is a separate widget and knows nothing of the table, so the page's terms are
        // handed over while the page is still alive.
        menu->setNote(page->terms());
        menu->resize(size);
        menu->show();
        save(menu.get(), out.filePath("online_menu_terms_" + tag + ".png"));
      }
      {
        // The relay stands between page and server so that traffic can be stopped without closing
        // the connection.
        TcpRelay line(server.port());
        auto page = open(line.url(), size);
        page->createRoom();
        waitFor([&] { return page->inRoom(); });
        page->deal();
        waitFor([&] { return currentQuestion(*page) != Question::none; }, 20000);
        line.freeze(true);
        // Moves the executor's clock on by six seconds instead of waiting them out. The line is
        // frozen first, so nothing from the server can break the silence.
        uiExecutor().advanceClock(6'000);
        waitFor([&] { return page->silenceBanner()->isVisible(); });
        save(page.get(), out.filePath("online_server_silent_" + tag + ".png"));
        line.freeze(false);
      }
      // A plain peer sends each refusal on demand, with no need to fill a real server or flood it
      // with requests.
      for (ErrorCode code :
           {ErrorCode::serverFull, ErrorCode::rateLimited, ErrorCode::badName, ErrorCode::alreadyStarted}) {
        FramePeer refusing;
        auto page = open(refusing.url(), size);
        page->quickMatch();
        waitFor([&] { return refusing.frames().size() == 1; });
        refusing.say(ErrorMsg{code, ""});
        // The end of connecting is the sign that the refusal has been handled and the form is
        // back.
        waitFor([&] { return !page->connecting(); });
        // The code's wire text goes into the file name, so the four refusals of a pass get
        // separate pictures.
        save(page.get(), out.filePath(QString("online_refused_%1_%2.png").arg(QString::fromUtf8(wireText(code)), tag)));
      }
    }
  }
  return 0;
}
