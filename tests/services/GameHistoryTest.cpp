// The record of finished games: kept across a restart, bounded, and a damaged file set aside;
// the table and the statistics made from it, and the seed of the game of the day.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/runtime/SettingsStore.h"
#include "runtime/TestFiles.h"
#include "services/GameHistory.h"
#include "services/ScoreTable.h"
#include "support/Harness.h"
#include "support/LogCapture.h"

using kovrat_test::exists;
using kovrat_test::readFile;
using kovrat_test::ScratchDir;
using kovrat_test::writeFile;

namespace {

// Builds the finished game that the tests vary. The moves follow from the score by whole division,
// 47 for a score of 95, and fields not set here keep the defaults of GameRecord. The 300 seconds
// match the figure fileOf() writes, so the total playing time can be computed as games times 300.
GameRecord game(int score, int64_t finishedAt = 1766570000, int seconds = 300) {
    GameRecord g;
    g.score = score;
    g.finishedAt = finishedAt;
    g.seconds = seconds;
    g.moves = score / 2;
    return g;
}

// A history file of these scores, oldest first, as the game writes it.
std::string fileOf(const std::vector<int>& scores) {
    std::vector<GameRecord> games;
    // Finishing times rise by one second from 1000, so the order in the list is also the order in
    // time.
    for (size_t i = 0; i < scores.size(); ++i) games.push_back(game(scores[i], 1000 + int64_t(i)));
    std::string text = "kovrat-games 1\nearlier 0 0 0 0 0 0 0 0 0\n";
    for (const GameRecord& g : games) {
        // The dash stands for a game without a seed; the damage cases put a number in that place.
        // The five figures after it are the run counts.
        text += "game " + std::to_string(g.score) + " " + std::to_string(g.finishedAt) + " 300 " +
                std::to_string(g.moves) + " 0 1 - 0 0 0 0 0\n";
    }
    // The closing count has to equal the number of game lines, which is how a file cut off between
    // two lines is noticed. For {120, 45} it is "count 2".
    return text + "count " + std::to_string(games.size()) + "\n";
}

// Keeps the order of the games, so one comparison checks both which games are there and how they
// are sorted.
std::vector<int> scoresOf(const std::vector<GameRecord>& games) {
    std::vector<int> scores;
    for (const GameRecord& g : games) scores.push_back(g.score);
    return scores;
}

}  // namespace

TEST(GameHistory, EveryFieldSurvivesARestart) {
    ktest::Harness h;
    GameRecord seeded = game(412, 1766570847, 751);
    seeded.moves = 187;
    seeded.undos = 2;
    seeded.skin = 3;
    // The largest 32-bit seed; one more is refused as damage in a later test.
    seeded.seed = 4294967295u;
    // Three runs counted in all, the longest of 7: lines() and longestRun() are derived from these
    // counts and must come out the same after reading.
    seeded.countRun(5);
    seeded.countRun(5);
    seeded.countRun(7);
    GameRecord plain = game(95);
    plain.seed.reset();
    EXPECT_TRUE(GameHistory::getInstance()->add(seeded));
    EXPECT_TRUE(GameHistory::getInstance()->add(plain));

    h.restart();
    // Without this the games would come from memory and the file would go untested.
    GameHistory::destroyInstance();
    // A reference into the single instance, valid until destroyInstance() at the end of the test.
    const std::vector<GameRecord>& games = GameHistory::getInstance()->games();
    ASSERT_EQ(games.size(), 2u);
    const GameRecord& g = games[0];
    EXPECT_EQ(g.score, 412);
    EXPECT_EQ(g.finishedAt, 1766570847);
    EXPECT_EQ(g.seconds, 751);
    EXPECT_EQ(g.moves, 187);
    EXPECT_EQ(g.undos, 2);
    EXPECT_EQ(g.skin, 3);
    EXPECT_EQ(g.seed, std::optional<uint32_t>(4294967295u));
    EXPECT_EQ(g.lines(), 3);
    EXPECT_EQ(g.longestRun(), 7);
    EXPECT_EQ(games[1].score, 95);
    EXPECT_FALSE(games[1].seed.has_value());
    // Its own file, replaced whole: nothing half-written is left beside it.
    EXPECT_TRUE(exists(h.dataDir() + "games.txt"));
    for (const auto& entry : std::filesystem::directory_iterator(h.dataDir())) {
        // rfind(prefix, 0) looks only at position 0, so npos means that the name does not start
        // with the prefix.
        EXPECT_EQ(entry.path().filename().string().rfind("games.txt.tmp", 0), std::string::npos);
    }
    GameHistory::destroyInstance();
}

// A game that ends again (after an undo, a resume, a restart or a crash) replaces the record of
// its own identity; a record without one, as older versions wrote them, is never replaced.
TEST(GameHistory, AGameEndingAgainReplacesTheRecordOfItsIdentity) {
    ScratchDir dir;
    const std::string path = dir / "games.txt";
    writeFile(path, fileOf({25}));  // as today's files are: no identities
    GameRecord first = game(40), second = game(70), plain = game(10);
    first.identity = "00c0ffee00c0ffee";
    second.identity = "00000000000000bb";
    {
        GameHistory history(path);
        EXPECT_TRUE(history.record(first));
        EXPECT_TRUE(history.record(second));
        first.score = 55;
        first.undos = 1;
        EXPECT_TRUE(history.record(first));
        EXPECT_TRUE(history.record(plain));
        EXPECT_TRUE(history.record(plain));
    }
    GameHistory reread(path);
    EXPECT_EQ(scoresOf(reread.games()), (std::vector<int>{25, 55, 70, 10, 10}));
    EXPECT_EQ(reread.games()[1].identity, "00c0ffee00c0ffee");
    EXPECT_EQ(reread.games()[1].undos, 1);
    EXPECT_EQ(reread.games()[2].identity, "00000000000000bb");
    EXPECT_TRUE(reread.games()[0].identity.empty());
    EXPECT_NE(readFile(path).find(" 0 0 0 0 0 id=00c0ffee00c0ffee\n"), std::string::npos);
}

// A game left for a new one is kept as unfinished; marks that a later copy of the game writes
// after the fields are read past and written back as they were.
TEST(GameHistory, UnfinishedGamesAndLaterMarksSurviveARewrite) {
    ScratchDir dir;
    const std::string path = dir / "games.txt";
    writeFile(path,
              "kovrat-games 1\nearlier 0 0 0 0 0 0 0 0 0\n"
              "game 40 1000 300 20 0 2 - 1 0 0 0 0 unfinished=1 rule=diagonal-free\n"
              "game 75 1100 400 30 1 1 7 2 0 0 0 0 hint-used=1\n"
              "game 9 1200 50 4 0 1 - 0 0 0 0 0\n"
              "count 3\n");
    {
        GameHistory history(path);
        ASSERT_EQ(history.games().size(), 3u);
        EXPECT_TRUE(history.games()[0].unfinished);
        EXPECT_EQ(history.games()[0].otherMarks, "rule=diagonal-free");
        EXPECT_FALSE(history.games()[1].unfinished);
        EXPECT_EQ(history.games()[1].otherMarks, "hint-used=1");
        EXPECT_FALSE(history.games()[2].unfinished);
        GameRecord left = game(120);
        left.unfinished = true;
        EXPECT_TRUE(history.add(left));
    }
    const std::string text = readFile(path);
    EXPECT_NE(text.find(" 1 0 0 0 0 unfinished=1 rule=diagonal-free\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" 2 0 0 0 0 hint-used=1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("game 9 1200 50 4 0 1 - 0 0 0 0 0\n"), std::string::npos) << text;
    GameHistory again(path);
    ASSERT_EQ(again.games().size(), 4u);
    EXPECT_TRUE(again.games()[3].unfinished);
    EXPECT_EQ(again.games()[3].score, 120);
    EXPECT_TRUE(again.games()[3].otherMarks.empty());

    // Let go after a thousand games, the unfinished ones leave their time in the totals, but no
    // game and no score; the finished ones stay among the best.
    for (int i = 0; i < 1000; ++i) again.add(game(5));
    ASSERT_TRUE(again.waitWritten());
    const GameHistory reread(path);
    EXPECT_EQ(reread.games().size(), 1002u);
    EXPECT_EQ(reread.earlier().games, 0);
    EXPECT_EQ(reread.earlier().scoreSum, 0);
    EXPECT_EQ(reread.earlier().seconds, 600);
    EXPECT_EQ(ScoreTable::statistics(reread).games, 1002);
    EXPECT_EQ(ScoreTable::statistics(reread).unfinished, 0);
}

TEST(GameHistory, KeepsTheLastThousandAndTheBestTenForEver) {
    ScratchDir dir;
    const std::string path = dir / "games.txt";
    struct Case {
        const char* what;
        int firstScore;       // the oldest of the 1,000 games on file
        size_t kept;          // after the 1,001st game
        int oldestKeptScore;  // games()[0]
    } cases[] = {
        {"the oldest game is not among the best: it goes", 1, 1000, 2},
        {"the oldest game is the best: it stays", 5000, 1001, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> scores;
        for (int i = 0; i < 1000; ++i) scores.push_back(i + 1);
        scores[0] = c.firstScore;
        writeFile(path, fileOf(scores));
        GameHistory history(path);
        ASSERT_EQ(history.games().size(), 1000u);
        ASSERT_TRUE(history.add(game(7)));
        ASSERT_TRUE(history.waitWritten());

        GameHistory reread(path);
        EXPECT_EQ(reread.games().size(), c.kept);
        EXPECT_EQ(reread.games().front().score, c.oldestKeptScore);
        EXPECT_EQ(reread.games().back().score, 7);
        // The game let go still counts in the statistics.
        const ScoreTable::Statistics s = ScoreTable::statistics(reread);
        EXPECT_EQ(s.games, 1001);
        int64_t sum = 7;
        for (int score : scores) sum += score;
        EXPECT_DOUBLE_EQ(s.average, double(sum) / 1001);
        EXPECT_EQ(s.seconds, 1001 * 300);
    }
}

TEST(GameHistory, TheBestTenOutliveAnyNumberOfGames) {
    ScratchDir dir;
    // Ten great games long ago, then a thousand and fifty poor ones.
    std::vector<int> scores = {900, 901, 902, 903, 904, 905, 906, 907, 908, 909, 10};
    writeFile(dir / "games.txt", fileOf(scores));
    GameHistory history(dir / "games.txt");
    for (int i = 0; i < 1049; ++i) history.add(game(5));
    ASSERT_TRUE(history.waitWritten());
    GameHistory reread(dir / "games.txt");
    EXPECT_EQ(reread.games().size(), 1010u);
    const std::vector<int> kept = scoresOf(reread.games());
    EXPECT_EQ(std::vector<int>(kept.begin(), kept.begin() + 10),
              std::vector<int>(scores.begin(), scores.begin() + 10));
    EXPECT_EQ(ScoreTable::statistics(reread).games, 1060);
}

TEST(GameHistory, ADamagedFileIsSetAsideAndTheGameGoesOn) {
    const std::string good = fileOf({120, 45});
    // Each case finds these damaged files one start after another; every one is kept.
    struct Case {
        const char* what;
        std::vector<std::string> texts;
    } cases[] = {
        {"empty", {""}},
        {"another file", {"kovrat-settings 1\ncount 0\n"}},
        {"cut off in a line", {good.substr(0, good.size() - 10)}},
        {"cut off before the count", {good.substr(0, good.rfind("count"))}},
        {"count does not match", {fileOf({120, 45}).replace(good.rfind("2\n"), 1, "3")}},
        {"a negative score", {"kovrat-games 1\ngame -5 1000 300 2 0 1 - 0 0 0 0 0\ncount 1\n"}},
        {"a seed out of range",
         {"kovrat-games 1\ngame 5 1000 300 2 0 1 4294967296 0 0 0 0 0\ncount 1\n"}},
        {"a missing field", {"kovrat-games 1\ngame 5 1000 300 2 0 1 - 0 0 0 0\ncount 1\n"}},
        {"text after the count", {good + "game 5 1000 300 2 0 1 - 0 0 0 0 0\n"}},
        {"a stray word", {"kovrat-games 1\nscore 5\ncount 0\n"}},
        {"a word after the fields that is no mark",
         {"kovrat-games 1\ngame 5 1000 300 2 0 1 - 0 0 0 0 0 extra\ncount 1\n"}},
        {"a mark without a name",
         {"kovrat-games 1\ngame 5 1000 300 2 0 1 - 0 0 0 0 0 =1\ncount 1\n"}},
        {"not text", {std::string("kovrat-games 1\n\0\xff\n", 18)}},
        {"two damaged histories in a row", {"first damage", good.substr(0, good.size() - 3)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const std::string path = dir / "games.txt";
        for (const std::string& text : c.texts) {
            writeFile(path, text);
            ktest::LogCapture log;
            GameHistory history(path);
            EXPECT_TRUE(history.games().empty());
            EXPECT_EQ(
                log.count("GameHistory: damaged game history set aside: " + path + ".damaged-"), 1);
            EXPECT_FALSE(exists(path));
        }
        // Dated names that sort oldest first.
        std::vector<std::string> aside;
        for (const std::string& name : dir.entries()) {
            if (name.rfind("games.txt.damaged-", 0) == 0) aside.push_back(name);
        }
        std::sort(aside.begin(), aside.end());
        ASSERT_EQ(aside.size(), c.texts.size());
        for (size_t i = 0; i < aside.size(); ++i) {
            EXPECT_EQ(readFile(dir / aside[i]), c.texts[i]) << aside[i];
        }
        // The next game starts a good file.
        GameHistory history(path);
        EXPECT_TRUE(history.add(game(30)));
        EXPECT_TRUE(history.waitWritten());
        EXPECT_EQ(scoresOf(GameHistory(path).games()), std::vector<int>{30});
    }
    // A good file is read as it is.
    ScratchDir dir;
    writeFile(dir / "games.txt", good);
    EXPECT_EQ(scoresOf(GameHistory(dir / "games.txt").games()), (std::vector<int>{120, 45}));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"games.txt"});
}

// Not damage: a history that cannot be read may be whole, and the player's only copy. It stays
// as it is, and the games of the run stay in memory.
TEST(GameHistory, AHistoryThatCannotBeReadIsLeftAloneAndNeverWrittenOver) {
    struct Case {
        const char* what;
        const char* reason;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"a folder in its place", "not a regular file",
         [](const std::string& path) { std::filesystem::create_directories(path + "/inside"); }},
        {"a FIFO in its place", "not a regular file",
         [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {"no permission to read it", "Permission denied",
         [](const std::string& path) {
             writeFile(path, fileOf({70, 20}));
             chmod(path.c_str(), 0200);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (geteuid() == 0 && std::string(c.reason) == "Permission denied") continue;
        ScratchDir dir;
        const std::string path = dir / "games.txt";
        c.make(path);
        struct stat before {};
        ASSERT_EQ(lstat(path.c_str(), &before), 0);
        ktest::LogCapture log;
        GameHistory history(path);
        EXPECT_TRUE(history.games().empty());
        EXPECT_EQ(log.count("GameHistory: cannot read " + path + " (" + c.reason +
                            "); it is left as it is"),
                  1);
        EXPECT_FALSE(history.add(game(30)));
        EXPECT_EQ(log.count(std::string("GameHistory: the game history cannot be read (") +
                            c.reason + "); the game is not kept"),
                  1);
        EXPECT_EQ(scoresOf(history.games()), std::vector<int>{30});
        EXPECT_EQ(history.notWritten(),
                  std::string("the game history cannot be read (") + c.reason + ")");
        EXPECT_EQ(history.problem(), history.notWritten());
        // Nothing set aside, nothing replaced.
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"games.txt"});
        struct stat after {};
        ASSERT_EQ(lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
}

// The only copy of the player's games is never replaced: a damaged history that cannot be set
// aside stays where it is (here its dated name is longer than a path may be).
TEST(GameHistory, ADamagedHistoryThatCannotBeSetAsideIsNeverReplaced) {
    ScratchDir dir;
    std::string deep = dir.path();
    const size_t wanted = 4096 - 1 - std::string("/games.txt").size() - 8;
    while (deep.size() < wanted) {
        deep += "/" + std::string(std::min<size_t>(200, wanted - deep.size() - 1), 'd');
    }
    std::filesystem::create_directories(deep);
    const std::string path = deep + "/games.txt";
    writeFile(path, "damaged\n");
    ktest::LogCapture log;
    GameHistory history(path);
    EXPECT_EQ(log.count("GameHistory: damaged game history could not be set aside: " + path +
                        " (bad header; File name too long); it is left as it is"),
              1);
    EXPECT_FALSE(history.add(game(30)));
    EXPECT_EQ(log.count("GameHistory: the damaged game history cannot be set aside; the game is "
                        "not kept"),
              1);
    EXPECT_EQ(readFile(path), "damaged\n");
}

// A copy that does not hold the folder (or `--scores`) only reads: a damaged history is reported,
// and left for the copy that holds the folder to set aside.
TEST(GameHistory, AReaderLeavesADamagedHistoryWhereItIs) {
    ScratchDir dir;
    const std::string path = dir / "games.txt";
    writeFile(path, "kovrat-games 1\ngame 5\n");
    ktest::LogCapture log;
    GameHistory history(path, GameHistory::Access::ReadOnly);
    EXPECT_TRUE(history.games().empty());
    EXPECT_EQ(log.count("GameHistory: damaged game history " + path + " (bad line 2)"), 1);
    EXPECT_FALSE(history.add(game(30)));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"games.txt"});
    EXPECT_EQ(readFile(path), "kovrat-games 1\ngame 5\n");
}

// Numbers from a file a player may edit: totals at the top of their range stay there as games
// are let go, and every number written is one the reader takes, so the file keeps reading.
TEST(GameHistory, TotalsAtTheTopOfTheirRangeStayThereAndTheFileStillReads) {
    ScratchDir dir;
    const std::string path = dir / "games.txt";
    const std::string top = std::to_string(INT64_MAX);
    std::string text = "kovrat-games 1\nearlier";
    for (int i = 0; i < 9; ++i) text += " " + top;
    text += "\n";
    // The oldest game is not among the best ten: the next game lets it go.
    for (int i = 0; i < 1000; ++i) {
        text += "game " + std::string(i == 0 ? "0 " : "2147483647 ") + top +
                " 2147483647 2147483647 2147483647 1 - " + top + " " + top + " " + top + " " + top +
                " " + top + "\n";
    }
    writeFile(path, text + "count 1000\n");
    GameHistory history(path);
    ASSERT_EQ(history.games().size(), 1000u);
    // A game resumed from a settings file with a negative score and clock.
    GameRecord odd = game(-40, 1766570000, -5);
    odd.moves = -1;
    ASSERT_TRUE(history.add(odd));
    ASSERT_TRUE(history.waitWritten());

    GameHistory reread(path);
    ASSERT_EQ(reread.games().size(), 1000u) << "the file still reads";
    EXPECT_EQ(reread.earlier().games, INT64_MAX);
    EXPECT_EQ(reread.earlier().scoreSum, INT64_MAX);
    EXPECT_EQ(reread.earlier().runs[4], INT64_MAX);
    EXPECT_EQ(reread.games().back().score, 0);
    EXPECT_EQ(reread.games().back().seconds, 0);
    EXPECT_EQ(reread.games().back().moves, 0);
    const ScoreTable::Statistics s = ScoreTable::statistics(reread);
    EXPECT_EQ(s.games, INT64_MAX);
    EXPECT_EQ(s.seconds, INT64_MAX);
    EXPECT_EQ(s.lines, INT64_MAX);
    EXPECT_EQ(reread.games().front().lines(), INT64_MAX);
    EXPECT_GT(s.average, 0);
}

TEST(GameHistory, AnUnwritableFolderKeepsTheGameInMemory) {
    ScratchDir dir;
    GameHistory history(dir / "no-such-folder/games.txt");
    ktest::LogCapture log;
    EXPECT_TRUE(history.problem().empty());
    // Handed over; the writer finds no folder to write in.
    EXPECT_TRUE(history.add(game(30)));
    EXPECT_FALSE(history.waitWritten());
    EXPECT_EQ(log.count("GameHistory: cannot write"), 1);
    EXPECT_EQ(history.games().size(), 1u);
    // What the player is told, until a game reaches the file.
    EXPECT_EQ(history.problem(), "the data folder is gone");
}

// The game's own history follows the settings store: the copy that holds the folder clears away
// a write cut short and writes; a second copy keeps its games in memory and says so.
TEST(GameHistory, OnlyTheCopyHoldingTheFolderWritesIt) {
    ScratchDir dir;
    ktest::Harness h(720, 1280, 1, dir.path() + "/");
    const std::string path = dir / GameHistory::kFileName;
    writeFile(path, fileOf({70, 20}));
    writeFile(path + ".tmp-CuT5h0", "half a history");
    {
        kovrat::SettingsStore::destroyInstance();
        GameHistory::destroyInstance();
        EXPECT_EQ(scoresOf(GameHistory::getInstance()->games()), (std::vector<int>{70, 20}));
        EXPECT_FALSE(exists(path + ".tmp-CuT5h0"));
        EXPECT_TRUE(GameHistory::getInstance()->add(game(44)));
    }
    kovrat::SettingsStore::destroyInstance();
    GameHistory::destroyInstance();
    const std::string written = readFile(path);

    // Another copy holds the folder, with a write of its own on the way.
    const int other = open((dir / kovrat::SettingsStore::kLockFileName).c_str(),
                           O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    writeFile(path + ".tmp-OtHeR1", "the other copy's history in flight");
    {
        ktest::LogCapture log;
        GameHistory* history = GameHistory::getInstance();
        EXPECT_EQ(scoresOf(history->games()), (std::vector<int>{70, 20, 44}));
        EXPECT_FALSE(history->add(game(90)));
        EXPECT_EQ(log.count("GameHistory: another copy of the game is using the folder"), 1);
        EXPECT_TRUE(history->problem().empty()) << "the settings' notice tells this";
        EXPECT_EQ(scoresOf(history->games()), (std::vector<int>{70, 20, 44, 90}));
    }
    EXPECT_EQ(readFile(path), written);
    EXPECT_TRUE(exists(path + ".tmp-OtHeR1"));
    kovrat::SettingsStore::destroyInstance();
    GameHistory::destroyInstance();
    close(other);
}

TEST(ScoreTable, BestFirstAndTiesGoToTheEarlierGame) {
    std::vector<GameRecord> games;
    for (int score : {50, 80, 50, 120, 80, 0, 10, 20, 30, 40, 60, 70}) games.push_back(game(score));
    // The results are positions in the list, not scores. The two games of 80, at 1 and 4, come in
    // the order played, as do the two of 50 at 0 and 2. Twelve games are given and ten returned,
    // so those of 0 and 10 points drop out.
    EXPECT_EQ(ScoreTable::best(games), (std::vector<size_t>{3, 1, 4, 11, 10, 0, 2, 9, 8, 7}));
    EXPECT_EQ(ScoreTable::best(games, 3), (std::vector<size_t>{3, 1, 4}));
    EXPECT_TRUE(ScoreTable::best({}).empty());
}

TEST(ScoreTable, StatisticsOfKnownGames) {
    ScratchDir dir;
    GameHistory history(dir / "games.txt");
    struct Played {
        int score, seconds;
        std::vector<int> runs;
    } played[] = {
        {25, 100, {5, 5}}, {0, 40, {}}, {140, 600, {5, 6, 5, 9}}, {60, 260, {6, 5}}, {12, 90, {6}},
    };
    for (const Played& p : played) {
        GameRecord g = game(p.score, 1000, p.seconds);
        for (int run : p.runs) g.countRun(run);
        history.add(g);
    }
    const ScoreTable::Statistics s = ScoreTable::statistics(history);
    EXPECT_EQ(s.games, 5);
    EXPECT_DOUBLE_EQ(s.average, 237.0 / 5);
    EXPECT_DOUBLE_EQ(s.median, 25);
    EXPECT_EQ(s.best, 140);
    EXPECT_EQ(s.seconds, 1090);
    EXPECT_EQ(s.lines, 9);
    EXPECT_EQ(s.longestRun, 9);
    EXPECT_EQ(s.runs, (GameRecord::RunCounts{5, 3, 0, 0, 1}));

    // An even number of games: the middle two are averaged.
    history.add(game(30));
    EXPECT_DOUBLE_EQ(ScoreTable::statistics(history).median, 27.5);
    // No games: zeros, not a division by zero.
    // A game left unfinished is no score: not in the table, the average, the median or the best,
    // and no game of the count; its time and runs are played all the same.
    GameRecord left = game(500, 1000, 77);
    left.countRun(8);
    left.unfinished = true;
    history.add(left);
    const ScoreTable::Statistics withLeft = ScoreTable::statistics(history);
    EXPECT_EQ(withLeft.games, 6);
    EXPECT_EQ(withLeft.unfinished, 1);
    EXPECT_DOUBLE_EQ(withLeft.average, 267.0 / 6);
    EXPECT_DOUBLE_EQ(withLeft.median, 27.5);
    EXPECT_EQ(withLeft.best, 140);
    EXPECT_EQ(withLeft.seconds, 1090 + 300 + 77);
    EXPECT_EQ(withLeft.runs, (GameRecord::RunCounts{5, 3, 0, 1, 1}));
    const std::vector<size_t> table = ScoreTable::best(history.games());
    EXPECT_EQ(std::count(table.begin(), table.end(), history.games().size() - 1), 0);
    EXPECT_EQ(table.size(), 6u);
    const ScoreTable::Statistics none = ScoreTable::statistics(GameHistory(""));
    EXPECT_EQ(none.games, 0);
    EXPECT_EQ(none.average, 0);
    EXPECT_EQ(none.median, 0);
    EXPECT_EQ(none.longestRun, 0);
}

TEST(ScoreTable, ADateTheCalendarCannotNameHasNoText) {
    kovrat_test::EnvOverride tz("TZ", std::string("UTC0"));
    tzset();
    EXPECT_EQ(ScoreTable::localDate(1798155000), "2026-12-24");
    EXPECT_EQ(ScoreTable::isoDate(1798155000), "2026-12-24T23:30:00Z");
    for (int64_t when : {INT64_MAX, int64_t{INT64_MAX / 2}}) {
        SCOPED_TRACE(when);
        EXPECT_EQ(ScoreTable::localDate(when), ScoreTable::kUnknownDate);
        EXPECT_EQ(ScoreTable::isoDate(when), "");
    }
    tzset();
}

TEST(ScoreTable, TheGameOfTheDayIsTheDateAsANumber) {
    struct Case {
        int year, month, day;
        uint32_t seed;
    } cases[] = {
        {2026, 12, 24, 20261224},
        {2000, 1, 1, 20000101},
        {2028, 2, 29, 20280229},
        {1999, 12, 31, 19991231},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScoreTable::dailySeed(c.year, c.month, c.day), c.seed) << c.seed;
    }
    // The day is the player's own: the same moment is the next day twelve hours east. (POSIX
    // zone texts, which need no time-zone database.)
    kovrat_test::EnvOverride tz("TZ", std::string("UTC0"));
    tzset();
    const std::time_t lateOnChristmasEve = 1798155000;  // 2026-12-24 23:30 UTC
    EXPECT_EQ(ScoreTable::dailySeed(lateOnChristmasEve), 20261224u);
    {
        kovrat_test::EnvOverride east("TZ", std::string("EAST-12"));
        tzset();
        EXPECT_EQ(ScoreTable::dailySeed(lateOnChristmasEve), 20261225u);
    }
    tzset();
}

// A game in which a hint was shown carries the mark "hint=1", read back as such; the others
// carry nothing new, so that a copy of the game from before the hint reads them all as it did.
TEST(GameHistory, AGamePlayedWithAHintKeepsItsMark) {
    ScratchDir dir;
    const std::string path = dir / "games.txt";
    {
        GameHistory history(path);
        GameRecord hinted = game(300);
        hinted.hinted = true;
        EXPECT_TRUE(history.add(hinted));
        EXPECT_TRUE(history.add(game(200)));
        ASSERT_TRUE(history.waitWritten());
    }
    const std::string text = readFile(path);
    EXPECT_NE(text.find(" hint=1\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("hint=1"), text.rfind("hint=1")) << text;
    const GameHistory again(path);
    ASSERT_EQ(again.games().size(), 2u);
    EXPECT_TRUE(again.games()[0].hinted);
    EXPECT_TRUE(again.games()[0].otherMarks.empty());
    EXPECT_FALSE(again.games()[1].hinted);
}
