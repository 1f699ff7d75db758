// A turn played by tapping the board: selecting, moving, refused moves, moves onto preview balls,
// what is stored when a move starts, and the full board at the end.
#include <fstream>
#include <sstream>
#include <utility>

#include "engine/base/Random.h"
#include "engine/scene/Label.h"
#include "game/PlayFixture.h"

using namespace kovrat;
using ktest::BoardText;
using Sounds = std::vector<std::string>;

namespace {

class Turn : public ktest::PlayFixture {
protected:
    // The file as the flushes asked for so far left it.
    std::string settingsFile() const {
        store()->waitForFlush();
        std::ifstream in(store()->getFilePath(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

}  // namespace

TEST_F(Turn, WhatATapDoesInEachState) {
    // Far apart, so that a move between the corners takes several frames.
    const BoardText start = ktest::normal({"1.......2"});
    struct Case {
        const char* state;
        bool selectFirst, startMove, pause;
        bool claimed;  // the board takes the tap: the tapped ball is selected, with its sound
        bool selectsOtherBall;  // tapping the other ball selects it
    } cases[] = {
        {"idle", false, false, false, true, true},
        {"ball selected", true, false, false, true, true},
        {"moving", true, true, false, false, false},
        {"paused", true, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        setBoard(start);
        if (c.selectFirst) tapCell(0, 0);
        if (c.startMove) {
            tapCell(8, 8);  // 16 steps: 0.16 s
            ASSERT_FALSE(probe.takesInput());
            EXPECT_EQ(probe.selectedCell(), nullptr);
        }
        if (c.pause) screen->clickMenu(nullptr);
        LineCell* before = probe.selectedCell();
        h.clearSounds();
        tapCell(0, 8);
        EXPECT_EQ(h.sounds(), c.claimed ? Sounds{"sound/jump.wav"} : Sounds{});
        EXPECT_EQ(probe.selectedCell(), c.selectsOtherBall ? cell(0, 8) : before);
        if (c.pause) screen->clickResume(nullptr);
        h.advance(0.3);
    }
}

TEST_F(Turn, TapsThatSelectNothing) {
    setBoard({"1b......."});
    // Between two cells, outside the board, on a preview ball, on an empty cell.
    kovrat::Point2 a = worldOf(0, 0), b = worldOf(0, 1);
    h.clearSounds();
    h.tap((a.x + b.x) / 2, a.y);
    h.tap(a.x, a.y + 200);
    tapCell(0, 1);
    tapCell(4, 4);
    EXPECT_EQ(probe.selectedCell(), nullptr);
    EXPECT_TRUE(h.sounds().empty());
    EXPECT_EQ(board(), ktest::normal({"1b......."}));
}

TEST_F(Turn, TouchingTheSelectedBallAgainPutsItDown) {
    setBoard({"1.2"});
    h.clearSounds();
    tapCell(0, 0);
    tapCell(0, 0);
    EXPECT_EQ(probe.selectedCell(), nullptr);
    EXPECT_FALSE(cell(0, 0)->getIsSelected());
    EXPECT_EQ(cell(0, 0)->getSelectEffect(), nullptr);
    EXPECT_EQ(h.sounds(), (Sounds{"sound/jump.wav", "sound/jump.wav"}));
    tapCell(0, 0);
    EXPECT_EQ(probe.selectedCell(), cell(0, 0));
    tapCell(0, 2);
    EXPECT_EQ(probe.selectedCell(), cell(0, 2));
    EXPECT_FALSE(cell(0, 0)->getIsSelected());
    EXPECT_TRUE(cell(0, 2)->getIsSelected());
}

TEST_F(Turn, ARefusedMoveWritesNothing) {
    setBoard({"12.......", "3........"});
    h.advance(0.1);
    ASSERT_TRUE(store()->flush());
    const std::string file = settingsFile();
    const std::string record = store()->getStringForKey("KEY_LOAD", "");
    const bool undo = probe.canUndo();
    tapCell(0, 0);
    h.clearSounds();
    tapCell(5, 5);
    h.advance(0.2);
    EXPECT_EQ(h.sounds(), (Sounds{"sound/cantmove.wav"}));
    EXPECT_EQ(probe.selectedCell(), cell(0, 0));
    EXPECT_TRUE(probe.takesInput());
    EXPECT_EQ(probe.canUndo(), undo);
    EXPECT_EQ(store()->getStringForKey("KEY_LOAD", ""), record);
    EXPECT_EQ(settingsFile(), file);
    EXPECT_EQ(board(), ktest::normal({"12.......", "3........"}));
}

TEST_F(Turn, AOneStepMoveArrivesAfterOneStep) {
    setBoard({"1........"});
    tapCell(0, 0);
    h.clearSounds();
    // Three colours, then three picks far from the start cell (the first empty one).
    Random::script({0, 0, 0, 78, 77, 76});
    Point2 p = worldOf(0, 1);
    h.touchDown(p.x, p.y);
    h.touchUp(p.x, p.y);
    // On its way for one step: the rules have moved it, the cells show it when it arrives.
    EXPECT_EQ(board()[0], ".1.......");
    EXPECT_FALSE(probe.takesInput());
    h.frames(static_cast<int>(std::ceil(LineCell::stepSeconds() * 60.0)) + 1);
    EXPECT_EQ(cell(0, 0)->getType(), EMPTY);
    EXPECT_FALSE(cell(0, 0)->getBall()->isVisible());
    EXPECT_EQ(cell(0, 1)->getType(), BALL);
    EXPECT_TRUE(cell(0, 1)->getBall()->isVisible());
    EXPECT_EQ(cell(0, 1)->getBall()->getFileName(), "res/skin1/1-hd.png");
    EXPECT_TRUE(probe.takesInput());
    EXPECT_EQ(h.sounds(), (Sounds{"sound/move.wav"}));
    EXPECT_EQ(probe.nextCells().size(), 3u);
}

TEST_F(Turn, TheStoreHoldsThePositionBeforeTheMove) {
    setBoard({"1......b.", "", "", "", "", "", "", "", "3"});
    probe.setScore(42);
    probe.setPlayTime(75);
    const BoardText before = board();
    tapCell(0, 0);
    tapCell(8, 8);  // a long way: still moving after this frame
    ASSERT_FALSE(probe.takesInput());
    EXPECT_EQ(storedBoard(), before);
    EXPECT_EQ(store()->getIntegerForKey("KEY_LOAD_TIME", -1), 75);
    EXPECT_EQ(AppUtil::getInstance()->getHighScore("KEY_CURSCORE", -1), 42);
    EXPECT_TRUE(probe.canUndo());
    EXPECT_EQ(probe.game().record().score, 42);
    // On disk too: the program closed during the animation resumes the position before it.
    h.restart();
    enter(true);
    EXPECT_EQ(board(), before);
    EXPECT_EQ(probe.score(), 42);
    EXPECT_EQ(probe.playTime(), 75);
    EXPECT_FALSE(probe.canUndo());
}

TEST_F(Turn, MoveOntoAPreviewBallWithoutALine) {
    setBoard({"1.c......"});
    tapCell(0, 0);
    // The displaced preview ball is placed on the first empty cell, then the preview balls grow
    // and three new ones come, all on the first empty cells.
    Random::script({0, 4, 5, 6, 0, 0, 0});
    tapCell(0, 2);
    h.advance(0.1);
    EXPECT_EQ(Random::scriptedLeft(), 0u);
    EXPECT_EQ(board(), ktest::normal({"2e1fg...."}));
    ASSERT_EQ(probe.nextCells().size(), 3u);
    EXPECT_EQ(probe.nextCells()[0], cell(0, 1));
    EXPECT_EQ(probe.nextCells()[1], cell(0, 3));
    EXPECT_EQ(probe.nextCells()[2], cell(0, 4));
}

TEST_F(Turn, MoveOntoAPreviewBallThatCompletesALine) {
    setBoard({"1111b....", "", "1"});
    probe.setScore(0);
    tapCell(2, 0);
    uint64_t draws = Random::drawCount();
    h.clearSounds();
    tapCell(0, 4);
    h.advance(0.5);
    EXPECT_EQ(Random::drawCount(), draws);
    EXPECT_EQ(board(), ktest::normal({"....b...."}));
    EXPECT_EQ(cell(0, 4)->getBall()->getFileName(), "res/skin1/1.png");
    EXPECT_EQ(probe.score(), 5);
    EXPECT_EQ(probe.scoreLabel()->getString(), "00005");
    ASSERT_EQ(probe.nextCells().size(), 1u);
    EXPECT_EQ(probe.nextCells()[0], cell(0, 4));
    EXPECT_EQ(h.sounds(), (Sounds{"sound/move.wav", "sound/destroy.wav"}));
}

TEST_F(Turn, TheMoveThatFillsTheBoardEndsTheGame) {
    // No free cell: three preview balls, and the corner ball moves onto the one beside it. The
    // displaced preview ball takes the corner and grows with the others.
    BoardText rows = ktest::patternBoard();
    for (auto [r, c] : {std::pair{0, 1}, {4, 4}, {6, 6}}) {
        rows[r][c] = ktest::preview(rows[r][c]);
    }
    setBoard(rows);
    probe.setScore(7);
    tapCell(0, 0);
    tapCell(0, 1);
    h.advance(0.1);
    BoardText full = ktest::patternBoard();
    full[0][0] = '1';
    full[0][1] = '0';
    EXPECT_EQ(board(), full);
    ASSERT_NE(probe.panel(), nullptr);
    EXPECT_FALSE(probe.pausePanelShown());
    EXPECT_TRUE(probe.boardFull());
    EXPECT_TRUE(probe.takesInput());
    EXPECT_EQ(AppUtil::getInstance()->getHighScore("KEY_CURSCORE", -1), 0);
}

TEST_F(Turn, AFingerLiftedAfterThePauseOrDuringAMoveDoesNothing) {
    struct Case {
        const char* what;
        bool pause;       // else another finger starts a move
        int row, column;  // where finger 1 is held
    } cases[] = {{"the pause panel opened meanwhile", true, 4, 4},
                 {"a move started meanwhile", false, 0, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setBoard({"1.......2", "", "", "", "", "", "", "", "........3"});
        tapCell(0, 0);
        // Finger 1 goes down (on a free cell, or on another ball) while the ball is selected.
        Point2 free = worldOf(c.row, c.column);
        h.touchDown(free.x, free.y, 1);
        if (c.pause) {
            screen->clickMenu(nullptr);
        } else {
            tapCell(8, 0);  // finger 0: the selected ball starts a long way down
            ASSERT_FALSE(probe.takesInput());
        }
        const BoardText before = board();
        h.touchUp(free.x, free.y, 1);
        EXPECT_EQ(board(), before);
        EXPECT_EQ(cell(4, 4)->getType(), EMPTY);
        if (c.pause) {
            EXPECT_EQ(probe.selectedCell(), cell(0, 0));
            screen->clickResume(nullptr);
        } else {
            // No ball is selected while one moves.
            EXPECT_EQ(probe.selectedCell(), nullptr);
        }
        h.advance(0.5);
    }
}
