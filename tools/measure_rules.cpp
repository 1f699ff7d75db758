// How a set of rules plays: seeded games on a play session alone, to their end, by the tests'
// two bots (the random one and the one that seeks lines), with the mean and the spread of the
// score and of the game's length in moves. The board presets were chosen by its numbers.
//
//   measure_rules [GAMES] [SIZE COLOURS RUN OPENING PREVIEWS]...   (no sets: the presets)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "game/PlaySession.h"
#include "support/Bot.h"

namespace {

struct Played {
    double meanScore = 0, meanMoves = 0, medianScore = 0, zeroScores = 0;
};

Played play(const Rules& rules, int games, bool seekLines) {
    std::vector<int> scores;
    double moves = 0;
    for (int g = 1; g <= games; ++g) {
        const uint32_t seed = static_cast<uint32_t>(g);
        SeededRandom unseeded(seed);
        PlaySession session(unseeded, rules);
        session.newGame(seed);
        session.startBoard();
        session.deal();
        ktest::Bot bot(seed);
        std::mt19937 rng(seed);
        int n = 0;
        while (!session.game().isBoardFull() && n < 5000) {
            const ktest::BotMove m =
                seekLines ? ktest::seekLines(session.game(), rng) : bot.pick(session.game());
            if (m.steps == 0) break;
            session.command(PlaySession::Command::touch(m.from));
            session.command(PlaySession::Command::touch(m.to));
            session.arrive();
            ++n;
        }
        scores.push_back(session.game().position().score);
        moves += n;
    }
    Played p;
    for (int s : scores) {
        p.meanScore += s;
        if (s == 0) ++p.zeroScores;
    }
    p.meanScore /= games;
    p.meanMoves = moves / games;
    p.zeroScores /= games;
    std::sort(scores.begin(), scores.end());
    p.medianScore = scores[scores.size() / 2];
    return p;
}

void report(const char* name, const Rules& r, int games) {
    const Played random = play(r, games, false);
    const Played lines = play(r, games, true);
    std::printf(
        "%-8s %2dx%-2d colours %d run %d opening %d previews %d | random: score %6.1f moves %6.1f"
        " | lines: score %7.1f (median %5.0f, none %3.0f%%) moves %6.1f\n",
        name, r.boardSize, r.boardSize, r.colours, r.runLength, r.openingBalls, r.previews,
        random.meanScore, random.meanMoves, lines.meanScore, lines.medianScore,
        lines.zeroScores * 100, lines.meanMoves);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const int games = argc > 1 ? std::atoi(argv[1]) : 300;
    if (argc > 2) {
        for (int i = 2; i + 4 < argc; i += 5) {
            Rules r;
            r.boardSize = std::atoi(argv[i]);
            r.colours = std::atoi(argv[i + 1]);
            r.runLength = std::atoi(argv[i + 2]);
            r.openingBalls = std::atoi(argv[i + 3]);
            r.previews = std::atoi(argv[i + 4]);
            report("", r, games);
        }
        return 0;
    }
    for (const Rules& r : Rules::presets()) report(r.id.c_str(), r, games);
    return 0;
}
