// The installation check on real files in a temporary prefix: a small tree,
// its signed manifest, and one change at a time.
#include <fstream>

#include <QCoreApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "app_test_support.h"
#include "core/game_settings.h"
#include "core/installation_check.h"
#include "integrity/integrity_manifest.h"
#include "core/texts.h"
#include "screens/multiplayer_page.h"

namespace tolvan {
namespace {

using namespace integrity;
namespace fs = std::filesystem;

// Fixed test keys; nothing real is signed with them.
SecretSeed seed(std::uint8_t fill) {
  // The same fill gives the same seed, hence the same key pair, on every run; another fill gives
  // another signer. Here 7 signs the trees, 9 plays a foreign signer and 3 serves the hex test.
  SecretSeed s;
  s.fill(fill);
  return s;
}

// Creates the parent folders first, since an ofstream does not make them. Binary mode keeps the
// bytes on disk equal to `text`, which the hashes and the signature depend on, and the temporary
// stream closes at the end of its statement, so the next line can already hash the file.
void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// A file that can't be opened reads as an empty string, not as an error.
std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A prefix with three installed files and their manifest, signed with `signer`
// (or marked unsigned).
class Installed {
 public:
  // `root` is set in the body and not in an initializer list because `_dir` is declared last, so
  // it is constructed after `root` and `paths`. The files must be written before the manifest,
  // which takes its hashes from the disk.
  explicit Installed(const std::optional<SecretSeed>& signer) {
    root = fs::path(_dir.path().toStdString());
    paths = {root, root / "share/tolvan/manifest.sha256", root / "share/tolvan/manifest.sha256.sig"};
    write(root / "bin/tolvan", "host program");
    write(root / "lib/tolvan/libtolvan_app.so", std::string(200000, 'x'));
    write(root / "share/applications/tolvan.desktop", "[Desktop Entry]\n");
    std::vector<ManifestEntry> entries;
    for (const char* name : {"bin/tolvan", "lib/tolvan/libtolvan_app.so", "share/applications/tolvan.desktop"}) {
      // Names go in relative to the root, with forward slashes; the same strings come back in the
      // result's lists.
      entries.push_back({name, fileSha256(root / name).sha256});
    }
    const std::string text = manifestText(entries);
    write(paths.manifest, text);
    // The signature covers exactly the text just written, so a later edit of either file breaks
    // the pair.
    write(paths.signature, signatureText(text, signer));
  }
  fs::path root;
  InstallationPaths paths;

 private:
  // Deletes the whole tree when the object goes, so an `Installed` has to outlive any check that
  // reads its paths.
  QTemporaryDir _dir;
};

// The public half of seed(7): only trees signed with that seed match it.
const PublicKey kBuildKey = publicKeyOf(seed(7));

TEST(InstallationIntegrity, EachChangeToTheTreeGivesItsResult) {
  struct Case {
    const char* name;
    bool signedBuild;     // the app carries the public key and the manifest is signed with its seed
    // Runs after the manifest is written and signed, so the manifest still describes the tree as
    // it was before the change.
    std::function<void(Installed&)> change;
    IntegrityState state;
    std::vector<std::string> modified;
    std::vector<std::string> missing;
  };
  // Files are reported by their path under the root, the manifest by its bare name. The same
  // removal of the manifest counts as modified in a signed build but as an ordinary unsigned build
  // without a key.
  const std::vector<Case> cases = {
      {"intact tree", true, [](Installed&) {}, IntegrityState::intact, {}, {}},
      {"modified file", true, [](Installed& t) { write(t.root / "bin/tolvan", "patched host"); },
       IntegrityState::modified, {"bin/tolvan"}, {}},
      {"missing file", true, [](Installed& t) { fs::remove(t.root / "share/applications/tolvan.desktop"); },
       IntegrityState::modified, {}, {"share/applications/tolvan.desktop"}},
      {"bad signature", true,
       [](Installed& t) {
         std::string sig = read(t.paths.signature);
         // Swaps one character for a different one whatever it was: '0' becomes '1', anything else
         // becomes '0'.
         sig[10] = sig[10] == '0' ? '1' : '0';
         write(t.paths.signature, sig);
       },
       IntegrityState::modified, {"manifest.sha256"}, {}},
      {"manifest re-signed with another key", true,
       [](Installed& t) { write(t.paths.signature, signatureText(read(t.paths.manifest), seed(9))); },
       IntegrityState::modified, {"manifest.sha256"}, {}},
      {"manifest rewritten to match a changed file", true,
       [](Installed& t) {
         // The new manifest agrees with the patched file, so comparing hashes would find nothing;
         // only the old signature, made over the old text, gives the change away. Hence the
         // manifest is named, not bin/tolvan.
         write(t.root / "bin/tolvan", "patched host");
         write(t.paths.manifest, manifestText({{"bin/tolvan", fileSha256(t.root / "bin/tolvan").sha256}}));
       },
       IntegrityState::modified, {"manifest.sha256"}, {}},
      {"signature marked unsigned in a signed build", true,
       [](Installed& t) { write(t.paths.signature, signatureText(read(t.paths.manifest), std::nullopt)); },
       IntegrityState::modified, {"manifest.sha256"}, {}},
      {"manifest removed in a signed build", true, [](Installed& t) { fs::remove(t.paths.manifest); },
       IntegrityState::modified, {}, {"manifest.sha256"}},
      {"listed file replaced by a folder", true,
       [](Installed& t) {
         // The file has to go first, as a folder can't be created over it. The path then exists
         // but can't be hashed, which is neither modified nor missing, so both lists stay empty.
         fs::remove(t.root / "bin/tolvan");
         fs::create_directory(t.root / "bin/tolvan");
       },
       IntegrityState::checkFailed, {}, {}},
      {"unsigned build, intact", false, [](Installed&) {}, IntegrityState::unsignedBuild, {}, {}},
      {"unsigned build keeps the record of a changed file", false,
       [](Installed& t) { write(t.root / "lib/tolvan/libtolvan_app.so", "short"); }, IntegrityState::unsignedBuild,
       {"lib/tolvan/libtolvan_app.so"}, {}},
      {"unsigned build run from its build folder", false, [](Installed& t) { fs::remove(t.paths.manifest); },
       IntegrityState::unsignedBuild, {}, {}},
  };
  for (const Case& c : cases) {
    // A fresh tree for each case, so no change leaks into the next. Signer and key follow the same
    // flag: seed(7) with its public key, or neither.
    Installed tree(c.signedBuild ? std::optional(seed(7)) : std::nullopt);
    c.change(tree);
    const IntegrityResult r = checkInstallation(tree.paths, c.signedBuild ? std::optional(kBuildKey) : std::nullopt);
    EXPECT_EQ(r.state, c.state) << c.name << ": " << r.detail;
    EXPECT_EQ(r.modifiedFiles, c.modified) << c.name;
    EXPECT_EQ(r.missingFiles, c.missing) << c.name;
  }
}

TEST(InstallationIntegrity, ManifestReaderAcceptsOnlyItsOwnForm) {
  const std::string hash(64, 'a');
  // The accepted form: 64 lower-case hex digits, two spaces, a relative path and a line break on
  // every line. Writing the parsed entries back must give the same bytes, so order and spacing
  // survive.
  const std::string good = hash + "  bin/tolvan\n" + std::string(64, '0') + "  share/man/man6/tolvan.6.gz\n";
  EXPECT_EQ(readManifest(good).size(), 2u);
  EXPECT_EQ(manifestText(readManifest(good)), good);
  const std::vector<std::string> bad = {
      "",
      hash + "  bin/tolvan",                         // no final line break
      hash + " bin/tolvan\n",                        // one space
      std::string(64, 'A') + "  bin/tolvan\n",       // upper-case digits
      hash.substr(1) + "  bin/tolvan\n",             // short hash
      hash + "  /usr/bin/tolvan\n",                  // absolute
      hash + "  ../etc/passwd\n",                    // climbs out
      hash + "  share/../../etc/passwd\n",
      hash + "  bin//tolvan\n",
      hash + "  bin/./tolvan\n",
      hash + "  bin/\n",
      hash + "  bin\\tolvan\n",
      hash + "  bin/tol\tvan\n",
      hash + "  \n",
      hash + "  bin/tolvan\n" + hash + "  bin/tolvan\n",  // repeated
      hash + "  bin/tolvan\n\n",
  };
  for (const std::string& text : bad) EXPECT_THROW(readManifest(text), ManifestFormatException) << text;
}

TEST(InstallationIntegrity, KeysRoundTripThroughHex) {
  const PublicKey key = publicKeyOf(seed(3));
  // 32 bytes make 64 digits; below, 63 digits fail by length and 64 times 'g' by not being hex.
  EXPECT_EQ(key32FromHex(toHex(key.data(), key.size())), std::optional(key));
  EXPECT_FALSE(key32FromHex(""));
  EXPECT_FALSE(key32FromHex(std::string(63, 'a')));
  EXPECT_FALSE(key32FromHex(std::string(64, 'g')));
}

TEST(InstallationIntegrity, TheAppLooksForItsManifestUnderThePrefixAboveItsProgram) {
  const InstallationPaths p = InstallationCheck::installedPaths();
  // One level above the program's folder: a program in /opt/t/bin gives /opt/t.
  const fs::path prefix = fs::path(QCoreApplication::applicationDirPath().toStdString()).parent_path();
  EXPECT_EQ(p.root, prefix);
  EXPECT_EQ(p.manifest, prefix / "share/tolvan/manifest.sha256");
  // Compared as strings because ".sig" extends the file name, while `/` would add a path
  // component.
  EXPECT_EQ(p.signature.string(), p.manifest.string() + ".sig");
}

// The check as the app runs it: on its own thread, the result kept for the
// online screen, which warns before online play and lets the person go on.
class InstallationCheckTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    GameSettings::instance().setLanguage(AppLanguage::english);
  }
  // The setting and the loaded texts are global and change separately, so both are put back; the
  // two-language test ends in Russian.
  void TearDown() override {
    GameSettings::instance().setLanguage(AppLanguage::english);
    S::load(GameSettings::instance().effectiveLocale());
    StoreTest::TearDown();
  }
  static void runCheck(const Installed& tree) {
    InstallationCheck& check = InstallationCheck::instance();
    // The spy listens before the start, so the signal can't slip by. A failed assertion here
    // leaves only this helper, not the calling test.
    QSignalSpy done(&check, &InstallationCheck::finished);
    check.start(tree.paths, kBuildKey);
    ASSERT_TRUE(done.wait(10000));
  }
  static QString noticeText(QWidget& page) {
    // Notices are direct children of the window, and children are listed in the order added, so
    // the last is the newest. No notice gives an empty string.
    const auto notices = page.window()->findChildren<QLabel*>("Notice", Qt::FindDirectChildrenOnly);
    return notices.isEmpty() ? QString() : notices.last()->text();
  }
};

TEST_F(InstallationCheckTest, AModifiedInstallationIsNamedBeforeOnlinePlayInBothLanguages) {
  Installed tree(seed(7));
  write(tree.root / "bin/tolvan", "patched host");
  runCheck(tree);
  EXPECT_TRUE(InstallationCheck::instance().modified());
  EXPECT_EQ(InstallationCheck::instance().stateName(), "modified");

  QStringList shown;
  for (const AppLanguage language : {AppLanguage::english, AppLanguage::russian}) {
    GameSettings::instance().setLanguage(language);
    S::load(GameSettings::instance().effectiveLocale());
    GameSettings::instance().serverUrl = "ws://127.0.0.1:1/";
    MultiplayerPage page;
    page.resize(1280, 720);
    page.show();
    page.createRoom();
    shown.append(noticeText(page));
    // Read before the event loop runs again, while the attempt is still open.
    EXPECT_TRUE(page.connecting()) << "the warning does not stop online play";
    page.cancelConnecting();
    QCoreApplication::sendPostedEvents();  // the cancelled start unwinds, as the event loop would let it
  }
  // In the order of the loop, English first.
  EXPECT_EQ(shown, (QStringList{"Game files have changed since installation — you can still play",
                                "Файлы игры изменены после установки — играть всё равно можно"}));
}

TEST_F(InstallationCheckTest, AnIntactInstallationStartsOnlinePlayWithoutAWord) {
  Installed tree(seed(7));
  runCheck(tree);
  EXPECT_EQ(InstallationCheck::instance().stateName(), "intact");
  GameSettings::instance().serverUrl = "ws://127.0.0.1:1/";
  MultiplayerPage page;
  page.resize(1280, 720);
  page.show();
  page.createRoom();
  EXPECT_EQ(noticeText(page), "");
  page.cancelConnecting();
  // Delivered while the page still exists, before it is destroyed at the end of the test.
  QCoreApplication::sendPostedEvents();
}

}  // namespace
}  // namespace tolvan
