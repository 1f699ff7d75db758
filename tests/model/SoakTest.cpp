// Two hundred seeded games on the rules alone, played by the bot, with the rules' invariants
// checked after every turn; and the first recorded games of the play screen replayed here move
// for move, which shows the rules draw and decide exactly as the screen's games did.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/model/GameModel.h"
#include "support/Bot.h"
#include "support/PlayProbe.h"

namespace {

constexpr int kGames = 200;

// A game that ends by itself sets one of the two flags; neither is set when a failed check cuts it
// short.
struct Stats {
    int turns = 0;
    bool full = false, stuck = false;
};

// One seed drives both the game's draws and the bot, so a failing game can be repeated from the
// seed in its trace.
Stats play(uint32_t seed) {
    Stats stats;
    GameModel game;
    SeededRandom random(seed);
    game.deal(random);
    ktest::Bot bot(seed);
    for (;;) {
        if (game.isBoardFull()) {
            stats.full = true;
            break;
        }
        const ktest::BotMove m = bot.pick(game);
        // A pick of zero steps means the bot has no move, which ends the game although the board
        // isn't full.
        if (m.steps == 0) {
            stats.stuck = true;
            break;
        }
        // A copy, because the move changes the position it is compared with.
        const Position before = game.position();
        const TurnResult turn = game.move(m.from, m.to, random);
        ++stats.turns;
        SCOPED_TRACE(::testing::Message() << "seed " << seed << " turn " << stats.turns);
        const Position& p = game.position();
        EXPECT_EQ(static_cast<int>(turn.route.size()), m.steps);
        EXPECT_EQ(turn.route.back(), m.to);
        // The record must hold the position from before the turn, which is the one an undo needs.
        EXPECT_EQ(game.record().cells, before.cells);
        EXPECT_EQ(game.record().score, before.score);
        EXPECT_TRUE(game.canUndo());
        EXPECT_LE(p.previews.size(), 3u);
        for (int cell : p.previews) EXPECT_EQ(p.at(cell).type, NEXT);
        int previews = 0;
        for (const Cell& c : p.cells) {
            previews += c.type == NEXT;
            EXPECT_GE(c.colour, 0);
            EXPECT_LT(c.colour, 8);
        }
        // The loop above shows that listed cells are previews; equal counts show that no preview
        // cell is missing from the list.
        EXPECT_EQ(previews, static_cast<int>(p.previews.size()));
        EXPECT_GE(p.score, before.score);
        EXPECT_EQ(turn.boardFull, game.isBoardFull());
        // A turn either removes a line or spawns, never both.
        EXPECT_NE(turn.arrival.removed(), turn.spawned);
        if (::testing::Test::HasFailure()) break;
    }
    return stats;
}

// The boards of one recorded game, after the deal and after every turn and undo.
std::vector<std::vector<std::string>> recordedGames(const std::string& file) {
    std::ifstream in(std::string(KOVRAT_TEST_DATA) + "/golden/" + file);
    std::vector<std::vector<std::string>> games;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("game ", 0) == 0) {
            games.emplace_back();
            continue;
        }
        // Lines before the first game header belong to no game and are skipped.
        if (games.empty()) continue;
        games.back().push_back(line);
    }
    return games;
}

// The leading space keeps a name from matching the tail of a longer one. In "t1 s=5 r=3" the name
// s is found at 2, so the value starts at 5 and ends before the space at 6. A value at the end of
// the line runs to its end, and a missing name gives an empty string.
std::string field(const std::string& line, const std::string& name) {
    const size_t at = line.find(" " + name + "=");
    if (at == std::string::npos) return "";
    const size_t start = at + name.size() + 2;
    return line.substr(start, line.find(' ', start) - start);
}

}  // namespace

TEST(ModelSoak, TwoHundredSeededGamesToTheEnd) {
    int full = 0, stuck = 0, turns = 0;
    for (uint32_t seed = 1; seed <= kGames; ++seed) {
        const Stats s = play(seed);
        full += s.full;
        stuck += s.stuck;
        turns += s.turns;
        ASSERT_FALSE(HasFailure()) << "seed " << seed;
    }
    EXPECT_EQ(full + stuck, kGames);
    // Asks for more than 4000 turns in all, so games that end almost at once can't pass as a soak.
    EXPECT_GT(turns, kGames * 20);
}

TEST(ModelSoak, TheScreensRecordedGamesReplayOnTheRulesAlone) {
    const auto games = recordedGames("games-1-10.txt");
    ASSERT_EQ(games.size(), 10u);
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        const auto& lines = games[seed - 1];
        GameModel game;
        SeededRandom random(seed);
        game.deal(random);
        ktest::Bot bot(seed);
        size_t at = 0;
        // Takes the next recorded line and compares its board and score with the game. A failed
        // ASSERT leaves just this lambda, which is why the turn loop checks HasFailure itself.
        auto expectLine = [&](const std::string& what) {
            ASSERT_LT(at, lines.size());
            const std::string& line = lines[at++];
            ASSERT_EQ(line.rfind(what, 0), 0u) << line;
            std::string board;
            for (const std::string& row : ktest::textOf(game.position().cells)) board += row;
            EXPECT_EQ(field(line, "b"), board) << line;
            EXPECT_EQ(std::stoi(field(line, "s")), game.position().score) << line;
        };
        expectLine("deal");
        for (int turn = 1; !game.isBoardFull(); ++turn) {
            const ktest::BotMove m = bot.pick(game);
            if (m.steps == 0) break;
            const TurnResult result = game.move(m.from, m.to, random);
            // The closing space keeps turn 1 from matching the line of turn 10.
            expectLine("t" + std::to_string(turn) + " ");
            // Comparing the number of draws shows a drift in the random sequence even while the
            // boards still agree.
            EXPECT_EQ(std::stoul(field(lines[at - 1], "r")), result.draws);
            // Every ninth turn is taken back unless it filled the board, and the undo has a
            // recorded line of its own.
            if (turn % 9 == 0 && !game.isBoardFull()) {
                game.undo();
                expectLine("undo");
            }
            if (HasFailure()) return;
        }
        // A replay that stops early would leave recorded lines unread.
        EXPECT_EQ(at, lines.size());
    }
}
