// The player's frame never waits for the disk: every file the game writes while it is played (the
// settings at every move, the game history at a game's end, a first start's device id) is synced
// on the writer thread, none on the main thread (a shared picture is not synced at all), and all
// of it is on disk once the game has ended.
#include <unistd.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ScreenFixture.h"
#include "engine/runtime/AtomicFile.h"
#include "engine/runtime/SettingsStore.h"
#include "platform/DesktopPlatformHelper.h"
#include "services/GameHistory.h"

using namespace kovrat;

namespace {

// The threads on which files were synced, and which files, while it lives.
class SyncRecord {
public:
    SyncRecord() {
        AtomicFile::setStepHook([this](const char* step, const std::string& path,
                                       const std::string&) {
            if (std::string(step) == "sync") {
                std::lock_guard<std::mutex> lock(mutex_);
                syncs_.push_back({std::this_thread::get_id(), path});
            }
            return 0;
        });
    }
    ~SyncRecord() { AtomicFile::setStepHook(nullptr); }
    struct Sync {
        std::thread::id thread;
        std::string path;
    };
    std::vector<Sync> syncs() {
        std::lock_guard<std::mutex> lock(mutex_);
        return syncs_;
    }

private:
    std::mutex mutex_;
    std::vector<Sync> syncs_;
};

bool exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class DiskWrites : public ScreenTest {};

}  // namespace

TEST_F(DiskWrites, NothingIsSyncedOnTheMainThread) {
    SyncRecord record;
    storeNearlyFullGame(40, 100);
    launch();
    // A first start's device id, as the score store asks for it.
    DesktopPlatformHelper device;
    ASSERT_FALSE(device.getSerialNO().empty());
    tapButton("res/btn_resume.png");
    h.advance(0.25);
    ASSERT_NE(play(), nullptr);
    // A picture shared from the pause panel.
    tapButton("res/btn_menu1.png");
    tapButton("res/btn_share.png");
    h.advance(1.5);
    ASSERT_TRUE(exists(h.dataDir() + "score.jpg"));
    tapCell(0);
    tapCell(1);  // the last move: the board is full, the game is recorded
    h.advance(2.0);
    ASSERT_EQ(probeOf(play()).phase(), PlayScreen::Phase::Over);
    tapButton("res/btn_back.png");
    h.advance(0.5);
    // What the program does as it ends: every write handed over reaches the disk.
    DesktopPlatformHelper::finishWrites();
    GameHistory::destroyInstance();
    SettingsStore::destroyInstance();

    bool settings = false, history = false, id = false;
    for (const SyncRecord::Sync& s : record.syncs()) {
        EXPECT_NE(s.thread, std::this_thread::get_id()) << s.path << " synced on the main thread";
        settings = settings || endsWith(s.path, SettingsStore::kFileName);
        history = history || endsWith(s.path, GameHistory::kFileName);
        id = id || endsWith(s.path, "device-id");
    }
    EXPECT_TRUE(settings);
    EXPECT_TRUE(history);
    EXPECT_TRUE(id);
}
