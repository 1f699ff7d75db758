// A hint in the session, with no screen: when it may be asked for, which answers it shows, what
// takes it off the board, and the mark it leaves on the game for good.
#include <gtest/gtest.h>

#include "game/PlaySession.h"
#include "support/BoardText.h"

namespace {

using Command = PlaySession::Command;
using Kind = PlaySession::Command::Kind;
using Played = PlaySession::Outcome::Kind;

class SessionHint : public ::testing::Test {
protected:
    void SetUp() override { setBoard({"1.....2", "", "", "", "", "", "", "", "3"}); }

    void setBoard(const ktest::BoardText& rows) {
        session.loadBoard(ktest::entriesOf(rows), 0, 0);
        session.startBoard();
    }
    PlaySession::Outcome run(const Command& c) { return session.command(c); }
    PlaySession::Outcome ask() { return run(Command::of(Kind::Hint)); }

    SeededRandom unseeded{7};
    PlaySession session{unseeded};
};

}  // namespace

TEST_F(SessionHint, AskedOnAnOpenBoardOnly) {
    EXPECT_EQ(ask().kind, Played::HintAsked);
    EXPECT_TRUE(session.hintWanted());
    // With a ball selected too.
    ASSERT_TRUE(run(Command::select(0)).taken());
    EXPECT_EQ(ask().kind, Played::HintAsked);
    // Not while a ball walks, nor under the pause panel, nor on a full board.
    ASSERT_EQ(run(Command::moveTo(2)).kind, Played::MoveStarted);
    EXPECT_FALSE(ask().taken());
    ASSERT_NE(session.arrive(), nullptr);
    ASSERT_TRUE(run(Command::of(Kind::Pause)).taken());
    EXPECT_FALSE(ask().taken());
    ASSERT_TRUE(run(Command::of(Kind::Resume)).taken());
    setBoard(ktest::BoardText(9, "012345670"));
    EXPECT_FALSE(ask().taken());
    EXPECT_FALSE(session.hintWanted());
}

TEST_F(SessionHint, ShowsAWantedMoveTheRulesAllowAndMarksTheGame) {
    EXPECT_FALSE(session.showHint(0, 1)) << "not asked for";
    ASSERT_TRUE(ask().taken());
    // Answers the rules would refuse: no ball there, onto a ball, off the board.
    EXPECT_FALSE(session.showHint(1, 2));
    EXPECT_FALSE(session.showHint(0, 6));
    EXPECT_FALSE(session.showHint(0, 81));
    // A board laid out afresh drops the question.
    setBoard({"12", "3"});
    EXPECT_FALSE(session.hintWanted());
    ASSERT_TRUE(ask().taken());
    // No route: the ball in the corner is walled in.
    EXPECT_FALSE(session.showHint(0, 5));
    EXPECT_FALSE(session.tally().hinted);
    EXPECT_TRUE(session.hintWanted());

    EXPECT_TRUE(session.showHint(1, 5));
    ASSERT_TRUE(session.hint().has_value());
    EXPECT_EQ(session.hint()->from, 1);
    EXPECT_EQ(session.hint()->to, 5);
    EXPECT_FALSE(session.hintWanted());
    EXPECT_TRUE(session.tally().hinted);
    // Shown once: a second answer to the same question is not.
    EXPECT_FALSE(session.showHint(2, 9));
    // Nothing was played.
    EXPECT_EQ(ktest::textOf(session.game().position().cells)[0], "12.......");
}

TEST_F(SessionHint, TheNextCommandTakesItOffOrDropsItOnItsWay) {
    struct Case {
        const char* name;
        Command command;
        bool answered;  // the answer came before the command
    };
    const Case cases[] = {
        {"a cursor key", Command::of(Kind::CursorDown), true},
        {"a touch on an empty cell", Command::touch(40), true},
        {"a selection", Command::select(0), true},
        {"the pause panel", Command::of(Kind::Pause), true},
        {"the sound key", Command::of(Kind::Sound), true},
        {"a command before the answer", Command::of(Kind::CursorUp), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setBoard({"1.....2", "", "", "", "", "", "", "", "3"});
        run(Command::of(Kind::Resume));
        ASSERT_TRUE(ask().taken());
        if (c.answered) {
            ASSERT_TRUE(session.showHint(0, 1));
        }
        ASSERT_TRUE(run(c.command).taken());
        EXPECT_FALSE(session.hint().has_value());
        EXPECT_FALSE(session.hintWanted());
        EXPECT_FALSE(session.showHint(0, 1));
    }
    // A command the phase refuses leaves the hint where it is.
    setBoard({"1.....2", "", "", "", "", "", "", "", "3"});
    ASSERT_TRUE(ask().taken());
    ASSERT_TRUE(session.showHint(0, 1));
    EXPECT_FALSE(run(Command::of(Kind::Undo)).taken());
    EXPECT_TRUE(session.hint().has_value());
}

TEST_F(SessionHint, AGamePlayedWithAHintStaysMarked) {
    session.newGame(11u);
    session.deal();
    session.startBoard();
    ASSERT_TRUE(ask().taken());
    int from = -1, to = -1;
    for (int i = 0; i < 81 && from < 0; ++i) {
        if (session.game().position().at(i).type != BALL) continue;
        const std::vector<bool> reach = session.game().reachable(i);
        for (int j = 0; j < 81; ++j) {
            if (reach[static_cast<size_t>(j)]) {
                from = i;
                to = j;
                break;
            }
        }
    }
    ASSERT_TRUE(session.showHint(from, to));
    // The hinted move played, then taken back: still a game played with a hint.
    ASSERT_TRUE(run(Command::select(from)).taken());
    ASSERT_EQ(run(Command::moveTo(to)).kind, Played::MoveStarted);
    ASSERT_NE(session.arrive(), nullptr);
    EXPECT_TRUE(session.tally().hinted);
    ASSERT_EQ(run(Command::of(Kind::Undo)).kind, Played::Undone);
    EXPECT_TRUE(session.tally().hinted);

    // Resumed: the stored mark comes back with the game.
    SavedGame saved;
    saved.undoPoint.record = ktest::entriesOf(ktest::textOf(session.game().position().cells));
    saved.undoPointGame = session.undoPointGame();
    saved.hinted = true;
    PlaySession resumed{unseeded};
    resumed.resume(saved, std::nullopt);
    EXPECT_TRUE(resumed.tally().hinted);
    saved.hinted = false;
    resumed.resume(saved, std::nullopt);
    EXPECT_FALSE(resumed.tally().hinted);

    // A new game starts unmarked.
    session.newGame(std::nullopt);
    EXPECT_FALSE(session.tally().hinted);
}
