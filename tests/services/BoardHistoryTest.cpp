// Each board's history: the classic board's games stay in games.txt, line for line as the game
// has always written them, so that every copy of the game reads them; another board's games are
// in a file of their own, each line marked with the board's name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/TestFiles.h"
#include "services/GameHistory.h"
#include "support/Harness.h"

using kovrat_test::readFile;
using kovrat_test::ScratchDir;

namespace {

GameRecord played(const std::string& rules, int score) {
    GameRecord g;
    g.rules = rules;
    g.score = score;
    g.finishedAt = 1798111647;
    g.seconds = 90;
    g.moves = 12;
    g.seed = 7u;
    return g;
}

const char* const kClassicLine = "game 40 1798111647 90 12 0 1 7 0 0 0 0 0\n";

}  // namespace

TEST(BoardHistory, AClassicLineIsAsItWasAndAnotherBoardsIsMarkedWithItsName) {
    ScratchDir dir;
    GameHistory classic(dir / "games.txt");
    classic.add(played("classic", 40));
    GameHistory small(dir / GameHistory::fileName("small"));
    small.add(played("small", 25));
    ASSERT_TRUE(classic.waitWritten());
    ASSERT_TRUE(small.waitWritten());
    EXPECT_EQ(GameHistory::fileName("classic"), "games.txt");
    EXPECT_EQ(GameHistory::fileName("small"), "games-small.txt");

    EXPECT_NE(readFile(dir / "games.txt").find(kClassicLine), std::string::npos)
        << readFile(dir / "games.txt");
    EXPECT_NE(readFile(dir / "games-small.txt")
                  .find("game 25 1798111647 90 12 0 1 7 0 0 0 0 0 board=small\n"),
              std::string::npos)
        << readFile(dir / "games-small.txt");

    // Read back, each game with its board; a line without a name is a classic game.
    for (const char* file : {"games.txt", "games-small.txt"}) {
        SCOPED_TRACE(file);
        std::vector<GameRecord> games;
        GameHistory::Earlier earlier;
        std::string why;
        ASSERT_TRUE(GameHistory::fromText(readFile(dir / file), games, earlier, why)) << why;
        ASSERT_EQ(games.size(), 1u);
        EXPECT_EQ(games[0].rules, std::string(file) == "games.txt" ? "classic" : "small");
    }
}

TEST(BoardHistory, AGameLineNamesItsBoardByAMark) {
    struct Case {
        const char* tail;  // after the runs
        bool reads;
        const char* board;
    } cases[] = {
        {"", true, "classic"},
        {" board=large", true, "large"},
        {" unfinished=1 board=small", true, "small"},
        // Not a board's name: kept as a mark of a newer copy, and the game is a classic one.
        {" board=Large", true, "classic"},
        {" board=", true, "classic"},
        // Not a mark at all.
        {" large", false, nullptr},
        {" 7x7", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.tail + "'");
        const std::string text = std::string("kovrat-games 1\nearlier 0 0 0 0 0 0 0 0 0\n") +
                                 "game 40 1798111647 90 12 0 1 7 0 0 0 0 0" + c.tail +
                                 "\ncount 1\n";
        std::vector<GameRecord> games;
        GameHistory::Earlier earlier;
        std::string why;
        ASSERT_EQ(GameHistory::fromText(text, games, earlier, why), c.reads) << why;
        if (c.reads) {
            ASSERT_EQ(games.size(), 1u);
            EXPECT_EQ(games[0].rules, c.board);
        }
    }
}

// The game's own instances: one per board, each on its own file of the data directory.
TEST(BoardHistory, EachBoardHasItsInstance) {
    ktest::Harness h;
    GameHistory* classic = GameHistory::getInstance();
    GameHistory* large = GameHistory::getInstance("large");
    EXPECT_NE(classic, large);
    EXPECT_EQ(GameHistory::getInstance("classic"), classic);
    EXPECT_EQ(classic->path(), h.dataDir() + "games.txt");
    EXPECT_EQ(large->path(), h.dataDir() + "games-large.txt");
    large->add(played("large", 30));
    h.restart();
    EXPECT_EQ(GameHistory::getInstance("large")->games().size(), 1u);
    EXPECT_TRUE(GameHistory::getInstance()->games().empty());
}
