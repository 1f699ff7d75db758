// The stored game across a restart: the position the player left comes back with its preview
// order, score, clock and undo; the undo point stays what undo goes back to; damaged or older
// stored games resume as well as they can.
#include <filesystem>

#include "engine/base/Random.h"
#include "engine/runtime/Director.h"
#include "game/GameStore.h"
#include "game/PlayFixture.h"

using namespace kovrat;
using ktest::BoardText;

namespace {

class StoredGameTest : public ktest::PlayFixture {
protected:
    std::vector<int> previewOrder() const { return probe.previews(); }

    // The preview cells of a board in board order, as a record without a stored order has them.
    static std::vector<int> boardOrder(const BoardText& rows) {
        std::vector<int> order;
        const std::vector<RecordEntry> entries = ktest::entriesOf(rows);
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].type == NEXT) order.push_back(static_cast<int>(i));
        }
        return order;
    }

    // The settings as an older copy of the game leaves them: only the undo point's keys.
    void writeOlderSettings(const BoardText& rows, int score, int playTime) {
        SettingsStore::destroyInstance();
        std::filesystem::remove(h.dataDir() + SettingsStore::kFileName);
        store()->setStringForKey("KEY_LOAD",
                                 JSONUtils::gI()->JSONStringFromArray(ktest::recordOf(rows)));
        store()->setIntegerForKey("KEY_LOAD_TIME", playTime);
        AppUtil::getInstance()->saveScore(score, "KEY_CURSCORE");
        ASSERT_TRUE(store()->flush());
    }

    // A stored game of nothing but a record.
    void writeRecord(const VariantVector& record) {
        SettingsStore::destroyInstance();
        std::filesystem::remove(h.dataDir() + SettingsStore::kFileName);
        store()->setStringForKey("KEY_LOAD", JSONUtils::gI()->JSONStringFromArray(record));
        ASSERT_TRUE(store()->flush());
    }

    void restartAndResume() {
        h.restart();
        enter(true);
    }
};

// A turn that grows the preview balls, and one that removes a line.
const BoardText kGrowth = ktest::normal({"1.......", "", "", "", "....c", "", "", "", "e.......f"});
const BoardText kLine = ktest::normal({"1111.....", "", "1"});

}  // namespace

TEST_F(StoredGameTest, ResumeShowsThePositionLeftAndUndoStillGoesBackOneMove) {
    enum class Leave { EndOnTheBoard, EndUnderThePausePanel, BackToTheMenuThenEnd };
    struct Case {
        const char* what;
        const BoardText& start;
        int from[2], to[2];
        Leave leave;
    } cases[] = {
        {"growth, the program ends on the board", kGrowth, {0, 0}, {0, 1}, Leave::EndOnTheBoard},
        {"growth, ends under the pause panel",
         kGrowth,
         {0, 0},
         {0, 1},
         Leave::EndUnderThePausePanel},
        {"a line, ends on the board", kLine, {2, 0}, {0, 4}, Leave::EndOnTheBoard},
        {"a line, back to the menu, then the end",
         kLine,
         {2, 0},
         {0, 4},
         Leave::BackToTheMenuThenEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        enter(false);
        setBoard(c.start);
        probe.setScore(30);
        probe.setPlayTime(200);
        move(c.from[0], c.from[1], c.to[0], c.to[1]);
        h.advance(2.5);  // the clock runs on after the move
        const BoardText left = board();
        const std::vector<int> order = previewOrder();
        const int score = probe.score();
        ASSERT_NE(left, c.start);
        if (c.leave != Leave::EndOnTheBoard) screen->clickMenu(nullptr);
        if (c.leave == Leave::BackToTheMenuThenEnd) h.advance(1.5);  // the panel stops the clock
        const int time = probe.playTime();
        ASSERT_GE(time, 202);
        if (c.leave == Leave::BackToTheMenuThenEnd) {
            screen->clickBack(nullptr);  // the screen goes with its scene
            h.frames(1);
        }

        restartAndResume();
        EXPECT_EQ(board(), left);
        EXPECT_EQ(previewOrder(), order);
        EXPECT_EQ(probe.score(), score);
        EXPECT_EQ(probe.playTime(), time);
        EXPECT_EQ(probe.timeText(), PlayScreen::formatPlayTime(time)) << "shown at once";
        EXPECT_EQ(probe.scoreText(), AppUtil::getFormat00(5, score));
        EXPECT_TRUE(probe.canUndo());

        screen->clickUndo(nullptr);
        EXPECT_EQ(board(), c.start);
        EXPECT_EQ(probe.score(), 30);
        EXPECT_EQ(probe.playTime(), time) << "undo leaves the clock alone";
        // What undo restored is stored at once: it survives a restart, without a second undo.
        restartAndResume();
        EXPECT_EQ(board(), c.start);
        EXPECT_EQ(probe.score(), 30);
        EXPECT_FALSE(probe.canUndo());
    }
}

TEST_F(StoredGameTest, LeavingWhileTheBallWalksResumesThePositionBeforeTheMove) {
    setBoard({"1......b.", "", "", "", "", "", "", "", "3"});
    probe.setScore(42);
    probe.setPlayTime(75);
    const BoardText before = board();
    tapCell(0, 0);
    tapCell(8, 8);
    ASSERT_TRUE(probe.moving());
    restartAndResume();
    EXPECT_EQ(board(), before);
    EXPECT_EQ(probe.score(), 42);
    EXPECT_EQ(probe.playTime(), 75);
    EXPECT_FALSE(probe.canUndo()) << "the move never happened";
}

TEST_F(StoredGameTest, WhenThePositionKeysCannotBeUsedTheUndoPointIsResumed) {
    struct Case {
        const char* what;
        const char* key;  // the key that is spoiled after the move
        const char* text;
        const char* logged;  // the start of the line that says so; null for none
    } cases[] = {
        {"a damaged position", GameStore::kPosition, "[{\"TYPE\":2,",
         "Stored game: KEY_POSITION is not JSON"},
        {"the undo point of another game (an older copy wrote it)", "KEY_LOAD", nullptr,
         "Stored game: KEY_POSITION belongs to another game"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        enter(false);
        setBoard(kGrowth);
        probe.setScore(30);
        move(0, 0, 0, 1);
        h.restart();
        const std::string text =
            c.text ? c.text : JSONUtils::gI()->JSONStringFromArray(ktest::recordOf(kLine));
        const BoardText undoPoint = c.text ? kGrowth : kLine;
        store()->setStringForKey(c.key, text);
        ASSERT_TRUE(store()->flush());
        h.clearLog();
        restartAndResume();
        EXPECT_EQ(board(), undoPoint);
        EXPECT_EQ(probe.score(), 30);
        EXPECT_FALSE(probe.canUndo());
        EXPECT_TRUE(h.logContains(c.logged));
    }
}

// The undo point's count names the undo point it was written with. An older copy that played on
// from the same file writes its own undo point and no count: the count there is another game's,
// and the game is counted afresh. A file from before there was a base keeps its count.
TEST_F(StoredGameTest, TheCountOfAnotherUndoPointIsNotTaken) {
    for (bool olderCopy : {true, false}) {
        SCOPED_TRACE(olderCopy ? "an older copy played on" : "a file from before the base");
        enter(false);
        setBoard(kGrowth);
        move(0, 0, 0, 1);
        move(0, 1, 0, 3);
        ASSERT_EQ(probe.tally().moves, 2);
        h.restart();
        if (olderCopy) {
            store()->setStringForKey("KEY_LOAD",
                                     JSONUtils::gI()->JSONStringFromArray(ktest::recordOf(kLine)));
        } else {
            store()->setStringForKey("KEY_LOAD_BASE", "");
        }
        ASSERT_TRUE(store()->flush());
        h.clearLog();
        restartAndResume();
        EXPECT_EQ(probe.tally().moves, olderCopy ? 0 : 2);
        EXPECT_EQ(h.logContains("Stored game: KEY_LOAD_GAME belongs to another game; the game is "
                                "counted afresh"),
                  olderCopy);
        if (olderCopy) {
            EXPECT_EQ(board(), kLine);
        }
    }
}

TEST_F(StoredGameTest, AnOlderSettingsFileResumesAsBeforeAndKeepsItsClockFromThenOn) {
    writeOlderSettings({"12", "", "....c"}, 17, 300);
    h.clearLog();
    restartAndResume();
    EXPECT_EQ(board(), ktest::normal({"12", "", "....c"}));
    EXPECT_EQ(probe.score(), 17);
    EXPECT_EQ(probe.playTime(), 300);
    EXPECT_FALSE(probe.canUndo());
    EXPECT_FALSE(h.logContains("Stored game"));

    h.advance(3.0);
    screen->clickMenu(nullptr);
    const int time = probe.playTime();
    ASSERT_GT(time, 300);
    restartAndResume();
    EXPECT_EQ(probe.playTime(), time);
    EXPECT_EQ(store()->getIntegerForKey("KEY_LOAD_TIME", -1), 300)
        << "the undo point keeps the clock of its own moment";
}

TEST_F(StoredGameTest, ADamagedPreviewOrderFallsBackToBoardOrder) {
    setBoard(kGrowth);
    move(0, 0, 0, 1);
    const BoardText left = board();
    h.restart();
    store()->setStringForKey(GameStore::kPositionNext, "[80,80,\"x\",-1,");
    ASSERT_TRUE(store()->flush());
    enter(true);
    EXPECT_EQ(board(), left);
    EXPECT_EQ(previewOrder(), boardOrder(left));
}

// A record shorter than the board fills the first cells and is filled up with empty ones, so undo
// and the next store see a whole board (else a ball moved beyond the record stays after undo);
// one longer than the board loses its extra entries.
TEST_F(StoredGameTest, AShortOrLongRecordBecomesAWholeBoard) {
    const BoardText expected = ktest::normal({"1"});
    for (size_t length : {1u, 40u, 80u, 90u}) {
        SCOPED_TRACE(length);
        VariantVector record = ktest::recordOf({"1"});
        record.resize(length, Variant(ktest::recordEntry(BALL, 5)));
        writeRecord(record);
        restartAndResume();
        ASSERT_EQ(board(), expected);
        EXPECT_EQ(probe.game().record().cells.size(), 81u);

        move(0, 0, 8, 8);
        screen->clickUndo(nullptr);
        EXPECT_EQ(board(), expected);
        EXPECT_EQ(storedBoard(), expected);
        const Variant stored =
            JSONUtils::gI()->valueFromString(store()->getStringForKey("KEY_LOAD", ""));
        ASSERT_EQ(stored.getType(), Variant::Type::VECTOR);
        EXPECT_EQ(stored.asVector().size(), 81u);
    }
}

// The pause panel opened while a ball walks: resume must not open the board before the ball has
// arrived, or a second move would start and the first one's line would never be removed.
TEST_F(StoredGameTest, ResumeDuringTheWalkKeepsTheBoardClosedUntilTheBallArrives) {
    for (bool share : {false, true}) {
        SCOPED_TRACE(share ? "share" : "resume");
        enter(false);
        setBoard({"1111.....", "", "", "", "", "", "", "", "1.......2"});
        probe.setScore(0);
        tapCell(8, 0);
        tapCell(0, 4);  // eight steps up the board and four along
        ASSERT_TRUE(probe.moving());
        screen->clickMenu(nullptr);
        if (share) {
            screen->clickShare(nullptr);
        } else {
            screen->clickResume(nullptr);
        }
        EXPECT_FALSE(probe.takesInput());
        // A second move at once: it waits.
        tapCell(8, 8);
        tapCell(7, 8);
        EXPECT_EQ(cell(8, 8)->getType(), BALL);
        EXPECT_EQ(probe.selectedCell(), nullptr);

        h.advance(1.0);
        EXPECT_TRUE(probe.takesInput());
        EXPECT_EQ(shown(), ktest::normal({"", "", "", "", "", "", "", "", "........2"}));
        EXPECT_EQ(board(), shown());
        EXPECT_EQ(probe.score(), 5);
        h.advance(1.5);  // the shared picture goes out
    }
}
