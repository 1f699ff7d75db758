// The solver against the rules: the moves it knows of are the moves the rules allow, its turn is
// the rules' turn, it takes a run when there is one, it repeats itself, and no move it picks is
// refused.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "game/model/GameModel.h"
#include "solver/Solver.h"
#include "solver/SolverBoard.h"
#include "solver/SolverGames.h"
#include "solver/SolverWorker.h"
#include "support/BoardText.h"
#include "support/Bot.h"

using ktest::BoardText;

namespace {

using MoveSet = std::set<std::pair<int, int>>;

GameModel gameOf(const BoardText& board, const Rules& rules = Rules()) {
    GameModel game(rules);
    game.load(ktest::entriesOf(board, rules.boardSize), 0, 0);
    return game;
}

// Every (ball, cell) pair the rules find a route for.
MoveSet rulesMoves(const GameModel& game) {
    MoveSet moves;
    const int n = game.rules().cellCount();
    for (int from = 0; from < n; ++from) {
        if (game.position().at(from).type != BALL) continue;
        for (int to = 0; to < n; ++to) {
            if (game.position().at(to).type == BALL) continue;
            if (!game.route(from, to).empty()) moves.insert({from, to});
        }
    }
    return moves;
}

MoveSet solverMoves(Solver& solver, const GameModel& game) {
    MoveSet moves;
    for (const SolverMove& m : solver.legalMoves(game.position())) {
        EXPECT_TRUE(moves.insert({m.from, m.to}).second)
            << "listed twice: " << m.from << "-" << m.to;
    }
    return moves;
}

// Positions met in seeded games of the random bot, every few moves.
template <class Visit>
void seededPositions(const Rules& rules, uint32_t seeds, int every, Visit&& visit) {
    for (uint32_t seed = 1; seed <= seeds; ++seed) {
        GameModel game(rules);
        SeededRandom random(seed);
        game.deal(random);
        ktest::Bot bot(seed);
        for (int turn = 0; !game.isBoardFull(); ++turn) {
            if (turn % every == 0) visit(game);
            const ktest::BotMove m = bot.pick(game);
            if (!m.steps) break;
            game.move(m.from, m.to, random);
        }
    }
}

Rules smallRules() {
    Rules r;
    r.boardSize = 7;
    r.colours = 4;
    r.runLength = 4;
    r.openingBalls = 5;
    r.previews = 2;
    return r;
}

}  // namespace

TEST(SolverMoves, EveryCellABallCanWalkToAndNoOther) {
    struct Case {
        const char* name;
        BoardText board;
        size_t moves;  // how many the rules allow
    };
    const Case cases[] = {
        {"an empty board", {}, 0},
        {"one ball goes anywhere", {"....1"}, 80},
        {"a ball walled into the corner by others, which can go out", {"12", "3"}, 2 * 78},
        // The middle ball and its four corners leave two cells no route reaches but their own
        // neighbours' (left and above the middle).
        {"no way through a diagonal gap", {"1.2", ".3.", "4.5"}, 2 + 75 + 76 + 75 + 74},
        {"a wall of balls across the board splits it",
         {"....1....", "", "222222222", "", "3"},
         17 + 9 * (17 + 53) + 53},
        {"preview balls are cells to go to", {"1a", "b"}, 80},
        {"a full board but one cell",
         {"01234567.", "123456701", "234567012", "345670123", "456701234", "567012345", "670123456",
          "701234567", "012345670"},
         2},
        {"a crowded board with one room of three cells",
         {"0123.4567", "123..4560", "234567012", "345670123", "456701234", "567012345", "670123456",
          "701234567", "012345670"},
         6 * 3},
    };
    Solver solver;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GameModel game = gameOf(c.board);
        const MoveSet rules = rulesMoves(game);
        EXPECT_EQ(solverMoves(solver, game), rules);
        // The count checks the case itself (the rules' side), so that a case cannot drift into
        // one that shows nothing.
        EXPECT_EQ(rules.size(), c.moves);
    }
}

TEST(SolverMoves, AgreeWithTheRulesAllThroughSeededGames) {
    for (const Rules& rules : {Rules(), smallRules()}) {
        SCOPED_TRACE(rules.boardSize);
        Solver solver(rules);
        int positions = 0;
        seededPositions(rules, 12, 3, [&](const GameModel& game) {
            ++positions;
            ASSERT_EQ(solverMoves(solver, game), rulesMoves(game)) << positions;
        });
        EXPECT_GT(positions, 40);
    }
}

// The solver's board plays a move and the draws after it exactly as the rules do: fed the same
// random numbers, it ends on the same cells, preview balls (in order) and score.
TEST(SolverBoard, PlaysATurnAsTheRulesDo) {
    for (const Rules& rules : {Rules(), smallRules()}) {
        SCOPED_TRACE(rules.boardSize);
        Solver solver(rules);
        int turns = 0, runs = 0, displaced = 0;
        seededPositions(rules, 10, 2, [&](const GameModel& game) {
            const std::vector<SolverMove> moves = solver.legalMoves(game.position());
            // A spread of the moves, and every one onto a preview ball or making a run.
            const SolverBoard start(rules, game.position());
            for (size_t i = 0; i < moves.size(); ++i) {
                const SolverMove& m = moves[i];
                const bool ontoPreview = game.position().at(m.to).type == NEXT;
                const bool run = start.wouldComplete(start.framed(m.from), start.framed(m.to));
                if (i % 37 != 0 && !ontoPreview && !run) continue;
                GameModel played = game;
                SeededRandom random(static_cast<uint32_t>(i) + 99);
                SeededRandom same = random;
                const TurnResult turn = played.move(m.from, m.to, random);
                ASSERT_FALSE(turn.refused());

                SolverBoard board(rules, game.position());
                const SolverBoard::Outcome o =
                    board.playDrawn(board.framed(m.from), board.framed(m.to),
                                    [&same](int n) { return same.next() % n; });
                const Position& want = played.position();
                ASSERT_EQ(o.points + game.position().score, want.score);
                EXPECT_EQ(o.line, turn.arrival.removed());
                EXPECT_EQ(o.displaced, turn.targetWasNext && !turn.arrival.removed());
                for (int cell = 0; cell < rules.cellCount(); ++cell) {
                    const Cell& c = want.at(cell);
                    const int8_t got = board.at(board.framed(cell));
                    ASSERT_EQ(got, c.type == BALL ? c.colour + 1 : 0) << "cell " << cell;
                }
                std::vector<std::pair<int, int>> previews, wanted;
                for (const SolverBoard::Preview& p : board.previews()) {
                    previews.push_back({board.unframed(p.cell), p.colour});
                }
                for (int cell : want.previews) wanted.push_back({cell, want.at(cell).colour});
                ASSERT_EQ(previews, wanted);
                ++turns;
                runs += o.line ? 1 : 0;
                displaced += o.displaced ? 1 : 0;
            }
        });
        // The games went through all three kinds of turn.
        EXPECT_GT(turns, 200);
        EXPECT_GT(runs, 0);
        EXPECT_GT(displaced, 10);
    }
}

TEST(Solver, MakesARunWhenOneCanBeMade) {
    struct Case {
        const char* name;
        BoardText board;
    };
    const Case cases[] = {
        {"four in a row and a ball of the colour beside the gap", {"1111.", "....1"}},
        {"the ball that completes it walks a long way round",
         {"2222.", "56565656.", "", ".65656565", "2"}},
        {"up the anti-diagonal", {"....5", "...5.", "..5..", "", "5", "", "", "", "......5"}},
        {"the gap holds a preview ball of another colour",
         {"6666c", "", "", "", "", "", "", "", "6"}},
        {"only one of the balls of the colour can reach the gap",
         {"7777.0...", "...1.0...", "...070...", "....1....", "", "", "", "", "7.......7"}},
        {"a run among threats of other colours",
         {"11.22.33.", "11.22.33.", "11.22.33.", "1..2..3..", "", "", "", "", "3"}},
    };
    Solver solver;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int budget : {0, Solver::kDefaultBudgetMs}) {
            GameModel game = gameOf(c.board);
            const SolverMove m = solver.pick(game.position(), budget);
            ASSERT_TRUE(m.valid());
            SeededRandom random(1);
            const TurnResult turn = game.move(m.from, m.to, random);
            ASSERT_FALSE(turn.refused()) << m.from << "-" << m.to;
            EXPECT_TRUE(turn.arrival.removed()) << m.from << "-" << m.to;
        }
    }
}

TEST(Solver, PicksTheSameMoveForTheSamePositionAndBudget) {
    Solver reused;
    int positions = 0;
    seededPositions(Rules(), 4, 5, [&](const GameModel& game) {
        ++positions;
        for (int budget : {0, 3, Solver::kDefaultBudgetMs}) {
            Solver fresh;
            const SolverMove a = fresh.pick(game.position(), budget);
            const int64_t judged = fresh.boardsJudged();
            const SolverMove b = reused.pick(game.position(), budget);
            ASSERT_EQ(a, b) << "budget " << budget;
            EXPECT_EQ(reused.boardsJudged(), judged);
            // The budget is kept to within one look further.
            if (budget > 0) {
                EXPECT_LE(judged, (budget + 2) * Solver::kBoardsPerMs);
            }
        }
    });
    EXPECT_GE(positions, 20);
}

// Nothing to move: an empty board, a full one.
TEST(Solver, SaysSoWhenNoBallCanMove) {
    Solver solver;
    EXPECT_FALSE(solver.pick(gameOf({}).position()).valid());
    BoardText full(9, "012345670");
    EXPECT_FALSE(solver.pick(gameOf(full).position()).valid());
}

// Whole games on the rules and on a smaller board with other rules: every move picked is one the
// rules accept, and the games end with the board full.
TEST(Solver, EveryMoveItPicksIsAccepted) {
    for (const Rules& rules : {Rules(), smallRules()}) {
        SCOPED_TRACE(rules.boardSize);
        Solver solver(rules);
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            // The budget changes which move is picked, not where the moves come from: one game
            // looks further, the others play what they see at once.
            const SolvedGame g = SolverGames::play(solver, seed, seed == 1 ? 1 : 0);
            EXPECT_FALSE(g.refused) << "seed " << seed;
            EXPECT_GT(g.moves, 20) << "seed " << seed;
        }
    }
}

TEST(SolverGames, SummaryOfScoresAndLengths) {
    std::vector<SolvedGame> games;
    for (int score : {40, 10, 30, 20, 100}) {
        SolvedGame g;
        g.score = score;
        g.moves = score * 2;
        g.seconds = 0.5;
        games.push_back(g);
    }
    games[1].refused = true;
    const SolvedSummary s = SolverGames::summarize(games);
    EXPECT_DOUBLE_EQ(s.meanScore, 40.0);
    EXPECT_DOUBLE_EQ(s.medianScore, 30.0);
    // Nine tenths of the way from the lowest to the highest of five: between 40 and 100.
    EXPECT_DOUBLE_EQ(s.p90Score, 76.0);
    EXPECT_EQ(s.bestScore, 100);
    EXPECT_DOUBLE_EQ(s.medianMoves, 60.0);
    EXPECT_EQ(s.bestMoves, 200);
    EXPECT_DOUBLE_EQ(s.movesPerSecond, 400.0 / 2.5);
    EXPECT_EQ(s.refused, 1);
    games.pop_back();
    EXPECT_DOUBLE_EQ(SolverGames::summarize(games).medianScore, 25.0);
    EXPECT_EQ(SolverGames::summarize({}).bestScore, 0);
}

namespace {

// Polls the worker as a screen does once a frame, for at most a few seconds.
std::optional<SolverMove> awaitAnswer(SolverWorker& worker) {
    for (int i = 0; i < 5000; ++i) {
        if (std::optional<SolverMove> m = worker.answer()) return m;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}

}  // namespace

TEST(SolverWorker, AnswersWhatTheSolverPicksAndOnlyTheLastQuestion) {
    std::vector<Position> positions;
    seededPositions(Rules(), 2, 9,
                    [&](const GameModel& game) { positions.push_back(game.position()); });
    ASSERT_GE(positions.size(), 6u);
    SolverWorker worker;
    Solver solver;
    for (const Position& p : positions) {
        worker.ask(p, 2);
        const std::optional<SolverMove> m = awaitAnswer(worker);
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(*m, solver.pick(p, SolverWorker::budgetFor(2)));
        EXPECT_FALSE(worker.waiting());
        // Taken once.
        EXPECT_FALSE(worker.answer().has_value());
    }
    // Questions one after another faster than they are answered: the last one's answer comes,
    // and no other after it.
    for (const Position& p : positions) worker.ask(p, Solver::kDefaultBudgetMs);
    const std::optional<SolverMove> last = awaitAnswer(worker);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(*last,
              solver.pick(positions.back(), SolverWorker::budgetFor(Solver::kDefaultBudgetMs)));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(worker.answer().has_value());
}

TEST(SolverWorker, AWithdrawnQuestionIsNeverAnswered) {
    GameModel game;
    SeededRandom random(5);
    game.deal(random);
    SolverWorker worker;
    worker.ask(game.position(), Solver::kDefaultBudgetMs);
    worker.withdraw();
    EXPECT_FALSE(worker.waiting());
    // Longer than the thinking takes.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(worker.answer().has_value());
    // A worker let go while it thinks waits for the move and ends.
    {
        SolverWorker busy;
        busy.ask(game.position(), Solver::kDefaultBudgetMs);
    }
    // No ball to move: an invalid move is the answer.
    worker.ask(GameModel().position());
    const std::optional<SolverMove> none = awaitAnswer(worker);
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->valid());
}
