// A player that makes random legal moves: it picks a ball and a free cell at random and keeps the
// pair when the rules find a route. Header-only, so the benchmarks can use it too.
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

}  // namespace ktest
