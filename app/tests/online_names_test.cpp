// Names and codes at a real tolvan-server: codes typed in groups, the default
// name that follows the language, two people of one name, the name's limit,
// and one name per computer in every window.
#include <QLabel>
#include <QLineEdit>

#include "app_test_support.h"
#include "core/storage.h"
#include "core/texts.h"
#include "game/tolvan.h"
#include "online_support.h"
#include "screens/multiplayer_page.h"

namespace tolvan::testing {
namespace {

class OnlineNames : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    playAtFullSpeed();
    // As the shell does, before any screen hears of a change.
    QObject::connect(&GameSettings::instance(), &GameSettings::changed, &shell,
                     [] { S::load(GameSettings::instance().effectiveLocale()); });
    GameSettings::instance().setLanguage(AppLanguage::english);
  }
  void TearDown() override {
    GameSettings::instance().setLanguage(AppLanguage::english);
    StoreTest::TearDown();
  }
  QObject shell;
  static std::unique_ptr<MultiplayerPage> open(const QString& url) { return openOnlinePage(url); }
};

TEST_F(OnlineNames, TheDefaultNameFollowsTheLanguageUntilThePersonTypesOne) {
  auto page = open("ws://127.0.0.1:1/");
  EXPECT_EQ(page->nameField()->text(), "Player");
  EXPECT_EQ(page->nameCount()->text(), "6/24");
  GameSettings::instance().setLanguage(AppLanguage::russian);
  EXPECT_EQ(page->nameField()->text(), "Игрок");
  GameSettings::instance().setLanguage(AppLanguage::english);
  EXPECT_EQ(page->nameField()->text(), "Player");

  page->nameField()->clear();
  QTest::keyClicks(page->nameField(), "Anna");
  EXPECT_EQ(page->nameCount()->text(), "4/24");
  GameSettings::instance().setLanguage(AppLanguage::russian);
  EXPECT_EQ(page->nameField()->text(), "Anna");
  EXPECT_EQ(page->nameField()->maxLength(), 24);

  // A default name stored by an older version is no name the person chose.
  Storage::putString(keys::kMpDisplayName, "Player");
  auto again = open("ws://127.0.0.1:1/");
  EXPECT_EQ(again->nameField()->text(), "Игрок");
}

TEST_F(OnlineNames, ACodeTypedInGroupsSeatsTwoPeopleOfOneNameToldApartWithOneComputerName) {
  ServerProcess server;
  auto host = open(server.url());
  host->createRoom();
  ASSERT_TRUE(waitFor([&] { return host->inRoom(); }));
  auto guest = open(server.url());
  guest->nameField()->clear();
  QTest::keyClicks(guest->nameField(), "player");
  const QString code = host->code();
  guest->codeField()->setText(" " + code.left(3).toLower() + " " + code.mid(3) + " ");
  guest->join();
  ASSERT_TRUE(waitFor([&] { return guest->inRoom() && host->seats().size() == 3 && !host->seats()[1].isAi; }));
  EXPECT_EQ(host->seats()[0].name, "Player");
  EXPECT_EQ(host->seats()[1].name, "player (2)");

  host->deal();
  ASSERT_TRUE(waitFor([&] { return host->game() && host->game()->loaded() && guest->game() && guest->game()->loaded(); }));
  // Seat 2 is the computer: "Computer 3" in both windows, whoever sits where.
  EXPECT_EQ(host->localNames()[2], "Computer 3");
  EXPECT_EQ(guest->localNames()[1], "Computer 3");
  ASSERT_TRUE(waitFor([&] { return host->game()->names()[2] == "Computer 3" && guest->game()->names()[1] == "Computer 3"; }));
}

}  // namespace
}  // namespace tolvan::testing
