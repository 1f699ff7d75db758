// The play screen's one way in: what each phase lets through, and what the commands for the
// coming keyboard play (select, move to, deselect, the cursor) do.
#include "engine/runtime/Touch.h"
#include "engine/scene/ParticleSystem.h"
#include "game/PlayFixture.h"

using namespace kovrat;
using Command = PlayScreen::Command;
using Kind = PlayScreen::Command::Kind;
using Phase = PlayScreen::Phase;

namespace {

class Commands : public ktest::PlayFixture {
protected:
    // A ball at the top-left with room to move, one that has moved (so undo has something).
    void SetUp() override {
        enter(false);
        setBoard({"1.....2", "", "", "", "", "", "", "", "3"});
    }
    void startMove() {
        ASSERT_TRUE(screen->command(Command::select(0)));
        ASSERT_TRUE(screen->command(Command::moveTo(2)));
    }
};

}  // namespace

TEST_F(Commands, EachPhaseLetsThroughWhatItAllows) {
    struct Case {
        const char* phase;
        bool select, moveTo, deselect, undo, skin;
    };
    const Case cases[] = {
        // Idle after a move (undo is there to take), Selected, Moving, Paused, and the game-over
        // panel, under which the board still plays.
        {"idle", true, false, false, true, true},   {"selected", true, true, true, true, true},
        {"moving", false, false, false, false, false}, {"paused", false, false, false, false, false},
        {"over", true, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        setBoard({"1.....2", "", "", "", "", "", "", "", "3"});
        const std::string phase = c.phase;
        // A finished move first, so that there is something to undo.
        startMove();
        h.advance(0.5);
        if (phase == "selected") {
            ASSERT_TRUE(screen->command(Command::select(2)));
        }
        if (phase == "moving") {
            ASSERT_TRUE(screen->command(Command::select(2)));
            ASSERT_TRUE(screen->command(Command::moveTo(3)));
            ASSERT_EQ(probe.phase(), Phase::Moving);
        }
        if (phase == "paused") screen->clickMenu(nullptr);
        if (phase == "over") screen->initGameOver();
        const Phase expected[] = {Phase::Idle, Phase::Selected, Phase::Moving, Phase::Paused,
                                  Phase::Over};
        EXPECT_EQ(probe.phase(), expected[&c - cases]);
        const ktest::BoardText before = board();
        const int selected = probe.selected();

        EXPECT_EQ(screen->command(Command::of(Kind::Deselect)), c.deselect);
        // A free cell far from everything: only a selected ball may go there.
        if (c.deselect) {
            ASSERT_TRUE(screen->command(Command::select(2)));
        }
        EXPECT_EQ(screen->command(Command::moveTo(44)), c.moveTo);
        if (c.moveTo) {
            h.advance(0.5);
        } else {
            EXPECT_EQ(board(), before);
        }
        EXPECT_EQ(screen->command(Command::select(72)), c.select);
        if (!c.select) {
            EXPECT_EQ(probe.selected(), selected);
        }
        EXPECT_EQ(screen->command(Command::of(Kind::Skin)), c.skin);
        EXPECT_EQ(screen->command(Command::of(Kind::Undo)), c.undo);
        // A touch is taken exactly when a select is.
        Touch touch;
        EXPECT_EQ(screen->onTouchBegan(&touch, nullptr), c.select);
        // Leave the panel for the next case.
        screen->command(Command::of(Kind::NewGame));
        h.advance(0.5);
    }
}

TEST_F(Commands, ABallOnItsWayKeepsTheBoardClosedThroughPauseAndResume) {
    setBoard({"1", "", "", "", "", "", "", "", "........2"});
    ASSERT_TRUE(screen->command(Command::select(0)));
    ASSERT_TRUE(screen->command(Command::moveTo(79)));
    screen->clickMenu(nullptr);
    screen->clickResume(nullptr);
    // Still walking: no second ball may start before this one's turn is over.
    EXPECT_EQ(probe.phase(), Phase::Moving);
    EXPECT_FALSE(screen->command(Command::select(80)));
    EXPECT_FALSE(probe.takesInput());
    h.advance(1.0);
    EXPECT_EQ(probe.phase(), Phase::Idle);
    EXPECT_EQ(shown(), board());
    EXPECT_TRUE(screen->command(Command::select(79)));
}

TEST_F(Commands, SelectMoveToAndDeselect) {
    // Select takes only a ball, and plays the touch's sound but not its flash.
    h.clearSounds();
    EXPECT_FALSE(screen->command(Command::select(1)));
    EXPECT_TRUE(screen->command(Command::select(0)));
    EXPECT_EQ(h.sounds(), std::vector<std::string>{"sound/jump.wav"});
    EXPECT_TRUE(cell(0, 0)->getIsSelected());
    // A ball is no target.
    EXPECT_FALSE(screen->command(Command::moveTo(6)));
    EXPECT_TRUE(screen->command(Command::of(Kind::Deselect)));
    EXPECT_EQ(probe.selected(), -1);
    EXPECT_EQ(probe.phase(), Phase::Idle);
    EXPECT_FALSE(cell(0, 0)->getIsSelected());
    EXPECT_EQ(cell(0, 0)->getSelectEffect(), nullptr);
    // Nothing selected: nothing to send.
    EXPECT_FALSE(screen->command(Command::moveTo(1)));
    EXPECT_FALSE(screen->command(Command::of(Kind::Deselect)));
    // Out of the board: refused.
    EXPECT_FALSE(screen->command(Command::select(81)));
    EXPECT_FALSE(screen->command(Command::touch(-1)));
}

TEST_F(Commands, TheCursorStaysOnTheBoardAndPressTouchesItsCell) {
    EXPECT_EQ(screen->cursor(), 40);
    for (int i = 0; i < 6; ++i) screen->command(Command::of(Kind::CursorUp));
    for (int i = 0; i < 6; ++i) screen->command(Command::of(Kind::CursorLeft));
    EXPECT_EQ(screen->cursor(), 0);
    EXPECT_TRUE(screen->command(Command::of(Kind::CursorPress)));
    EXPECT_EQ(probe.selected(), 0);
    screen->command(Command::of(Kind::CursorRight));
    EXPECT_EQ(screen->cursor(), 1);
    EXPECT_TRUE(screen->command(Command::of(Kind::CursorPress)));
    EXPECT_TRUE(probe.moving());
    for (int i = 0; i < 12; ++i) screen->command(Command::of(Kind::CursorDown));
    for (int i = 0; i < 12; ++i) screen->command(Command::of(Kind::CursorRight));
    EXPECT_EQ(screen->cursor(), 80);
    // The cursor does not move while the pause panel is open.
    screen->clickMenu(nullptr);
    EXPECT_FALSE(screen->command(Command::of(Kind::CursorUp)));
    EXPECT_EQ(screen->cursor(), 80);
}
