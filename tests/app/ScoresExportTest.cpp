// `kovrat --scores` and `--scores --json`: the table and the statistics for people who keep their
// own records.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <climits>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/ScoresExport.h"
#include "runtime/TestFiles.h"
#include "services/GameHistory.h"

using kovrat::CommandLine;
using kovrat_test::exists;
using kovrat_test::ScratchDir;

namespace {

// One game whose other numbers follow from its score, so that a test can work them out: a score of
// 300 gives 900 seconds and 150 moves. The runs of 5 and 6 count as two lines removed with a
// longest run of 6, whatever the score.
GameRecord game(int score, int64_t finishedAt, std::optional<uint32_t> seed) {
    GameRecord g;
    g.score = score;
    g.finishedAt = finishedAt;
    g.seconds = score * 3;
    g.moves = score / 2;
    g.undos = 1;
    g.seed = seed;
    g.countRun(5);
    g.countRun(6);
    return g;
}

// A history of twelve games in a folder; the best is the seeded game of 2026-12-24.
void playTwelve(const std::string& dir) {
    // The tests read the folder as soon as this returns, so they count on the records being in the
    // file once the history has gone out of scope.
    GameHistory history(dir + "/games.txt");
    // Scores 10 to 20, which add up to 165, finished one second apart from 2025-12-17 19:33:20
    // UTC. They go in lowest first and the best comes last, so a table kept in the order of
    // playing would fail the tests.
    for (int i = 0; i < 11; ++i) history.add(game(10 + i, 1766000000 + i, std::nullopt));
    history.add(game(300, 1798111647, 20261224u));
}

std::string printed(const std::string& dir, bool json, const std::string& rules = "") {
    testing::internal::CaptureStdout();
    // EXPECT and not ASSERT: a fatal check returns without a value, which this function cannot do,
    // and the capture begun above has to be ended before another can start.
    EXPECT_EQ(ScoresExport::print(dir, json, rules), 0);
    return testing::internal::GetCapturedStdout();
}

}  // namespace

// Twelve games go in. The table stops at ten, while the statistics still count all twelve, so the
// scores 10 and 11 show only in the second half.
TEST(ScoresExport, JsonHoldsTheTableBestFirstAndTheStatistics) {
    ScratchDir dir;
    playTwelve(dir.path());
    const std::string text = printed(dir.path(), true);
    rapidjson::Document doc;
    ASSERT_FALSE(doc.Parse(text.c_str()).HasParseError()) << text;
    ASSERT_TRUE(doc.HasMember("classic")) << text;
    const rapidjson::Value& table = doc["classic"]["table"];
    ASSERT_TRUE(table.IsArray());
    ASSERT_EQ(table.Size(), 10u);
    const rapidjson::Value& first = table[0];
    EXPECT_EQ(first["score"].GetInt(), 300);
    // This is 1798111647 in UTC. The JSON dates do not follow the local time zone, so no TZ is set
    // here as it is for the text.
    EXPECT_STREQ(first["date"].GetString(), "2026-12-24T11:27:27Z");
    EXPECT_EQ(first["seconds"].GetInt(), 900);
    EXPECT_EQ(first["moves"].GetInt(), 150);
    EXPECT_EQ(first["lines"].GetInt(), 2);
    EXPECT_EQ(first["longest_run"].GetInt(), 6);
    EXPECT_EQ(first["seed"].GetUint(), 20261224u);
    // Second place goes to an unseeded game: its seed is written as null, not left out.
    EXPECT_TRUE(table[1]["seed"].IsNull());
    for (rapidjson::SizeType i = 1; i < table.Size(); ++i) {
        EXPECT_LE(table[i]["score"].GetInt(), table[i - 1]["score"].GetInt());
    }
    const rapidjson::Value& stats = doc["classic"]["stats"];
    EXPECT_EQ(stats["games"].GetInt(), 12);
    // 465 points over 12 games, which is 38.75.
    EXPECT_DOUBLE_EQ(stats["average"].GetDouble(), (165 + 300) / 12.0);
    // With an even count the median is the mean of the two middle scores: of 10 to 20 and 300, the
    // sixth and seventh are 15 and 16.
    EXPECT_DOUBLE_EQ(stats["median"].GetDouble(), 15.5);
    EXPECT_EQ(stats["best"].GetInt(), 300);
    EXPECT_EQ(stats["seconds"].GetInt(), (165 + 300) * 3);
    EXPECT_EQ(stats["lines"].GetInt(), 24);
    EXPECT_EQ(stats["longest_run"].GetInt(), 6);
}

TEST(ScoresExport, TextListsTheSameTable) {
    ScratchDir dir;
    playTwelve(dir.path());
    // The table shows the player's own dates.
    std::string text;
    {
        // 19:33 UTC is already the next day in zones five hours or more ahead, which would change
        // the dates expected below. The zone is therefore pinned, and tzset() makes the C library
        // read the changed variable.
        kovrat_test::EnvOverride tz("TZ", std::string("UTC0"));
        tzset();
        text = printed(dir.path(), false);
    }
    // The override ended with the block, so TZ has to be read again; otherwise later tests would
    // still run with UTC.
    tzset();
    // Rank, score, date, 900 seconds as a time, moves, lines, longest run, undos and seed. The
    // spaces belong to the check, since they keep the columns in line.
    EXPECT_NE(text.find("   1     300  2026-12-24  00:15:00    150      2    6      1  20261224"),
              std::string::npos)
        << text;
    // 300 takes the first place and 20 down to 12 the other nine, so the tenth row is the game of
    // 12 points.
    EXPECT_NE(text.find("  10      12  2025-12-17"), std::string::npos) << text;
    // With spaces on both sides this finds a row of rank 11 and also the score 11, which comes
    // twelfth.
    EXPECT_EQ(text.find("  11  "), std::string::npos) << "ten rows only\n" << text;
    EXPECT_NE(text.find("games played   12\n"), std::string::npos);
    EXPECT_NE(text.find("best score     300\n"), std::string::npos);
}

// Each board's games are its own: the small board's table holds only its games, in the order
// the boards are chosen from, the classic one first; --rules asks for one board.
TEST(ScoresExport, EveryBoardHasItsOwnTableTheClassicOneFirst) {
    ScratchDir dir;
    playTwelve(dir.path());
    {
        // A board's games are kept in a file of their own, named by fileName(). The block ends
        // before anything is printed, as in playTwelve().
        GameHistory small(dir / GameHistory::fileName("small"));
        GameRecord g = game(77, 1798111647, 5u);
        // game() does not set the rules, so the board is named here to match the file.
        g.rules = "small";
        small.add(g);
    }
    const std::string text = printed(dir.path(), false);
    const size_t classic = text.find("Classic board, 9 x 9\n"),
                 small = text.find("Small board, 7 x 7\n"),
                 large = text.find("Large board, 11 x 11\n");
    // These have to stop the test: substr() below throws when its start is npos.
    ASSERT_NE(classic, std::string::npos) << text;
    ASSERT_NE(small, std::string::npos) << text;
    ASSERT_NE(large, std::string::npos) << text;
    EXPECT_LT(classic, small);
    EXPECT_LT(small, large);
    // The small board's one game is in its table, and in no other.
    const std::string smallPart = text.substr(small, large - small);
    EXPECT_NE(smallPart.find("games played   1\n"), std::string::npos) << smallPart;
    EXPECT_NE(smallPart.find("best score     77\n"), std::string::npos) << smallPart;
    // The spaces tie the number to a column of the table and not to digits inside a longer number.
    EXPECT_EQ(text.substr(classic, small - classic).find(" 77 "), std::string::npos);
    EXPECT_NE(text.substr(large).find("(no finished game yet)"), std::string::npos);

    rapidjson::Document doc;
    const std::string json = printed(dir.path(), true);
    ASSERT_FALSE(doc.Parse(json.c_str()).HasParseError()) << json;
    std::vector<std::string> keys;
    // RapidJSON keeps members in the order of the text, so the list shows the order in which the
    // boards were written, not just which ones are there.
    for (const auto& member : doc.GetObject()) keys.push_back(member.name.GetString());
    EXPECT_EQ(keys, (std::vector<std::string>{"classic", "small", "large"}));
    EXPECT_EQ(doc["small"]["stats"]["games"].GetInt(), 1);
    EXPECT_EQ(doc["small"]["table"][0]["score"].GetInt(), 77);
    EXPECT_EQ(doc["classic"]["stats"]["games"].GetInt(), 12);

    const std::string onlySmall = printed(dir.path(), true, "small");
    // Parsing again replaces what the document held, so the member count below is of this output
    // alone.
    ASSERT_FALSE(doc.Parse(onlySmall.c_str()).HasParseError()) << onlySmall;
    EXPECT_EQ(doc.MemberCount(), 1u);
    EXPECT_TRUE(doc.HasMember("small"));
}

TEST(ScoresExport, AGameLeftUnfinishedIsCountedApartAndIsNoScore) {
    ScratchDir dir;
    {
        GameHistory history(dir / "games.txt");
        history.add(game(40, 1766000000, std::nullopt));
        // 700 is far above the finished 40, so it would take first place and the best score if it
        // were treated as a score.
        GameRecord left = game(700, 1766000100, std::nullopt);
        left.unfinished = true;
        history.add(left);
    }
    rapidjson::Document doc;
    const std::string json = printed(dir.path(), true);
    ASSERT_FALSE(doc.Parse(json.c_str()).HasParseError()) << json;
    ASSERT_EQ(doc["classic"]["table"].Size(), 1u);
    EXPECT_EQ(doc["classic"]["table"][0]["score"].GetInt(), 40);
    EXPECT_EQ(doc["classic"]["stats"]["games"].GetInt(), 1);
    EXPECT_EQ(doc["classic"]["stats"]["unfinished"].GetInt(), 1);
    EXPECT_EQ(doc["classic"]["stats"]["best"].GetInt(), 40);
    const std::string text = printed(dir.path(), false);
    // Both lines are searched for as one text, so the unfinished games must come straight after
    // the games played.
    EXPECT_NE(text.find("games played   1\n  unfinished     1\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("700"), std::string::npos) << text;
}

TEST(ScoresExport, AnEmptyHistoryGivesAnEmptyTableAndNoFolder) {
    ScratchDir dir;
    const std::string none = dir / "never-played";
    rapidjson::Document doc;
    const std::string text = printed(none, true);
    ASSERT_FALSE(doc.Parse(text.c_str()).HasParseError()) << text;
    for (const char* board : {"classic", "small", "large"}) {
        ASSERT_TRUE(doc.HasMember(board)) << text;
        EXPECT_EQ(doc[board]["table"].Size(), 0u);
        for (const char* key :
             {"games", "average", "median", "best", "seconds", "lines", "longest_run"}) {
            // GetDouble() takes whole numbers too, so one check serves the counts as well as the
            // average and the median, which must be 0 and not the result of dividing by no games.
            EXPECT_EQ(doc[board]["stats"][key].GetDouble(), 0) << board << " " << key;
        }
    }
    EXPECT_NE(printed(none, false).find("games played   0\n"), std::string::npos);
    // Looking at the scores makes no data directory.
    EXPECT_FALSE(exists(none));
}

// Looking at the scores never changes the folder, whatever the history there: a damaged one is
// the running game's to set aside.
TEST(ScoresExport, ReadingTheScoresChangesNothingInTheFolder) {
    ScratchDir dir;
    kovrat_test::writeFile(dir / "games.txt", "not a history\n");
    // Capturing starts before the print, so that the complaint about the header is caught; it must
    // come exactly once.
    kovrat_test::LogCapture log;
    EXPECT_NE(printed(dir.path(), false).find("(no finished game yet)"), std::string::npos);
    EXPECT_EQ(
        log.count("GameHistory: damaged game history " + (dir / "games.txt") + " (bad header)"), 1);
    // The damaged file keeps its name and gets no neighbour, such as a copy or a temporary file.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"games.txt"});
    EXPECT_EQ(kovrat_test::readFile(dir / "games.txt"), "not a history\n");
}

// What an edited history may hold: totals at the top of their range are printed as they are, not
// wrapped round to negatives, and a date too far off for the calendar is shown as dashes.
TEST(ScoresExport, NumbersAtTheEndsOfTheirRange) {
    ScratchDir dir;
    const std::string top = std::to_string(INT64_MAX);
    std::string text = "kovrat-games 1\nearlier";
    // Nine totals at INT64_MAX, 9223372036854775807. The file lists a game as well, yet the games
    // played must still come out as exactly that number.
    for (int i = 0; i < 9; ++i) text += " " + top;
    // A game of 50 points finished at INT64_MAX, with 60 seconds, 20 moves and again INT64_MAX
    // lines removed.
    text += "\ngame 50 " + top + " 60 20 0 1 - " + top + " 0 0 0 0\ncount 1\n";
    kovrat_test::writeFile(dir / "games.txt", text);
    const std::string printedText = printed(dir.path(), false);
    for (const std::string& line :
         {"   1      50  ----------  00:01:00     20  " + top, "games played   " + top + "\n",
          "lines removed  " + top + "\n"}) {
        EXPECT_NE(printedText.find(line), std::string::npos) << line << "\n" << printedText;
    }
    rapidjson::Document doc;
    const std::string json = printed(dir.path(), true);
    ASSERT_FALSE(doc.Parse(json.c_str()).HasParseError()) << json;
    const rapidjson::Value& classic = doc["classic"];
    // Where the text shows dashes, the JSON has null.
    EXPECT_TRUE(classic["table"][0]["date"].IsNull());
    EXPECT_EQ(classic["stats"]["games"].GetInt64(), INT64_MAX);
    EXPECT_EQ(classic["stats"]["lines"].GetInt64(), INT64_MAX);
}

TEST(CommandLine, ReadsTheSeedAndTheScoresSwitches) {
    CommandLine seeded = CommandLine::parse({"--seed", "20261224"});
    EXPECT_TRUE(seeded.error.empty()) << seeded.error;
    EXPECT_EQ(seeded.seed, std::optional<uint32_t>(20261224u));
    EXPECT_EQ(CommandLine::parse({"--seed=4294967295"}).seed, std::optional<uint32_t>(UINT32_MAX));
    // Seed 0 is a seed like any other, so having none is an empty optional and not a zero.
    EXPECT_EQ(CommandLine::parse({"--seed=0"}).seed, std::optional<uint32_t>(0u));
    EXPECT_FALSE(CommandLine::parse({}).seed.has_value());

    CommandLine scores = CommandLine::parse({"--scores", "--json", "--data-dir", "/tmp/k"});
    EXPECT_TRUE(scores.error.empty()) << scores.error;
    EXPECT_TRUE(scores.scores);
    EXPECT_TRUE(scores.json);
    EXPECT_EQ(scores.dataDir, "/tmp/k");
    // --json alone asks for the same.
    EXPECT_TRUE(CommandLine::parse({"--json"}).scores);

    // Each of these must leave an error text. 4294967296 is one more than a seed can hold, 12ab
    // goes on after its digits, --scores takes no value, board names are matched by case, and a
    // seed does not go with the scores.
    const std::vector<std::vector<std::string>> bad = {
        {"--seed"},
        {"--seed", "-1"},
        {"--seed", "4294967296"},
        {"--seed", "12ab"},
        {"--seed", ""},
        {"--seed", "99999999999"},
        {"--json", "--seed=2"},
        {"--scores", "--seed", "3"},
        {"--scores=1"},
        {"--rules"},
        {"--rules", "huge"},
        {"--rules", "Small"},
        {"--rules", ""},
    };
    for (const auto& args : bad) {
        EXPECT_FALSE(CommandLine::parse(args).error.empty()) << args[0] << " " << args.back();
    }
    // The board of new games, with a seed or with the scores.
    for (const char* board : {"classic", "small", "large"}) {
        CommandLine chosen = CommandLine::parse({"--rules", board, "--seed", "5"});
        EXPECT_TRUE(chosen.error.empty()) << chosen.error;
        EXPECT_EQ(chosen.rules, board);
    }
    EXPECT_EQ(CommandLine::parse({"--scores", "--rules=small"}).rules, "small");
    // With no board named the text stays empty, the same value with which printed() asks for every
    // board.
    EXPECT_TRUE(CommandLine::parse({}).rules.empty());
    for (const char* option : {"--seed", "--scores", "--json", "--rules"}) {
        EXPECT_NE(CommandLine::usage("kovrat").find(option), std::string::npos) << option;
    }
}

// A game played with a hint says so: after its seed in the text, as "hint" in the JSON.
TEST(ScoresExport, AGamePlayedWithAHintSaysSo) {
    ScratchDir dir;
    {
        GameHistory history(dir.path() + "/games.txt");
        GameRecord hinted = game(400, 1798111647, 20261224u);
        hinted.hinted = true;
        history.add(hinted);
        history.add(game(100, 1798000000, std::nullopt));
        // Stops here if the writing failed, so that the checks below are about the printing alone.
        ASSERT_TRUE(history.waitWritten());
    }
    const std::string text = printed(dir.path(), false);
    EXPECT_NE(text.find("  20261224  hint\n"), std::string::npos) << text;
    // The first and the last place being the same means that the word occurs once, so neither a
    // heading nor the other game has it. The check above makes sure that it is there at all.
    EXPECT_EQ(text.find("hint"), text.rfind("hint")) << text;
    rapidjson::Document doc;
    const std::string json = printed(dir.path(), true);
    ASSERT_FALSE(doc.Parse(json.c_str()).HasParseError()) << json;
    ASSERT_TRUE(doc.HasMember("classic")) << json;
    const rapidjson::Value& table = doc["classic"]["table"];
    ASSERT_EQ(table.Size(), 2u);
    EXPECT_TRUE(table[0]["hint"].GetBool());
    // The key is written for a game without a hint too, as false, and is not left out.
    EXPECT_FALSE(table[1]["hint"].GetBool());
}
