// Two players for tests and benchmarks: one that makes random legal moves (it picks a ball and a
// free cell at random and keeps the pair when the rules find a route), and one that looks for
// lines. Header-only and without the engine, so the benchmarks and the session's tests use them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "game/model/GameModel.h"

namespace ktest {

struct BotMove {
    int from = -1, to = -1;  // board indices
    int steps = 0;           // 0: no legal move
};

class Bot {
public:
    explicit Bot(uint32_t seed) : rng_(seed) {}

    BotMove pick(const GameModel& game) {
        std::vector<int> balls, free;
        const std::vector<Cell>& cells = game.position().cells;
        for (size_t i = 0; i < cells.size(); ++i) {
            (cells[i].type == BALL ? balls : free).push_back(static_cast<int>(i));
        }
        if (balls.empty() || free.empty()) return {};
        // Random pairs first: cheap while the board is open.
        for (int attempt = 0; attempt < 24; ++attempt) {
            int from = balls[rng_() % balls.size()], to = free[rng_() % free.size()];
            if (int n = route(game, from, to)) return {from, to, n};
        }
        // A crowded board: try every pair, in random order.
        std::shuffle(balls.begin(), balls.end(), rng_);
        std::shuffle(free.begin(), free.end(), rng_);
        for (int from : balls) {
            for (int to : free) {
                if (int n = route(game, from, to)) return {from, to, n};
            }
        }
        return {};
    }

    static int route(const GameModel& game, int from, int to) {
        return static_cast<int>(game.route(from, to).size());
    }

private:
    std::mt19937 rng_;
};

// The random bot seldom lines five up by chance; this one looks for lines: of all the moves it
// could make, it takes one that puts the ball next to the most balls of its colour along the four
// lines through the target (ties broken by its own draw).
inline BotMove seekLines(const GameModel& game, std::mt19937& rng) {
    const Position& p = game.position();
    const Rules& rules = game.rules();
    const int size = rules.boardSize, cells = rules.cellCount();
    auto at = [&p, &rules](int c, int r) -> const Cell* {
        if (!rules.onBoard(c, r)) return nullptr;
        return &p.at(rules.index(c, r));
    };
    struct Candidate {
        int from, to, gain;
        uint32_t tie;
    };
    std::vector<Candidate> candidates;
    for (int from = 0; from < cells; ++from) {
        const Cell* ball = &p.at(from);
        if (ball->type != BALL) continue;
        for (int to = 0; to < cells; ++to) {
            if (p.at(to).type == BALL) continue;
            int gain = 0;
            const int dirs[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
            for (const auto& d : dirs) {
                int run = 1;
                for (int sign : {1, -1}) {
                    for (int k = 1;; ++k) {
                        const Cell* c =
                            at(to % size + sign * k * d[0], to / size + sign * k * d[1]);
                        if (!c || c == ball || c->type != BALL || c->colour != ball->colour) break;
                        ++run;
                    }
                }
                gain = std::max(gain, run);
            }
            candidates.push_back({from, to, gain, static_cast<uint32_t>(rng())});
        }
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.gain != b.gain ? a.gain > b.gain : a.tie < b.tie;
    });
    for (const Candidate& c : candidates) {
        if (int n = Bot::route(game, c.from, c.to)) return {c.from, c.to, n};
    }
    return {};
}

}  // namespace ktest
