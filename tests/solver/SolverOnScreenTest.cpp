// The solver's moves played by finger on the real play screen, headless: seeded games to their
// end, each move tapped where a player would tap it. The screen accepts every move, and each game
// goes exactly as the same seed played on the rules alone (the deal of `--seed`, the same draws).
#include <gtest/gtest.h>

#include "screens/PlayScreen.h"
#include "game/model/GameModel.h"
#include "services/GameOptions.h"
#include "solver/Solver.h"
#include "support/Harness.h"
#include "support/PlayProbe.h"

using namespace ktest;

namespace {

// Taps a cell's centre as it is on screen.
void tapCell(Harness& h, const PlayProbe& probe, int index) {
    LineCell* c = probe.cell(index);
    const kovrat::Point2 p = c->getParent()->convertToWorldSpace(c->getPosition());
    h.tap(p.x, p.y);
}

// Frames until the board takes touches again (the walk, a run's removal, a growth).
void waitForTheBoard(Harness& h, const PlayProbe& probe) {
    for (int i = 0; i < 600 && (!probe.takesInput() || probe.moving()); ++i) h.frames(1);
}

}  // namespace

TEST(SolverOnScreen, TwentyGamesPlayedByTapsAreAcceptedMoveForMove) {
    int moves = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        Harness h(360, 640, 1000 + seed);
        // Balls at their targets at once: the moves are what is tested, not the walks.
        GameOptions::setMoveSpeed(MoveSpeed::INSTANT);
        h.runScene(PlayScreen::createScene(PlaySetup::seeded(seed)));
        PlayScreen* screen = PlayScreen::gI();
        ASSERT_NE(screen, nullptr);
        PlayProbe probe(screen);

        // The same seed on the rules alone.
        GameModel model;
        SeededRandom random(seed);
        model.deal(random);
        ASSERT_EQ(probe.board(), textOf(model.position().cells));

        Solver solver;
        int played = 0;
        while (!model.isBoardFull()) {
            waitForTheBoard(h, probe);
            // The solver sees the screen's position, the one a player sees.
            const SolverMove m = solver.pick(probe.game().position(), 0);
            ASSERT_TRUE(m.valid());
            tapCell(h, probe, m.from);
            tapCell(h, probe, m.to);
            h.frames(1);
            ASSERT_EQ(probe.tally().moves, played + 1)
                << "the screen did not take " << m.from << "-" << m.to;
            ++played;
            ASSERT_FALSE(model.move(m.from, m.to, random).refused());
            waitForTheBoard(h, probe);
            ASSERT_EQ(probe.board(), textOf(model.position().cells)) << "after move " << played;
            ASSERT_EQ(probe.score(), model.position().score);
        }
        h.frames(60);
        EXPECT_TRUE(probe.boardFull());
        EXPECT_TRUE(probe.gameOverShown());
        moves += played;
    }
    // Whole games, not a few moves each.
    EXPECT_GT(moves, 20 * 50);
}
