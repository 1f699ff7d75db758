// Taking back the last move, and the clock of the game.
#include "engine/base/Random.h"
#include "engine/scene/Label.h"
#include "game/PlayFixture.h"

using namespace kovrat;
using ktest::BoardText;
using Sounds = std::vector<std::string>;

namespace {
// Both fixtures add no state to PlayFixture; they only give the undo tests and the clock tests
// names of their own to run by.
class Undo : public ktest::PlayFixture {};
class Clock : public ktest::PlayFixture {};
}  // namespace

TEST_F(Undo, AfterALineTheLineAndTheScoreComeBack) {
    const BoardText start = ktest::normal({"1111.....", "", "1"});
    setBoard(start);
    probe.setScore(30);
    // The ball from row 2 fills column 4 of row 0 and completes five in a row, so the score goes
    // from 30 to 35.
    move(2, 0, 0, 4);
    // Stops here if the move scored nothing, since the undo would then have no line or score to
    // bring back.
    ASSERT_EQ(probe.score(), 35);
    h.clearSounds();
    screen->clickUndo(nullptr);
    EXPECT_EQ(board(), start);
    EXPECT_EQ(probe.score(), 30);
    EXPECT_EQ(probe.scoreLabel()->getString(), "00030");
    EXPECT_FALSE(probe.canUndo());
    EXPECT_EQ(h.sounds(), (Sounds{"sound/click.wav"}));
}

// No line is made by this move, so the three preview balls grow and three new ones are drawn. The
// count is 3 both before and after the undo, so the test compares the cells themselves.
TEST_F(Undo, AfterGrowthThePreviewBallsShrinkAndTheNewOnesGo) {
    const BoardText start =
        ktest::normal({"1.......", "", "", "", "....c", "", "", "", "e.......f"});
    setBoard(start);
    move(0, 0, 0, 1);
    ASSERT_EQ(cell(4, 4)->getType(), BALL);
    ASSERT_EQ(probe.nextCells().size(), 3u);
    screen->clickUndo(nullptr);
    EXPECT_EQ(board(), start);
    // The list and the top bar follow the restored preview balls, in board order.
    ASSERT_EQ(probe.nextCells().size(), 3u);
    EXPECT_EQ(probe.nextCells()[0], cell(4, 4));
    EXPECT_EQ(probe.nextCells()[1], cell(8, 0));
    EXPECT_EQ(probe.nextCells()[2], cell(8, 8));
    // Letters count from 'a' as 0, so c, e and f are the colours 2, 4 and 5. previewBall counts
    // its places from 1, while nextCells starts at 0.
    EXPECT_EQ(probe.previewBall(1)->getTag(), 2);
    EXPECT_EQ(probe.previewBall(2)->getTag(), 4);
    EXPECT_EQ(probe.previewBall(3)->getTag(), 5);
    EXPECT_EQ(probe.previewBall(3)->getFileName(), "res/skin3/5-hd.png");
}

TEST_F(Undo, OnlyOnceAndNeverWithoutAMove) {
    struct Case {
        const char* when;
        bool resume;
        int moves;  // moves played before the presses
    } cases[] = {{"before the first move", false, 0},
                 {"right after a resume", true, 0},
                 {"a second press", false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        enter(c.resume);
        setBoard({"1........"});
        for (int i = 0; i < c.moves; ++i) move(0, 0, 0, 1);
        // In the last case this press uses up the one undo there is; the press that is checked
        // comes below.
        if (c.moves) screen->clickUndo(nullptr);
        const BoardText before = board();
        const int score = probe.score();
        h.clearSounds();
        screen->clickUndo(nullptr);
        EXPECT_EQ(board(), before);
        EXPECT_EQ(probe.score(), score);
        // A press that takes nothing back still clicks, so the sound is no sign that an undo
        // happened.
        EXPECT_EQ(h.sounds(), (Sounds{"sound/click.wav"}));
    }
}

TEST_F(Undo, RefusedWhileMovingOrPaused) {
    setBoard({"1.......2"});
    move(0, 0, 0, 1);
    // An undo must be on hand, or the presses below would be refused for lack of one and not
    // because of the state.
    ASSERT_TRUE(probe.canUndo());
    // Moving: a long route, the press comes in the middle of it.
    tapCell(0, 8);
    // From corner to opposite corner is at least 16 steps, so the ball is still on its way when
    // undo is pressed.
    tapCell(8, 0);
    ASSERT_FALSE(probe.takesInput());
    BoardText moving = board();
    screen->clickUndo(nullptr);
    EXPECT_EQ(board(), moving);
    // Lets the ball arrive, so that the pause alone is what refuses the next press.
    h.advance(1.0);
    // Paused.
    screen->clickMenu(nullptr);
    BoardText paused = board();
    screen->clickUndo(nullptr);
    EXPECT_EQ(board(), paused);
    screen->clickResume(nullptr);
    // The same press works once the game is resumed: the refused ones did not use up the undo.
    screen->clickUndo(nullptr);
    EXPECT_NE(board(), paused);
}

TEST_F(Undo, TheClockKeepsRunning) {
    setBoard({"1........"});
    h.advance(3.0);
    move(0, 0, 0, 1);
    // Read after the move, so the check does not depend on how long the move itself took. Undo
    // leaves this value alone, unlike the board and the score.
    int time = probe.playTime();
    screen->clickUndo(nullptr);
    EXPECT_EQ(probe.playTime(), time);
    h.advance(1.0);
    EXPECT_EQ(probe.playTime(), time + 1);
}

// Only the text wraps at 24 hours; the counter runs on. From 86399 a tick gives 86400, shown as
// 00:00:00, and 90061 is shown as 01:01:01, which is 3661 seconds past the day.
TEST_F(Clock, TicksAndWraps) {
    struct Case {
        int before;
        const char* shown;
    } cases[] = {{0, "00:00:01"},     {59, "00:01:00"},    {3599, "01:00:00"},
                 {86398, "23:59:59"}, {86399, "00:00:00"}, {86400 + 3661 - 1, "01:01:01"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        probe.setPlayTime(c.before);
        screen->updateTime(5.0f);  // the argument does not count: every tick is one second
        EXPECT_EQ(probe.playTime(), c.before + 1);
        EXPECT_EQ(probe.timeLabel()->getString(), c.shown);
    }
}

TEST_F(Clock, CountsWholeSecondsAndStandsStillWhilePaused) {
    EXPECT_EQ(probe.timeLabel()->getString(), "00:00:00");
    h.advance(0.9);
    EXPECT_EQ(probe.playTime(), 0);
    // 0.9 and 2.2 make 3.1 seconds, of which three are whole.
    h.advance(2.2);
    EXPECT_EQ(probe.playTime(), 3);
    EXPECT_EQ(probe.timeLabel()->getString(), "00:00:03");
    screen->clickMenu(nullptr);
    h.advance(60.0);
    EXPECT_EQ(probe.playTime(), 3);
    screen->clickResume(nullptr);
    // 4.1 seconds of running time in all give 4; the paused minute adds nothing.
    h.advance(1.0);
    EXPECT_EQ(probe.playTime(), 4);
}

TEST_F(Clock, AResumeStartsFromTheStoredTime) {
    setBoard({"1........"});
    // Set before the move, because the start of a move is what stores the time that the resume
    // reads back.
    probe.setPlayTime(3599);
    move(0, 0, 0, 1);
    h.restart();
    enter(true);
    EXPECT_EQ(probe.playTime(), 3599);
    // Shown at once, not from the first tick on.
    EXPECT_EQ(probe.timeLabel()->getString(), "00:59:59");
    h.advance(1.0);
    EXPECT_EQ(probe.timeLabel()->getString(), "01:00:00");
    // A new game from the pause panel starts its clock from nothing, also on the screen.
    screen->clickMenu(nullptr);
    screen->clickNewGame(nullptr);
    EXPECT_EQ(probe.playTime(), 0);
    EXPECT_EQ(probe.timeLabel()->getString(), "00:00:00");
}
