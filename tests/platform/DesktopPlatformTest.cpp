// The desktop stand-in for the host application: the device identifier kept in the writable
// directory, the store page handed to the browser through xdg-open, and the logged shares.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/runtime/FileUtils.h"
#include "platform/DesktopPlatformHelper.h"
#include "runtime/TestFiles.h"
#include "support/LogCapture.h"

using kovrat::FileUtils;
using kovrat_test::EnvOverride;
using kovrat_test::ScratchDir;
using ktest::LogCapture;

namespace {

const std::string kStorePage =
    std::string("https://") + KOVRAT_STORE_HOST + "/store/apps/details?id=" + KOVRAT_APP_ID;

// However the program is started, no test opens a browser unless it says so.
const int gNoBrowser = setenv("KOVRAT_NO_BROWSER", "1", 1);

// Exactly 32 digits of 0-9 and a-f. Capitals fail, so a test that plants an id in capitals can
// tell a replaced one from one handed back unchanged.
bool isDeviceId(const std::string& id) {
    if (id.size() != 32) return false;
    for (char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// Points the writable directory at a scratch folder for one test.
class DesktopPlatformTest : public ::testing::Test {
protected:
    // The path is held by the FileUtils singleton, not by the fixture. A helper asks for its id
    // after this, so it works in the test's own folder.
    void SetUp() override { FileUtils::getInstance()->setWritablePath(dir.path()); }
    void TearDown() override {
        // A new id's sync reaches the folder before it goes.
        DesktopPlatformHelper::finishWrites();
        // The singleton outlives the fixture, so it is taken off the scratch folder before dir is
        // destroyed, which happens after TearDown.
        FileUtils::getInstance()->setWritablePath("");
    }
    ScratchDir dir;
};

TEST_F(DesktopPlatformTest, WithoutAJavaVmTheInstanceIsTheDesktopOne) {
    // Removes whatever instance an earlier test left, so that the next getInstance() has to choose
    // and build one.
    delete PlatformHelper::getInstance();
    PlatformHelper* p = PlatformHelper::getInstance();
    EXPECT_NE(dynamic_cast<DesktopPlatformHelper*>(p), nullptr);
    EXPECT_EQ(PlatformHelper::getInstance(), p);
    delete p;
    // Deleting the instance must also clear the static pointer. The delete at the top of this test
    // relies on that too: otherwise getInstance() would hand back the deleted object.
    EXPECT_EQ(PlatformHelper::s_platformhelper, nullptr);
}

TEST_F(DesktopPlatformTest, TheDeviceIdIsMadeOnceAndKeptInTheWritableDirectory) {
    std::string id;
    {
        // The first helper is gone before the second one asks, so the id can only have carried
        // over through something that outlives the object.
        DesktopPlatformHelper first;
        id = first.getSerialNO();
        EXPECT_EQ(first.getSerialNO(), id);
    }
    EXPECT_TRUE(isDeviceId(id)) << id;
    // Read without calling finishWrites first: the contents must be in place by the time
    // getSerialNO returns, and only the sync may come later.
    EXPECT_EQ(kovrat_test::readFile(dir / "device-id"), id + "\n");
    DesktopPlatformHelper second;
    EXPECT_EQ(second.getSerialNO(), id);

    ScratchDir other;
    FileUtils::getInstance()->setWritablePath(other.path());
    DesktopPlatformHelper elsewhere;
    std::string otherId = elsewhere.getSerialNO();
    DesktopPlatformHelper::finishWrites();  // before its folder goes
    EXPECT_TRUE(isDeviceId(otherId));
    // A different folder gives a different id, which rules out one remembered for the whole
    // process or derived from the machine.
    EXPECT_NE(otherId, id);
}

TEST_F(DesktopPlatformTest, ADamagedDeviceIdFileIsReplaced) {
    // The near misses each break one rule of isDeviceId: 32 characters but in capitals, 31
    // characters, and 33 characters. A check of length alone or of characters alone would let one
    // of them through.
    for (const char* damaged :
         {"", "not an id", "0123456789ABCDEF0123456789ABCDEF", "0123456789abcdef0123456789abcde",
          "0123456789abcdef0123456789abcdef0"}) {
        kovrat_test::writeFile(dir / "device-id", damaged);
        DesktopPlatformHelper p;
        std::string id = p.getSerialNO();
        EXPECT_TRUE(isDeviceId(id)) << damaged;
        EXPECT_EQ(kovrat_test::readFile(dir / "device-id"), id + "\n") << damaged;
        // Synced before the next round damages the file again.
        DesktopPlatformHelper::finishWrites();
        // The same check as before the sync: the work left to finishWrites must not change what
        // the file holds.
        EXPECT_EQ(kovrat_test::readFile(dir / "device-id"), id + "\n") << damaged;
    }
    // A stored id with a line end, as the game writes it, is read back as it is.
    kovrat_test::writeFile(dir / "device-id", "00112233445566778899aabbccddeeff\n");
    DesktopPlatformHelper p;
    EXPECT_EQ(p.getSerialNO(), "00112233445566778899aabbccddeeff");
}

TEST_F(DesktopPlatformTest, AFifoInPlaceOfTheDeviceIdIsNotWaitedOnButReplaced) {
    // Opening a FIFO for reading blocks until a writer appears, and none ever does here, so the
    // helper has to find out what the name is before waiting on it.
    ASSERT_EQ(mkfifo((dir / "device-id").c_str(), 0600), 0);
    kovrat_test::LogCapture log;
    DesktopPlatformHelper p;
    const std::string id = p.getSerialNO();  // would block for ever in open() without a writer
    EXPECT_TRUE(isDeviceId(id));
    EXPECT_EQ(log.count("device-id is not a regular file"), 1);
    EXPECT_EQ(kovrat_test::readFile(dir / "device-id"), id + "\n");
}

TEST_F(DesktopPlatformTest, CopiesStartingTogetherAgreeOnOneDeviceId) {
    // Each round uses a new folder, because the race exists only while no id is stored. Repeating
    // it gives the threads more chances to collide.
    for (int round = 0; round < 20; ++round) {
        ScratchDir fresh;
        FileUtils::getInstance()->setWritablePath(fresh.path());
        // Sized before any thread starts: each thread keeps a reference to its own element, which
        // a growing vector would leave dangling.
        std::vector<std::string> ids(8);
        std::vector<std::thread> threads;
        for (std::string& id : ids) {
            // Each thread builds its own helper, so like separate copies of the program they have
            // to agree through the file and not through a shared object.
            threads.emplace_back([&id] { id = DesktopPlatformHelper().getSerialNO(); });
        }
        for (std::thread& t : threads) t.join();
        // Must come before fresh is destroyed at the end of the round, since TearDown's call would
        // be too late for this folder.
        DesktopPlatformHelper::finishWrites();
        // A set drops duplicates, so a size of 1 means the eight ids are equal. The next check
        // ties that id to the one on disk.
        EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 1u) << round;
        EXPECT_EQ(kovrat_test::readFile(fresh / "device-id"), ids[0] + "\n");
        EXPECT_TRUE(kovrat_test::exists(fresh / "device-id"));
    }
}

TEST_F(DesktopPlatformTest, WithoutAWritableDirectoryTheDeviceIdStillExists) {
    kovrat_test::writeFile(dir / "file", "x");
    // A path below a regular file can't be created whatever the user's rights, so this also holds
    // for root, where a read-only folder would not stop the write.
    FileUtils::getInstance()->setWritablePath(dir / "file/below");
    LogCapture log;
    DesktopPlatformHelper p;
    std::string id = p.getSerialNO();
    EXPECT_TRUE(isDeviceId(id)) << id;
    // With nothing on disk to read back, the helper itself has to remember the id it made.
    EXPECT_EQ(p.getSerialNO(), id);
    EXPECT_FALSE(log.lines().empty());
}

TEST(DesktopBrowserAddress, OnlyWebAndStoreAddressesAreOpened) {
    // Pairs an address with what the browser should get; an empty result means it is refused. Web
    // addresses pass through unchanged, shell characters included, with the scheme in either case.
    // Spaces, line breaks and the DEL character are refused. Store addresses need the lower-case
    // scheme and an id with nothing like a space, semicolon or ampersand in it.
    struct Case {
        std::string address, opened;
    } cases[] = {
        {std::string("market://details?id=") + KOVRAT_APP_ID, kStorePage},
        {"market://details?id=org.other_game.x2",
         std::string("https://") + KOVRAT_STORE_HOST + "/store/apps/details?id=org.other_game.x2"},
        {"https://example.org/a?b=1&c=2", "https://example.org/a?b=1&c=2"},
        {"http://example.org", "http://example.org"},
        {"HTTPS://EXAMPLE.ORG/", "HTTPS://EXAMPLE.ORG/"},
        {"https://x.org/$(/usr/bin/touch${IFS}pwned);`id`|'\"",
         "https://x.org/$(/usr/bin/touch${IFS}pwned);`id`|'\""},
        {"", ""},
        {"https://", ""},
        {"http://", ""},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"xdg-open", ""},
        {"--help", ""},
        {" https://x.org", ""},
        {"https://x.org/a b", ""},
        {"https://x.org/\n--help", ""},
        {"https://x.org/\x7f", ""},
        {"market://details?id=", ""},
        {"market://details?id=a;touch x", ""},
        {"market://details?id=a&b=c", ""},
        {"market://search?q=kovrat", ""},
        {"MARKET://details?id=org.kovrat.game", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DesktopPlatformHelper::browserAddressFor(c.address), c.opened) << c.address;
    }
}

TEST_F(DesktopPlatformTest, ViewUrlWithoutABrowserLogsTheWebAddress) {
    // An ASSERT rather than an EXPECT: if the variable were gone, the test has to stop before
    // viewURL starts a real browser.
    ASSERT_NE(std::getenv("KOVRAT_NO_BROWSER"), nullptr) << "this test must not open a browser";
    DesktopPlatformHelper p;
    LogCapture log;
    p.viewURL(std::string("market://details?id=") + KOVRAT_APP_ID);
    p.viewURL("file:///etc/passwd");
    // Stops here on a wrong count, because the lines below index into the list.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0], "DesktopPlatformHelper::viewURL would open " + kStorePage);
    EXPECT_EQ(log.lines()[1].find("would open"), std::string::npos) << log.lines()[1];
    // A refused address is reported without being repeated in the log.
    EXPECT_EQ(log.lines()[1].find("passwd"), std::string::npos) << log.lines()[1];
}

TEST_F(DesktopPlatformTest, XdgOpenGetsTheAddressAsOneArgumentWithoutAShell) {
    // A stand-in xdg-open, alone on PATH, writes down the arguments it was given.
    const std::string record = dir / "arguments";
    const std::string script =
        "#!/bin/sh\n"
        "printf '%s\\n' \"$#\" \"$@\" > \"" +
        record +
        ".part\"\n"
        "/bin/mv \"" +
        record + ".part\" \"" + record + "\"\n";
    kovrat_test::writeFile(dir / "bin/xdg-open", script);
    ASSERT_EQ(chmod((dir / "bin/xdg-open").c_str(), 0700), 0);
    // std::nullopt takes away the variable that gNoBrowser set, since viewURL would otherwise only
    // log the address.
    EnvOverride path("PATH", dir / "bin"), noBrowser("KOVRAT_NO_BROWSER", std::nullopt);

    // If a shell ever read this address, touch would create the file pwned in the scratch folder.
    // ${IFS} does the work of a space, because an address with a real space is refused before it
    // gets that far.
    const std::string address =
        "https://x.org/?q=$(/usr/bin/touch${IFS}" + dir.path() + "/pwned);`id`&b='1'";
    DesktopPlatformHelper p;
    LogCapture log;
    p.viewURL(address);
    // viewURL does not wait for xdg-open to finish, so the record is polled for. The limit turns a
    // record that never comes into a failed comparison instead of a hang.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!kovrat_test::exists(record) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The leading 1 is the script's argument count: the address arrived whole and with no options
    // beside it.
    EXPECT_EQ(kovrat_test::readFile(record), "1\n" + address + "\n");
    EXPECT_FALSE(kovrat_test::exists(dir / "pwned"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "DesktopPlatformHelper::viewURL opens " + address);
}

TEST_F(DesktopPlatformTest, WithoutXdgOpenViewUrlLogsAndReturns) {
    // PATH names a folder that exists but holds no xdg-open, so starting it fails.
    EnvOverride path("PATH", dir.path()), noBrowser("KOVRAT_NO_BROWSER", std::nullopt);
    DesktopPlatformHelper p;
    LogCapture log;
    p.viewURL("https://example.org");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("cannot start xdg-open"), std::string::npos) << log.lines()[0];
}

TEST_F(DesktopPlatformTest, APictureShareLogsThePicturesPath) {
    DesktopPlatformHelper p;
    LogCapture log;
    p.postPhotoFacebook(dir / "score.jpg");
    p.postPhotoFacebook("");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "DesktopPlatformHelper::postPhotoFacebook=" + (dir / "score.jpg"),
                               "DesktopPlatformHelper::postPhotoFacebook="}));
}

TEST_F(DesktopPlatformTest, ALinkShareGoesToTheClipboardWhenThereIsOne) {
    DesktopPlatformHelper p;
    // The first half needs video off, so a test that left the subsystem running is caught here and
    // not taken for a clipboard fault.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    {
        LogCapture log;
        p.shareLinkOnWallFb("Kovrat - Kovrat colors HD", kStorePage);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("no clipboard"), std::string::npos) << log.lines()[0];
    }
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    {
        LogCapture log;
        p.shareLinkOnWallFb("Kovrat - Kovrat colors HD", kStorePage);
        char* text = SDL_GetClipboardText();
        EXPECT_EQ(std::string(text ? text : ""), "Kovrat - Kovrat colors HD " + kStorePage);
        // SDL hands over a copy that the caller must release with SDL_free. The text may also be
        // null, hence the check above.
        SDL_free(text);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("clipboard"), std::string::npos) << log.lines()[0];
    }
    // SDL counts the starts of a subsystem, so each one needs its own quit; otherwise the check
    // that video is off fails in a later test.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The notices the player sees, collected from whichever thread tells them.
class Notices {
public:
    Notices() {
        // The sink holds a pointer to this object and is shared by all helpers, so one Notices
        // should be alive at a time, in a scope around the calls it listens to.
        DesktopPlatformHelper::setNoticeSink([this](const std::string& text) {
            std::lock_guard<std::mutex> lock(mutex_);
            texts_.push_back(text);
        });
    }
    ~Notices() { DesktopPlatformHelper::setNoticeSink(nullptr); }
    std::vector<std::string> texts() const {
        // Returns a copy made under the lock, as another thread may add a notice while the caller
        // is comparing.
        std::lock_guard<std::mutex> lock(mutex_);
        return texts_;
    }
    // Waits a while for the count to be reached, as a browser's failure is told by a thread.
    std::vector<std::string> await(size_t count) const {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (texts().size() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Returns whatever has arrived, even if the time ran out, so a missing notice shows up in
        // the caller's comparison.
        return texts();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> texts_;
};

TEST_F(DesktopPlatformTest, TheStorePageSaysOnScreenWhetherABrowserOpens) {
    DesktopPlatformHelper p;
    {
        Notices told;
        p.viewURL("https://example.org");
        EXPECT_EQ(told.texts(),
                  std::vector<std::string>{"The browser is switched off (KOVRAT_NO_BROWSER)"});
    }
    EnvOverride noBrowser("KOVRAT_NO_BROWSER", std::nullopt);
    {
        EnvOverride path("PATH", dir.path());  // no xdg-open at all
        Notices told;
        p.viewURL("https://example.org");
        // Read without waiting: a failed start is told before viewURL returns, and "Opening the
        // page in the browser" is not told first.
        EXPECT_EQ(told.texts(), std::vector<std::string>{"No browser could be started"});
    }
#ifndef KOVRAT_NO_THREADS  // without a thread to wait for it, xdg-open's status is not read
    {
        // xdg-open that finds no browser: it complains on stderr and fails with status 3.
        kovrat_test::writeFile(dir / "bin/xdg-open",
                               "#!/bin/sh\necho 'x-www-browser: not found' >&2\nexit 3\n");
        ASSERT_EQ(chmod((dir / "bin/xdg-open").c_str(), 0700), 0);
        EnvOverride path("PATH", dir / "bin");
        LogCapture log;
        Notices told;
        p.viewURL("https://example.org");
        // The start itself succeeds, so the first notice is hopeful. The second follows once the
        // script's exit status has been read.
        EXPECT_EQ(told.await(2), (std::vector<std::string>{"Opening the page in the browser",
                                                           "No browser could be started"}));
        // Its complaint is kept in the log (and so off the player's terminal).
        EXPECT_EQ(log.count("xdg-open: x-www-browser: not found"), 1);
        // Both log lines are counted as soon as the second notice is in, so they have to be logged
        // before that notice is told.
        EXPECT_EQ(log.count("xdg-open could not open https://example.org (status 3)"), 1);
    }
#endif
}

TEST_F(DesktopPlatformTest, SharesSayOnScreenWhatBecameOfTheLinkOrThePicture) {
    DesktopPlatformHelper p;
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    // Puts the first picture below the home folder, in .local/share, and leaves the second one
    // outside it. Both must give the same notice.
    EnvOverride home("HOME", dir.path());
    Notices told;
    p.shareLinkOnWallFb("Kovrat", kStorePage);  // no window system: no clipboard
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    p.shareLinkOnWallFb("Kovrat", kStorePage);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    p.postPhotoFacebook(dir / ".local/share/kovrat/score.jpg");
    p.postPhotoFacebook("/srv/games/score.jpg");
    p.postPhotoFacebook("");
    // By the file's name: a whole path is drawn too small to read.
    EXPECT_EQ(told.texts(), (std::vector<std::string>{
                                "The link could not be copied: no clipboard",
                                "Link copied to the clipboard",
                                "Picture saved as score.jpg in the data folder",
                                "Picture saved as score.jpg in the data folder",
                                "The picture could not be saved",
                            }));
    // The picture is the share itself: no wait for a share sheet.
    EXPECT_EQ(p.photoPostDelay(), 0.0);
}

// No store on a desktop: rate opens the game's own page, and a share copies the game's own words
// with the best score and that page (not the phone store's title and link).
TEST_F(DesktopPlatformTest, RateOpensTheGamesPageAndAShareCopiesItsOwnWords) {
    DesktopPlatformHelper p;
    {
        LogCapture log;
        // The app id is passed in, yet the page opened is the game's own. KOVRAT_NO_BROWSER is
        // still set, so the address is only logged.
        p.openRatePage(KOVRAT_APP_ID);
        EXPECT_EQ(log.count(std::string("DesktopPlatformHelper::viewURL would open ") +
                            KOVRAT_HOMEPAGE),
                  1);
    }
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    for (int best : {0, 412}) {
        p.shareGame("Kovrat - Kovrat colors HD", kStorePage, best);
        char* text = SDL_GetClipboardText();
        const std::string copied = text ? text : "";
        SDL_free(text);
        EXPECT_EQ(copied, DesktopPlatformHelper::shareText(best));
        EXPECT_NE(copied.find(KOVRAT_HOMEPAGE), std::string::npos) << copied;
        EXPECT_EQ(copied.find("colors HD"), std::string::npos) << copied;
        EXPECT_EQ(copied.find(kStorePage), std::string::npos) << copied;
        // The score must appear for 412 and must not for 0, so one line checks both rounds.
        EXPECT_EQ(copied.find("412") != std::string::npos, best == 412) << copied;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(DesktopPlatformTest, EveryOtherRequestReturnsAndTheDeviceIdIsNeverEmpty) {
    DesktopPlatformHelper p;
    LogCapture log;
    p.vibration();
    p.supportByViber("1");
    p.supportByCall("2");
    p.loginFB();
    p.logoutFB();
    p.inviteFriends("a", "b");
    p.postOnWall("a", "b", "c", "d", "e", "f");
    p.inviteMessenger();
    p.fetchScores();
    p.updateScore(3);
    // These requests do nothing on a desktop that is worth a log line. The id is asked for only
    // afterwards, so that making it can't disturb this check.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(p.getSerialNO().empty());
}

}  // namespace
