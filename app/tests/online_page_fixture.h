// The online screen's test fixture: a page opened at a server's address,
// a page seated alone at a plain peer's game, and the loop that answers the
// person's questions on several pages at once until each match is over,
// checking the table against every play request on the way.
#pragma once

#include <QLabel>
#include <set>
#include <sstream>

#include "app_test_support.h"
#include "core/texts.h"
#include "net/network_driver.h"
#include "online_support.h"
#include "screens/multiplayer_page.h"
#include "kit/buttons.h"
#include "widget_test_support.h"

namespace tolvan::testing {

inline QString noticeText(QWidget& page) {
  // The newest notice; an older one may still wait for its deletion.
  const auto notices = page.window()->findChildren<QLabel*>("Notice", Qt::FindDirectChildrenOnly);
  return notices.isEmpty() ? QString() : notices.last()->text();
}

// The cards at a place of the table, in table order.
inline CardList cardsAt(const Tolvan& game, int place) {
  CardList out;
  for (const CardComponent* c : game.table()->cards()) {
    if (c->seat == place) out.push_back(c->card);
  }
  return out;
}

inline bool sameCards(CardList a, CardList b) {
  auto byNumber = [](Card x, Card y) { return x.number() < y.number(); };
  std::sort(a.begin(), a.end(), byNumber);
  std::sort(b.begin(), b.end(), byNumber);
  return a == b;
}

class OnlinePage : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    playAtFullSpeed();
    GameSettings& s = GameSettings::instance();
    s.setLanguage(AppLanguage::english);
    GameRules rules;
    rules.tolvanMarks = 3;  // a short match
    s.setRules(rules);
  }

  std::unique_ptr<MultiplayerPage> open(const QString& url) {
    GameSettings::instance().serverUrl = url;
    auto page = std::make_unique<MultiplayerPage>();
    page->onClose = [this] { ++closed; };
    page->resize(1280, 720);
    page->show();
    return page;
  }

  // A page seated alone at a plain peer's table whose game has begun, with
  // its table built.
  std::unique_ptr<MultiplayerPage> inGameAt(FramePeer& peer) {
    auto page = open(peer.url());
    page->createRoom();
    EXPECT_TRUE(waitFor([&] { return peer.frames().size() == 1; }));
    peer.say(RoomStateMsg{"QWE234", {{0, "Player", false, true}}, 0, 0, false});
    peer.say(GameStartedMsg{GameRules{}, "c0ffee"});
    EXPECT_TRUE(waitFor([&] { return page->game() && page->game()->loaded(); }));
    return page;
  }

  // Answers the person's questions until the game-over panel shows; at every
  // play the table must show exactly the hand and trick the server sent.
  void playToTheEnd(std::vector<MultiplayerPage*> pages, std::function<void(MultiplayerPage&)> afterPlay = {}) {
    std::vector<bool> over(pages.size(), false);
    for (int steps = 0; std::count(over.begin(), over.end(), true) < int(pages.size()); ++steps) {
      ASSERT_LT(steps, 20000);
      bool answered = false;
      for (std::size_t i = 0; i < pages.size(); ++i) {
        MultiplayerPage& page = *pages[i];
        if (over[i]) continue;
        QCoreApplication::processEvents();
        const Question q = currentQuestion(page);
        if (q == Question::none) continue;
        if (q == Question::gameOver) {
          over[i] = true;
          continue;
        }
        if (q == Question::play) checkTableAgainstRequest(page);
        answer(page, q);
        if (q == Question::play) {
          ++plays[&page];
          if (afterPlay) afterPlay(page);
        }
        answered = true;
      }
      if (std::count(over.begin(), over.end(), true) == int(pages.size())) break;
      if (answered) continue;
      const bool asked = waitFor([&] {
        for (std::size_t i = 0; i < pages.size(); ++i) {
          if (!over[i] && currentQuestion(*pages[i]) != Question::none) return true;
        }
        return false;
      }, 20000);
      ASSERT_TRUE(asked) << "the match stalled: " << describe(*pages[0]);
    }
  }

  static std::string describe(MultiplayerPage& page) {
    std::ostringstream out;
    Tolvan* g = page.game();
    out << "game=" << (g != nullptr) << " loaded=" << (g && g->loaded()) << " idle=" << page.driver()->idle()
        << " asking=" << page.driver()->asking().has_value() << " played=" << page.driver()->played().size()
        << " rounds=" << page.driver()->history().size() << " status=" << int(page.client().status());
    if (g) {
      out << " prompt=" << (g->prompt() ? int(g->prompt()->kind()) : -1)
          << " answered=" << (g->prompt() ? int(g->prompt()->answered()) : -1) << " playPending=" << g->playQuestionPending()
          << " hand=" << cardsAt(*g, 0).size() << " result=" << g->result().has_value()
          << " panel=" << (page.overlay()->panel() ? page.overlay()->panel()->objectName().toStdString() : "none")
          << " overlayVisible=" << page.overlay()->isVisible() << " pageVisible=" << page.isVisible()
          << " rematch=" << (button(page, "rematch") != nullptr) << " q=" << int(currentQuestion(page));
    }
    return out.str();
  }

  void checkTableAgainstRequest(MultiplayerPage& page) {
    const auto& asking = page.driver()->asking();
    ASSERT_TRUE(asking.has_value());
    const auto* request = std::get_if<PlayRequest>(&*asking);
    ASSERT_NE(request, nullptr);
    EXPECT_TRUE(askedIds[&page].insert(request->id).second) << "request " << request->id << " asked twice";
    EXPECT_TRUE(sameCards(cardsAt(*page.game(), 0), request->hand));
    CardList trick;
    for (const PlayedCard& p : request->trickPlays) trick.push_back(p.card);
    EXPECT_TRUE(sameCards(cardsAt(*page.game(), place::kTrick), trick));
  }

  static bool pressLabelled(QWidget& root, const QString& label) {
    RaisedButton* b = buttonLabelled(&root, label);
    if (!b) return false;
    uiExecutor().advanceClock(600);
    tap(b);
    return true;
  }

  int closed = 0;
  std::map<MultiplayerPage*, int> plays;
  std::map<MultiplayerPage*, std::set<std::int64_t>> askedIds;
};

}  // namespace tolvan::testing
