// The hint on the play screen, by its key and its button: the solver's move shown as the route from
// the ball to its cell and nothing played, gone with the next command, and the game marked as
// played with a hint through a restart.
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "ScreenFixture.h"
#include "engine/runtime/Keys.h"
#include "engine/runtime/SettingsStore.h"
#include "play/BoardMarks.h"
#include "services/GameHistory.h"
#include "services/GameOptions.h"
#include "solver/Solver.h"

using namespace kovrat;

namespace {

// Frames pass while the solver thinks on its thread (real time, which the harness's clock does
// not wait for); at most a few seconds.
void waitForHint(ktest::Harness& h, const PlayScreen* p) {
    for (int i = 0; i < 3000 && probeOf(p).marks()->hintShown().empty(); ++i) {
        h.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The hint as the marks show it: the ball, then its route to the target.
std::vector<int> expectedHint(const PlayScreen* p) {
    const SolverMove m = Solver().pick(p->game().position());
    std::vector<int> cells{m.from};
    for (int c : p->game().route(m.from, m.to)) cells.push_back(c);
    return cells;
}

}  // namespace

TEST_F(ScreenTest, TheHintShowsTheSolversMoveUntilTheNextCommand) {
    launch();
    startNewGame();
    PlayScreen* p = play();
    ASSERT_NE(p, nullptr);
    const ktest::BoardText before = probeOf(p).board();
    const std::vector<int> expected = expectedHint(p);
    ASSERT_GE(expected.size(), 2u);

    h.pressKey(keyOf('i'));
    waitForHint(h, p);
    EXPECT_EQ(probeOf(p).marks()->hintShown(), expected);
    // Shown, not played: the board, the selection and the count are as they were.
    EXPECT_EQ(probeOf(p).board(), before);
    EXPECT_EQ(probeOf(p).selected(), -1);
    EXPECT_EQ(probeOf(p).tally().moves, 0);
    EXPECT_TRUE(probeOf(p).tally().hinted);
    EXPECT_TRUE(SettingsStore::getInstance()->getBoolForKey("KEY_LOAD_HINTED", false));
    // Pointing elsewhere is no command: the hint stays.
    h.hover(10, 10);
    EXPECT_EQ(probeOf(p).marks()->hintShown(), expected);

    // The next command takes it off.
    h.pressKey(Key::Down);
    EXPECT_TRUE(probeOf(p).marks()->hintShown().empty());

    // The button asks for the same move.
    tapButton("res/btn_hint.png");
    waitForHint(h, p);
    EXPECT_EQ(probeOf(p).marks()->hintShown(), expected);
    // Playing the suggested move clears the hint as the ball is selected.
    tapCell(expected.front());
    EXPECT_TRUE(probeOf(p).marks()->hintShown().empty());
    tapCell(expected.back());
    h.advance(0.6);
    EXPECT_EQ(probeOf(p).tally().moves, 1);

    // The mark outlives the program: the resumed game is still one played with a hint.
    restartProgram();
    tapButton("res/btn_resume.png");
    h.advance(0.25);
    ASSERT_NE(play(), nullptr);
    EXPECT_TRUE(probeOf(play()).tally().hinted);
}

TEST_F(ScreenTest, AHintAskedAndOvertakenByAMoveIsNeverShown) {
    launch();
    startNewGame();
    PlayScreen* p = play();
    ASSERT_NE(p, nullptr);
    const std::vector<int> expected = expectedHint(p);
    // The key and, in the same frame, a move: the answer comes too late and is dropped.
    h.pressKey(keyOf('i'));
    tapCell(expected.front());
    tapCell(expected.back());
    for (int i = 0; i < 200; ++i) {
        h.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(probeOf(p).marks()->hintShown().empty());
    EXPECT_FALSE(probeOf(p).tally().hinted);
    EXPECT_EQ(probeOf(p).tally().moves, 1);
    // A new game is not a game played with a hint.
    EXPECT_FALSE(SettingsStore::getInstance()->getBoolForKey("KEY_LOAD_HINTED", true));
}

// The game played with a hint to its end: its record in the history says so, in the file too.
TEST_F(ScreenTest, AFinishedGameThatUsedAHintIsRecordedAsSuch) {
    for (bool hint : {false, true}) {
        SCOPED_TRACE(hint ? "with a hint" : "without");
        resumeNearlyFullGame(40, 100);
        PlayScreen* p = play();
        ASSERT_NE(p, nullptr);
        std::vector<int> move = {0, 1};
        if (hint) {
            tapButton("res/btn_hint.png");
            waitForHint(h, p);
            move = probeOf(p).marks()->hintShown();
            ASSERT_GE(move.size(), 2u);
        }
        tapCell(move.front());
        tapCell(move.back());
        h.advance(0.3);
        ASSERT_TRUE(probeOf(p).boardFull());
        const std::vector<GameRecord>& games = GameHistory::getInstance()->games();
        ASSERT_EQ(games.size(), 1u);
        EXPECT_EQ(games.back().hinted, hint);
        ASSERT_TRUE(GameHistory::getInstance()->waitWritten());
        std::ifstream file(h.dataDir() + GameHistory::kFileName);
        const std::string text((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
        EXPECT_EQ(text.find(" hint=1\n") != std::string::npos, hint) << text;
        TearDownGame();
    }
}

// A new game on another board from the same screen: the hint is the solver's for that board.
TEST_F(ScreenTest, TheHintFollowsTheBoardOfANewGame) {
    launch();
    startNewGame();
    PlayScreen* p = play();
    ASSERT_NE(p, nullptr);
    h.pressKey(keyOf('i'));
    waitForHint(h, p);
    ASSERT_FALSE(probeOf(p).marks()->hintShown().empty());
    for (const char* board : {"small", "large"}) {
        SCOPED_TRACE(board);
        GameOptions::setBoard(board);
        ASSERT_TRUE(p->command(PlayScreen::Command::of(PlayScreen::Command::Kind::NewGame)));
        h.advance(0.5);
        ASSERT_EQ(p->game().rules().id, board);
        const SolverMove m = Solver(p->game().rules()).pick(p->game().position());
        h.pressKey(keyOf('i'));
        waitForHint(h, p);
        const std::vector<int> shown = probeOf(p).marks()->hintShown();
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown.front(), m.from);
        EXPECT_EQ(shown.back(), m.to);
    }
}
