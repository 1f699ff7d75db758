// The toast that tells the player the game cannot be saved: once per cause, again after a save
// that worked.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "ScreenFixture.h"
#include "engine/runtime/AtomicFile.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/scene/Label.h"
#include "screens/Toast.h"
#include "support/PlayProbe.h"

using namespace kovrat;

namespace {

class SaveNotice : public ScreenTest {
protected:
    ~SaveNotice() override { AtomicFile::setStepHook(nullptr); }

    // The text of the toast on the running screen, or the empty text.
    std::string toast() const {
        Scene* scene = running();
        if (!scene) return {};
        for (Node* screen : scene->getChildren()) {
            Node* band = screen->getChildByTag(Toast::kTag);
            if (!band || !band->isVisible()) continue;
            for (Node* child : band->getChildren()) {
                if (auto* label = dynamic_cast<Label*>(child)) return label->getString();
            }
        }
        return {};
    }
    // A stored game one move from a full board, resumed and finished, and time for the notice.
    void finishAGame() {
        finishGame(40, 100);
        h.advance(1.3);
    }
    // A move of the ball at cell 0 or 1 to the far corner, and its end.
    void moveABall() {
        const ktest::PlayProbe probe(play());
        int from = probe.cell(0)->getType() == BALL ? 0 : -1;
        for (int i = 0; from < 0 && i < 81; ++i) {
            if (probe.cell(i)->getType() == BALL) from = i;
        }
        int to = -1;
        for (int i = 80; to < 0 && i >= 0; --i) {
            if (probe.cell(i)->getType() == EMPTY) to = i;
        }
        h.advance(1.0);  // the clock moves on, so the move has something new to store
        tapCell(from);
        tapCell(to);
        SettingsStore::getInstance()->waitForFlush();  // the writer's answer is in
        h.advance(1.5);
    }
};

TEST_F(SaveNotice, ASecondCopyOfTheGameSaysOnceThatItWillNotSave) {
    const int other = open((h.dataDir() + SettingsStore::kLockFileName).c_str(),
                           O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    launch();
    EXPECT_EQ(toast(), "CANNOT SAVE THE GAME\nANOTHER COPY OF THE GAME IS RUNNING");
    h.advance(Toast::kSeconds + 1.0);
    EXPECT_EQ(toast(), "");
    // Playing on: nothing is saved, and the player is not told again.
    startNewGame();
    moveABall();
    EXPECT_EQ(toast(), "");
    close(other);
}

TEST_F(SaveNotice, ALockThatCannotBeTakenIsToldAsWhyNothingIsSaved) {
    ASSERT_EQ(mkdir((h.dataDir() + SettingsStore::kLockFileName).c_str(), 0700), 0);
    launch();
    EXPECT_EQ(toast(), "CANNOT SAVE THE GAME\nSETTINGS.LOCK CANNOT BE USED: IS A DIRECTORY");
    rmdir((h.dataDir() + SettingsStore::kLockFileName).c_str());
}

TEST_F(SaveNotice, AFullDiskIsToldOnceAndAgainAfterASaveThatWorked) {
    std::atomic<bool> full{false};
    AtomicFile::setStepHook([&](const char* step, const std::string&, const std::string&) {
        return full && std::string(step) == "write" ? ENOSPC : 0;
    });
    launch();
    startNewGame();
    EXPECT_EQ(toast(), "");

    full = true;
    moveABall();
    EXPECT_EQ(toast(), "CANNOT SAVE THE GAME\nTHE DISK IS FULL");
    h.advance(Toast::kSeconds + 1.0);
    moveABall();  // fails again, for the same reason: no second toast
    EXPECT_EQ(toast(), "");

    full = false;
    moveABall();  // saves, and clears the notice
    EXPECT_EQ(SettingsStore::getInstance()->getSaveState().problem, SettingsStore::Problem::None);
    EXPECT_EQ(toast(), "");
    full = true;
    moveABall();
    EXPECT_EQ(toast(), "CANNOT SAVE THE GAME\nTHE DISK IS FULL");
}

// The history of finished games fails on its own (here a full disk for it alone): the player is
// told once, and again after a game that reached it.
TEST_F(SaveNotice, AFinishedGameThatCannotBeRecordedIsToldOncePerCause) {
    std::atomic<bool> full{true};
    AtomicFile::setStepHook([&](const char* step, const std::string& path, const std::string&) {
        const bool history = path.size() >= 9 && path.compare(path.size() - 9, 9, "games.txt") == 0;
        return full && history && std::string(step) == "write" ? ENOSPC : 0;
    });
    finishAGame();
    EXPECT_EQ(toast(), "CANNOT RECORD THE GAME\nTHE DISK IS FULL");
    h.advance(Toast::kSeconds + 1.0);
    EXPECT_EQ(toast(), "");
    // The game ends again after an undo, and its record is written again.
    const auto endAgain = [this] {
        tapButton("res/btn_undo.png");
        tapCell(0);
        tapCell(1);
        h.advance(1.7);
        ASSERT_TRUE(ktest::PlayProbe(play()).boardFull());
    };
    endAgain();
    EXPECT_EQ(toast(), "") << "the same cause is not told twice";
    full = false;
    endAgain();
    EXPECT_EQ(toast(), "");
    full = true;
    endAgain();
    EXPECT_EQ(toast(), "CANNOT RECORD THE GAME\nTHE DISK IS FULL")
        << "told again after a write that worked";
}

// A full disk stops the settings and the history alike: the settings' notice says it, once.
TEST_F(SaveNotice, ADiskFullForBothIsToldOnce) {
    std::atomic<bool> full{false};
    AtomicFile::setStepHook([&](const char* step, const std::string&, const std::string&) {
        return full && std::string(step) == "write" ? ENOSPC : 0;
    });
    storeNearlyFullGame(40, 100);
    launch();
    tapButton("res/btn_resume.png");
    h.advance(0.25);
    full = true;
    tapCell(0);
    tapCell(1);
    SettingsStore::getInstance()->waitForFlush();
    h.advance(1.5);
    ASSERT_TRUE(ktest::PlayProbe(play()).boardFull());
    EXPECT_EQ(toast(), "CANNOT SAVE THE GAME\nTHE DISK IS FULL");
    h.advance(Toast::kSeconds + 1.0);
    EXPECT_EQ(toast(), "");
}

}  // namespace
