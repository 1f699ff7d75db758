// The session's one way in, with no screen: what each phase lets through, what a touch, a move, an
// undo and the panels' commands do to the game and report, and how a stored game resumes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/PlaySession.h"
#include "support/BoardText.h"

namespace {

using Command = PlaySession::Command;
using Kind = PlaySession::Command::Kind;
using Played = PlaySession::Outcome::Kind;
using Phase = PlaySession::Phase;

class Session : public ::testing::Test {
protected:
    // A ball at the top-left with room to move, two more far away.
    void SetUp() override { setBoard({"1.....2", "", "", "", "", "", "", "", "3"}); }

    // The board as a resume would build it, laid out and open for input.
    void setBoard(const ktest::BoardText& rows, int score = 0) {
        session.loadBoard(ktest::entriesOf(rows), score, 0);
        session.startBoard();
    }
    ktest::BoardText board() const { return ktest::textOf(session.game().position().cells); }
    PlaySession::Outcome run(const Command& c) { return session.command(c); }
    // A move from one cell to another, its ball arrived.
    void move(int from, int to) {
        ASSERT_EQ(run(Command::select(from)).kind, Played::Selected);
        ASSERT_EQ(run(Command::moveTo(to)).kind, Played::MoveStarted);
        ASSERT_NE(session.arrive(), nullptr);
    }

    SeededRandom unseeded{7};
    PlaySession session{unseeded};
};

}  // namespace

TEST_F(Session, EachPhaseLetsThroughWhatItAllows) {
    struct Case {
        Phase phase;
        bool select, moveTo, deselect, undo, skin, options, aside;
    };
    const Case cases[] = {
        // Idle after a move (undo is there to take), Selected, Moving, Paused, and the game-over
        // panel, under which the board still plays.
        {Phase::Idle, true, false, false, true, true, false, false},
        {Phase::Selected, true, true, true, true, true, false, false},
        {Phase::Moving, false, false, false, false, false, false, false},
        {Phase::Paused, false, false, false, false, false, true, false},
        {Phase::Over, true, false, false, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.phase));
        setBoard({"1.....2", "", "", "", "", "", "", "", "3"});
        run(Command::of(Kind::Resume));
        move(0, 2);
        if (c.phase == Phase::Selected || c.phase == Phase::Moving) {
            ASSERT_TRUE(run(Command::select(2)).taken());
        }
        if (c.phase == Phase::Moving) {
            ASSERT_TRUE(run(Command::moveTo(3)).taken());
        }
        if (c.phase == Phase::Paused) {
            ASSERT_TRUE(run(Command::of(Kind::Pause)).panelOpened);
        }
        bool pauseClosed = true;
        if (c.phase == Phase::Over) {
            ASSERT_TRUE(session.endGame(pauseClosed));
        }
        ASSERT_EQ(session.phase(), c.phase);

        EXPECT_EQ(session.accepts(Kind::Select), c.select);
        EXPECT_EQ(session.accepts(Kind::Touch), c.select);
        EXPECT_EQ(session.accepts(Kind::MoveTo), c.moveTo || c.select);
        EXPECT_EQ(session.accepts(Kind::Options), c.options);
        EXPECT_EQ(session.accepts(Kind::PanelAside), c.aside);
        // What the gate lets through still has to make sense on the board.
        EXPECT_EQ(run(Command::of(Kind::Deselect)).taken(), c.deselect);
        if (c.deselect) {
            ASSERT_TRUE(run(Command::select(2)).taken());
        }
        const ktest::BoardText before = board();
        EXPECT_EQ(run(Command::moveTo(44)).taken(), c.moveTo);
        if (c.moveTo) {
            session.arrive();
        } else {
            EXPECT_EQ(board(), before);
        }
        EXPECT_EQ(run(Command::select(72)).taken(), c.select);
        EXPECT_EQ(run(Command::of(Kind::Skin)).taken(), c.skin);
        session.skinCooledDown();
        EXPECT_EQ(run(Command::of(Kind::Undo)).taken(), c.undo);
        // The panels' own buttons always work.
        EXPECT_TRUE(session.accepts(Kind::Pause));
        EXPECT_TRUE(session.accepts(Kind::NewGame));
        session.arrive();
    }
}

TEST_F(Session, ATouchSelectsPutsDownRefusesOrMoves) {
    // Balls on 0, 2, 9, 11 and 19; the free cell 1 is reachable from 9 round by 10.
    setBoard({"1.3", "2.4", ".5"});
    struct Step {
        int cell;
        Played played;
        int previous;  // the outcome's `previous`
        int selectedAfter;
    };
    const Step steps[] = {
        {40, Played::Touched, -1, -1},    // a free cell with nothing selected
        {0, Played::Selected, -1, 0},     // a ball
        {2, Played::Selected, 0, 2},      // another ball: the first is put down
        {2, Played::PutDown, -1, -1},     // the selected one again
        {9, Played::Selected, -1, 9},     //
        {1, Played::MoveStarted, 9, -1},  // a free cell a route leads to
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.cell);
        const PlaySession::Outcome out = run(Command::touch(s.cell));
        EXPECT_EQ(out.kind, s.played);
        EXPECT_EQ(out.touched, s.cell);
        EXPECT_EQ(out.previous, s.previous);
        EXPECT_EQ(session.selected(), s.selectedAfter);
        // A touch takes the keyboard's cursor along.
        EXPECT_EQ(session.cursor(), s.cell);
    }
    const std::unique_ptr<TurnResult> turn = session.arrive();
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn->from, 9);
    EXPECT_EQ(turn->to, 1);

    // Walled in: refused, and the ball stays selected.
    setBoard({"12", "3"});
    ASSERT_EQ(run(Command::select(0)).kind, Played::Selected);
    const PlaySession::Outcome refused = run(Command::moveTo(40));
    EXPECT_EQ(refused.kind, Played::MoveRefused);
    EXPECT_EQ(refused.cell, 40);
    EXPECT_EQ(refused.previous, 0);
    EXPECT_EQ(session.selected(), 0);
    EXPECT_FALSE(session.moving());
    // Off the board, or nothing to send: refused.
    EXPECT_FALSE(run(Command::touch(81)).taken());
    EXPECT_FALSE(run(Command::touch(-1)).taken());
    EXPECT_EQ(run(Command::select(0)).kind, Played::Reselected);
}

TEST_F(Session, AMoveMarksTheUndoPointAndUndoTakesTheTurnBackWithItsDraws) {
    // A seeded game: undo puts its source back, so the same move gives the same turn again.
    session.newGame(2026u);
    session.startBoard();
    session.deal();
    const Position dealt = session.game().position();
    const std::string dealtCount = session.undoPointGame();
    int from = -1, to = -1;
    for (int i = 0; i < 81 && from < 0; ++i) {
        if (dealt.at(i).type != BALL) continue;
        for (int j = 0; j < 81; ++j) {
            if (dealt.at(j).type == EMPTY && !session.game().route(i, j).empty()) {
                from = i, to = j;
                break;
            }
        }
    }
    ASSERT_GE(from, 0);
    run(Command::select(from));
    const PlaySession::Outcome out = run(Command::moveTo(to));
    ASSERT_EQ(out.kind, Played::MoveStarted);
    ASSERT_NE(out.turn, nullptr);
    // The undo point is the position before the move, with the count of then.
    EXPECT_EQ(session.game().record().cells, dealt.cells);
    EXPECT_EQ(session.undoPointGame(), dealtCount);
    EXPECT_EQ(session.tally().moves, 1);
    EXPECT_NE(session.currentGame(), dealtCount);
    const std::unique_ptr<TurnResult> first = session.arrive();
    const Position after = session.game().position();

    EXPECT_EQ(run(Command::of(Kind::Undo)).kind, Played::Undone);
    EXPECT_EQ(session.game().position().cells, dealt.cells);
    EXPECT_EQ(session.tally().moves, 0);
    EXPECT_EQ(session.tally().undos, 1);
    EXPECT_FALSE(session.accepts(Kind::Undo)) << "once per move";
    move(from, to);
    EXPECT_EQ(session.game().position().cells, after.cells);
}

TEST_F(Session, PanelsPauseAndTheGameEnd) {
    // The pause panel holds the board; a second pause opens nothing more.
    PlaySession::Outcome out = run(Command::of(Kind::Pause));
    EXPECT_TRUE(out.panelOpened);
    EXPECT_EQ(session.panel(), PlaySession::Panel::Pause);
    EXPECT_FALSE(session.tick()) << "the clock stands still";
    EXPECT_FALSE(run(Command::of(Kind::Pause)).panelOpened);
    EXPECT_EQ(run(Command::of(Kind::Resume)).kind, Played::Resumed);
    EXPECT_EQ(session.panel(), PlaySession::Panel::None);
    EXPECT_TRUE(session.tick());

    // The last ball still walking under a pause panel: the game-over panel takes its place.
    ASSERT_TRUE(run(Command::select(0)).taken());
    ASSERT_TRUE(run(Command::moveTo(1)).taken());
    run(Command::of(Kind::Pause));
    session.arrive();
    bool pauseClosed = false;
    EXPECT_TRUE(session.endGame(pauseClosed));
    EXPECT_TRUE(pauseClosed);
    EXPECT_EQ(session.phase(), Phase::Over);
    // A pause over it opens no panel, yet holds the game; ending again shows nothing new.
    EXPECT_FALSE(run(Command::of(Kind::Pause)).panelOpened);
    EXPECT_EQ(session.phase(), Phase::Paused);
    EXPECT_FALSE(session.endGame(pauseClosed));
    EXPECT_FALSE(pauseClosed);
    run(Command::of(Kind::Resume));
    // With the game over, the new-game question is not asked.
    ASSERT_TRUE(session.endGame(pauseClosed));
    EXPECT_EQ(run(Command::of(Kind::AskNewGame)).kind, Played::NewGame);
    EXPECT_EQ(session.panel(), PlaySession::Panel::None);
    EXPECT_EQ(run(Command::of(Kind::AskNewGame)).kind, Played::AskNewGame);

    // A modal holds the game as the pause panel does, without a panel.
    session.openModal();
    EXPECT_EQ(session.phase(), Phase::Paused);
    EXPECT_FALSE(session.accepts(Kind::Options));
    session.closeModal();
    EXPECT_EQ(session.phase(), Phase::Idle);
}

TEST_F(Session, TheCursorStaysOnTheBoardAndPressTouchesItsCell) {
    EXPECT_EQ(session.cursor(), 40);
    for (int i = 0; i < 6; ++i) run(Command::of(Kind::CursorUp));
    for (int i = 0; i < 6; ++i) run(Command::of(Kind::CursorLeft));
    EXPECT_EQ(session.cursor(), 0);
    const PlaySession::Outcome press = run(Command::of(Kind::CursorPress));
    EXPECT_EQ(press.kind, Played::Selected);
    EXPECT_EQ(press.touched, 0);
    for (int i = 0; i < 12; ++i) run(Command::of(Kind::CursorDown));
    for (int i = 0; i < 12; ++i) run(Command::of(Kind::CursorRight));
    const PlaySession::Outcome last = run(Command::of(Kind::CursorRight));
    EXPECT_EQ(last.kind, Played::CursorMoved);
    EXPECT_EQ(last.cell, 80);
    // A finger held on the board puts the cursor on its cell; the same cell again, or one off
    // the board, is no news.
    const PlaySession::Outcome slid = run(Command::cursorTo(12));
    EXPECT_EQ(slid.kind, Played::CursorMoved);
    EXPECT_EQ(slid.cell, 12);
    EXPECT_FALSE(run(Command::cursorTo(12)).taken());
    EXPECT_FALSE(run(Command::cursorTo(81)).taken());
    EXPECT_FALSE(run(Command::cursorTo(-1)).taken());
    EXPECT_EQ(session.cursor(), 12);
    run(Command::cursorTo(80));
    run(Command::of(Kind::Pause));
    EXPECT_FALSE(run(Command::of(Kind::CursorUp)).taken());
    EXPECT_FALSE(run(Command::cursorTo(3)).taken());
    EXPECT_EQ(session.cursor(), 80);
}

TEST_F(Session, AStoredGameResumesWithItsCountAndSource) {
    // A seeded game three moves on, with its draws: its source goes on where it stood.
    PlaySession played(unseeded);
    played.newGame(99u);
    played.startBoard();
    played.deal();
    for (int moves = 0; moves < 3;) {
        const Position& p = played.game().position();
        bool moved = false;
        for (int i = 0; i < 81 && !moved; ++i) {
            if (p.at(i).type != BALL) continue;
            for (int j = 0; j < 81 && !moved; ++j) {
                if (p.at(j).type == BALL || played.game().route(i, j).empty()) continue;
                played.command(Command::select(i));
                moved = played.command(Command::moveTo(j)).kind == Played::MoveStarted;
            }
        }
        ASSERT_TRUE(moved);
        played.arrive();
        ++moves;
    }
    auto stored = [](const Position& p) {
        SavedGame::Stored s;
        for (const Cell& c : p.cells) s.record.push_back(RecordEntry{c.type, c.colour, true});
        s.previews = p.previews;
        s.score = p.score;
        s.playTime = p.playTime;
        return s;
    };
    SavedGame saved;
    saved.undoPoint = stored(played.game().record());
    saved.undoPointGame = played.undoPointGame();
    saved.hasLeft = true;
    saved.left = stored(played.game().position());
    saved.leftGame = played.currentGame();
    saved.canUndo = true;

    PlaySession resumed(unseeded);
    EXPECT_TRUE(resumed.resume(saved, std::nullopt));
    EXPECT_EQ(resumed.game().position().cells, played.game().position().cells);
    EXPECT_EQ(resumed.game().position().previews, played.game().position().previews);
    EXPECT_EQ(resumed.tally().moves, 3);
    EXPECT_EQ(resumed.tally().seed, std::optional<uint32_t>(99u));
    EXPECT_EQ(resumed.random().draws(), played.random().draws());
    EXPECT_TRUE(resumed.game().canUndo());

    // A count of another game at the position left is not taken: the undo point's stays.
    SavedGame foreign = saved;
    foreign.leftGame = "1 0 5 30 0 0 0 0 0";
    PlaySession other(unseeded);
    other.resume(foreign, std::nullopt);
    EXPECT_EQ(other.tally().moves, 2);
    // A game stored before there was a count resumes with a fresh one and the unseeded source.
    SavedGame old = saved;
    old.undoPointGame.clear();
    old.hasLeft = false;
    PlaySession older(unseeded);
    EXPECT_FALSE(older.resume(old, 5u));
    EXPECT_FALSE(older.tally().seed.has_value());
    EXPECT_EQ(older.tally().moves, 0);
    EXPECT_EQ(older.game().position().cells, played.game().record().cells);
}

TEST_F(Session, ANewGameOrAResumeOnAnotherBoardTakesItsSize) {
    const Rules& large = *Rules::preset("large");
    session.newGame(large, 11u);
    session.startBoard();
    const Deal deal = session.deal();
    EXPECT_EQ(session.rules().id, "large");
    EXPECT_EQ(session.game().position().cells.size(), 121u);
    EXPECT_EQ(deal.balls.size(), static_cast<size_t>(large.openingBalls));
    EXPECT_EQ(deal.previews.size(), static_cast<size_t>(large.previews));
    EXPECT_EQ(session.cursor(), 60) << "the middle of an 11 x 11 board";
    EXPECT_EQ(session.tally().rules, "large");
    for (int i = 0; i < 10; ++i) run(Command::of(Kind::CursorRight));
    EXPECT_EQ(session.cursor(), 65);

    // A stored game names its board; an id that names none resumes as the classic board.
    SavedGame saved;
    saved.rules = "small";
    saved.undoPoint.record = ktest::entriesOf({"1"}, 7);
    PlaySession resumed(unseeded);
    resumed.resume(saved, std::nullopt);
    EXPECT_EQ(resumed.rules().id, "small");
    EXPECT_EQ(resumed.game().position().cells.size(), 49u);
    EXPECT_EQ(resumed.tally().rules, "small");
    saved.rules = "huge";
    resumed.resume(saved, std::nullopt);
    EXPECT_EQ(resumed.rules().id, "classic");
}

TEST(Rules, ThePresetsAreTheClassicBoardAndTwoOthers) {
    const std::vector<Rules>& boards = Rules::presets();
    ASSERT_EQ(boards.size(), 3u);
    EXPECT_EQ(boards[0].id, "classic");
    // The classic board is the game as it has always been played.
    const Rules classic;
    EXPECT_EQ(boards[0].boardSize, classic.boardSize);
    EXPECT_EQ(boards[0].colours, 8);
    EXPECT_EQ(boards[0].previews, 3);
    EXPECT_EQ(Rules::preset("small")->boardSize, 7);
    EXPECT_EQ(Rules::preset("large")->boardSize, 11);
    EXPECT_EQ(Rules::preset("huge"), nullptr);
    EXPECT_EQ(Rules::presetOrClassic("huge").id, "classic");
    // Every board has pictures for its colours and room for its opening balls and previews.
    for (const Rules& r : boards) {
        EXPECT_LE(r.colours, 8) << r.id;
        EXPECT_LT(r.openingBalls + r.previews, r.cellCount()) << r.id;
    }
}

// An undo under the game-over panel brings the game back: N asks again, as for any game in
// progress; the game ended once more, it does not.
TEST_F(Session, AGameBroughtBackUnderTheGameOverPanelIsAskedAbout) {
    move(0, 2);
    bool pauseClosed = false;
    ASSERT_TRUE(session.endGame(pauseClosed));
    ASSERT_EQ(session.phase(), Phase::Over);
    ASSERT_EQ(run(Command::of(Kind::Undo)).kind, Played::Undone);
    ASSERT_EQ(session.phase(), Phase::Over) << "the panel stays over the board";
    EXPECT_EQ(run(Command::of(Kind::AskNewGame)).kind, Played::AskNewGame);
    move(0, 2);
    session.endGame(pauseClosed);
    EXPECT_EQ(run(Command::of(Kind::AskNewGame)).kind, Played::NewGame);
}
