// `kovrat --solve`: the options that ask for it, the games it plays (the seeds' own deals, one
// after another) and what it prints.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdlib>
#include <string>

#include "app/CommandLine.h"
#include "app/SolveCommand.h"
#include "runtime/TestFiles.h"

using kovrat::CommandLine;
using kovrat::SolveCommand;

TEST(SolveCommand, OptionsAskForGamesSeedsAndABudget) {
    // Values are given both as the next argument and after an equals sign, so both forms are read
    // in one command.
    CommandLine c = CommandLine::parse({"--solve", "--seed", "40", "--games=3", "--budget", "2"});
    ASSERT_TRUE(c.error.empty()) << c.error;
    EXPECT_TRUE(c.solve);
    EXPECT_FALSE(c.scores);
    EXPECT_EQ(c.seed, std::optional<uint32_t>(40u));
    EXPECT_EQ(c.games, std::optional<int>(3));
    EXPECT_EQ(c.budgetMs, std::optional<int>(2));
    EXPECT_FALSE(c.json);
    EXPECT_TRUE(CommandLine::parse({"--solve", "--json"}).json);
    // --json alone still prints the scores.
    CommandLine scores = CommandLine::parse({"--json"});
    EXPECT_TRUE(scores.scores && scores.json && !scores.solve);

    // --games and --budget need --solve, and --solve does not go with --scores. The rest are
    // values out of range or no numbers: 0 games is too few and 1000001 too many, and a budget may
    // be neither negative nor 10001.
    const std::vector<std::vector<std::string>> bad = {
        {"--games", "3"},
        {"--budget", "5"},
        {"--solve", "--scores"},
        {"--solve", "--games=0"},
        {"--solve", "--games=x"},
        {"--solve", "--budget=-1"},
        {"--solve", "--budget=10001"},
        {"--solve", "--games", "1000001"},
    };
    for (const auto& args : bad) {
        // Every list above has at least two entries, which args[1] relies on.
        EXPECT_FALSE(CommandLine::parse(args).error.empty()) << args[0] << " " << args[1];
    }
    // The help gives the solver's own default budget.
    for (const CommandLine::Option& o : CommandLine::options()) {
        if (std::string(o.name) != "--budget") continue;
        // The closing parenthesis ends the number, so that a default of 5 would not be found in
        // "default 50)".
        const std::string budget = "default " + std::to_string(Solver::kDefaultBudgetMs) + ")";
        EXPECT_NE(std::string(o.help).find(budget), std::string::npos) << o.help;
    }
}

TEST(SolveCommand, PlaysTheSeedsOneAfterAnotherAsTheSolverAloneWould) {
    // First seed, number of games, budget: this plays the seeds 7, 8 and 9.
    const std::vector<SolvedGame> games = SolveCommand::play(7, 3, 0);
    ASSERT_EQ(games.size(), 3u);
    // One solver plays all three seeds in the same order as the command. The games can be compared
    // exactly only because a seed and a budget of 0 give the same game each time.
    Solver solver;
    for (size_t i = 0; i < games.size(); ++i) {
        const SolvedGame alone = SolverGames::play(solver, 7 + static_cast<uint32_t>(i), 0);
        EXPECT_EQ(games[i].seed, alone.seed);
        EXPECT_EQ(games[i].score, alone.score);
        EXPECT_EQ(games[i].moves, alone.moves);
        EXPECT_FALSE(games[i].refused);
        EXPECT_GT(games[i].moves, 10);
    }
    // The seeds end where the numbers do.
    EXPECT_EQ(SolveCommand::play(UINT32_MAX, 5, 0).size(), 1u);
    // On another board, with that board's own solver.
    const Rules& small = *Rules::preset("small");
    Solver smallSolver(small);
    // onSmall is a copy, so it does not depend on the list that play() returned.
    const SolvedGame onSmall = SolveCommand::play(3, 1, 0, small).front();
    const SolvedGame alone = SolverGames::play(smallSolver, 3, 0);
    EXPECT_EQ(onSmall.score, alone.score);
    EXPECT_EQ(onSmall.moves, alone.moves);
    EXPECT_FALSE(onSmall.refused);
}

TEST(SolveCommand, PrintsTheGamesAndTheirSummary) {
    const std::vector<SolvedGame> games = SolveCommand::play(1, 2, 0);
    rapidjson::Document doc;
    const std::string text = SolveCommand::json(games);
    ASSERT_FALSE(doc.Parse(text.c_str()).HasParseError()) << text;
    const rapidjson::Value& list = doc["games"];
    ASSERT_TRUE(list.IsArray());
    ASSERT_EQ(list.Size(), 2u);
    for (rapidjson::SizeType i = 0; i < 2; ++i) {
        EXPECT_EQ(list[i]["seed"].GetUint(), games[i].seed);
        EXPECT_EQ(list[i]["score"].GetInt(), games[i].score);
        EXPECT_EQ(list[i]["moves"].GetInt(), games[i].moves);
        // Seed, score and moves are all there is to a game here; a new key has to be added to this
        // count.
        EXPECT_EQ(list[i].MemberCount(), 3u);
    }
    const rapidjson::Value& summary = doc["summary"];
    // With two games the median is the mean of both, so this line and the next expect the same
    // number.
    EXPECT_DOUBLE_EQ(summary["mean"].GetDouble(), (games[0].score + games[1].score) / 2.0);
    EXPECT_DOUBLE_EQ(summary["median"].GetDouble(), (games[0].score + games[1].score) / 2.0);
    EXPECT_EQ(summary["best"].GetInt(), std::max(games[0].score, games[1].score));
    // The speed depends on the machine and the run, so it can only be checked to be above zero.
    EXPECT_GT(summary["movesPerSecond"].GetDouble(), 0.0);

    // Made by hand, so that the exact text can be checked without depending on how well the solver
    // plays.
    SolvedGame g;
    g.seed = 12;
    g.score = 345;
    g.moves = 178;
    EXPECT_EQ(SolveCommand::gameLine(g), "seed 12  score 345  moves 178\n");
    SolvedSummary s;
    s.meanScore = 300.25;
    s.medianScore = 280;
    s.bestScore = 700;
    s.movesPerSecond = 95.5;
    // 300.25 is exact in binary, so rounding it to one decimal is a tie, which goes to the even
    // digit: 300.2 and not 300.3. The number of games is passed in beside the summary.
    EXPECT_EQ(SolveCommand::summaryText(s, 10),
              "10 games: mean 300.2  median 280.0  best 700  moves per second 95.5\n");
}

// The program itself, with no display and a home of its own: it prints the games and leaves the
// home as it found it (no data directory, no log, no settings).
TEST(SolveCommand, TheProgramOpensNoWindowAndTouchesNoFile) {
    // Two folders, because the shell writes the program's output into one of them while the other
    // must stay empty.
    kovrat_test::ScratchDir home, out;
    // env -i starts from an empty environment, so no display variable of the machine running the
    // test reaches the program; it gets only the two given here.
    const std::string command = "env -i HOME=" + home.path() + " XDG_DATA_HOME=" + home.path() +
                                "/data " + KOVRAT_PROGRAM +
                                " --solve --seed 3 --games 2 --budget 0 --json > " + out.path() +
                                "/out.json 2> " + out.path() + "/err.txt";
    // The status is 0 only when the shell could run the program and the program itself ended with
    // 0; otherwise its error output is shown.
    ASSERT_EQ(std::system(command.c_str()), 0) << kovrat_test::readFile(out / "err.txt");
    rapidjson::Document doc;
    const std::string text = kovrat_test::readFile(out / "out.json");
    ASSERT_FALSE(doc.Parse(text.c_str()).HasParseError()) << text;
    ASSERT_EQ(doc["games"].Size(), 2u);
    // Two games from seed 3 on are the seeds 3 and 4.
    EXPECT_EQ(doc["games"][1]["seed"].GetUint(), 4u);
    EXPECT_EQ(kovrat_test::readFile(out / "err.txt"), "");
    EXPECT_TRUE(home.entries().empty());
}
