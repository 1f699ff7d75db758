// The golden games of the play screen, played again on a session alone: the same bots, the same
// taps as commands and the same undos, with the engine's draws taken from a seeded source that
// draws the same numbers. What the session decides (the board, the preview balls in order, the
// score, the selection, the random draws and the end of the game) must read exactly as the traces
// under tests/data/golden/ recorded it through the screen; the rest of each line (pictures,
// labels, sounds, the stored game, the clock) is the screen's, and its own golden test checks it.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/PlaySession.h"
#include "support/BoardText.h"
#include "support/Bot.h"

namespace {

constexpr int kUndoEvery = 9;

// The engine's source as a seeded game on the screen meets it: every number it hands out counts,
// also those an undo does not take back.
class CountedSource : public RandomSource {
public:
    explicit CountedSource(uint32_t seed) : seeded_(seed) {}
    int32_t next() override {
        ++draws;
        return seeded_.next();
    }
    uint64_t draws = 0;

private:
    SeededRandom seeded_;
};

// The fields a recorded line shares with the session, in the recorded form: what happened
// ("deal", "t3 12-40/5", "undo"; "game 7" and "stuck" lines are all that), the board, the preview
// balls, the score (not its label), the selection, the draws and the game's end.
std::string sessionFields(const std::string& recorded) {
    const size_t fields = recorded.find(" b=");
    if (fields == std::string::npos) return recorded;
    std::string out = recorded.substr(0, fields);
    std::istringstream in(recorded.substr(fields));
    std::string word;
    while (in >> word) {
        const std::string key = word.substr(0, word.find('='));
        if (key == "b" || key == "p" || key == "sel" || key == "r" || key == "over") {
            out += " " + word;
        } else if (key == "s") {
            out += " " + word.substr(0, word.find('/'));
        }
    }
    return out;
}

class Tracer {
public:
    Tracer(const PlaySession& session, CountedSource& source)
        : session_(session), source_(source) {}
    std::string line(const std::string& what) {
        const Position& p = session_.game().position();
        std::ostringstream out;
        out << what << " b=";
        for (const std::string& row : ktest::textOf(p.cells)) out << row;
        out << " p=";
        for (int cell : p.previews) out << cell << ':' << p.at(cell).colour << ',';
        out << " s=" << p.score << " sel=" << session_.selected();
        out << " r=" << (source_.draws - draws_);
        draws_ = source_.draws;
        out << " over=" << (session_.phase() == PlaySession::Phase::Over ? 1 : 0);
        return out.str();
    }

private:
    const PlaySession& session_;
    CountedSource& source_;
    uint64_t draws_ = 0;
};

std::vector<std::string> playGame(uint32_t seed, bool seekLines) {
    using Kind = PlaySession::Command::Kind;
    CountedSource engine(seed);
    PlaySession session(engine);
    session.newGame(std::nullopt);
    session.startBoard();
    session.deal();
    Tracer tracer(session, engine);
    std::vector<std::string> lines{"game " + std::to_string(seed), tracer.line("deal")};

    ktest::Bot bot(seed);
    std::mt19937 rng(seed);
    for (int turn = 1; turn <= 400 && !session.game().isBoardFull(); ++turn) {
        const ktest::BotMove m =
            seekLines ? ktest::seekLines(session.game(), rng) : bot.pick(session.game());
        if (m.steps == 0) {
            lines.push_back("stuck");
            break;
        }
        session.command(PlaySession::Command::touch(m.from));
        session.command(PlaySession::Command::touch(m.to));
        // The walk is the screen's; the session only hears that the ball has arrived.
        const std::unique_ptr<TurnResult> arrived = session.arrive();
        bool pauseClosed = false;
        if (arrived && arrived->boardFull) session.endGame(pauseClosed);
        lines.push_back(tracer.line("t" + std::to_string(turn) + ' ' + std::to_string(m.from) +
                                    '-' + std::to_string(m.to) + '/' + std::to_string(m.steps)));
        if (turn % kUndoEvery == 0 && !session.game().isBoardFull()) {
            session.command(PlaySession::Command::of(Kind::Undo));
            lines.push_back(tracer.line("undo"));
        }
    }
    return lines;
}

void compareWithRecorded(const std::string& name, const std::vector<std::string>& played) {
    const std::string path = std::string(KOVRAT_TEST_DATA) + "/golden/" + name + ".txt";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "no trace at " << path;
    std::string recorded, game;
    size_t i = 0;
    while (std::getline(in, recorded)) {
        if (recorded.rfind("game ", 0) == 0) game = recorded;
        ASSERT_LT(i, played.size()) << game << ": the session's games end early";
        ASSERT_EQ(played[i], sessionFields(recorded)) << game << ", line " << i + 1;
        ++i;
    }
    EXPECT_EQ(i, played.size()) << "the session played more than was recorded";
}

}  // namespace

TEST(GoldenSession, TheFiftySeededGamesPlayAsRecorded) {
    for (int first = 1; first <= 41; first += 10) {
        std::vector<std::string> played;
        for (uint32_t seed = static_cast<uint32_t>(first); seed < static_cast<uint32_t>(first + 10);
             ++seed) {
            std::vector<std::string> game = playGame(seed, false);
            played.insert(played.end(), game.begin(), game.end());
        }
        compareWithRecorded("games-" + std::to_string(first) + "-" + std::to_string(first + 9),
                            played);
    }
}

TEST(GoldenSession, GamesThatSeekLinesPlayAsRecorded) {
    std::vector<std::string> played;
    for (uint32_t seed = 101; seed <= 110; ++seed) {
        std::vector<std::string> game = playGame(seed, true);
        played.insert(played.end(), game.begin(), game.end());
    }
    compareWithRecorded("lines-101-110", played);
}
