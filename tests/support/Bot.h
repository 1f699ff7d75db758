// A player that makes random legal moves: it picks a ball and a free cell at random and keeps the
// pair when the path finder finds a route. Header-only, so the benchmarks can use it too.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "game/PlayScreen.h"
#include "pathfinding/AStar.h"

namespace ktest {

struct BotMove {
    int from = -1, to = -1;  // board indices
    int steps = 0;           // 0: no legal move
};

class Bot {
public:
    explicit Bot(uint32_t seed) : rng_(seed) {}

    BotMove pick(PlayScreen* screen) {
        std::vector<int> balls, free;
        for (size_t i = 0; i < screen->cells.size(); ++i) {
            (screen->cells[i]->getType() == BALL ? balls : free).push_back(static_cast<int>(i));
        }
        if (balls.empty() || free.empty()) return {};
        // Random pairs first: cheap while the board is open.
        for (int attempt = 0; attempt < 24; ++attempt) {
            int from = balls[rng_() % balls.size()], to = free[rng_() % free.size()];
            if (int n = route(screen, from, to)) return {from, to, n};
        }
        // A crowded board: try every pair, in random order.
        std::shuffle(balls.begin(), balls.end(), rng_);
        std::shuffle(free.begin(), free.end(), rng_);
        for (int from : balls) {
            for (int to : free) {
                if (int n = route(screen, from, to)) return {from, to, n};
            }
        }
        return {};
    }

    static int route(PlayScreen* screen, int from, int to) {
        AStar* finder = AStar::create();
        finder->retain();
        finder->moveFrom(screen->cells[static_cast<size_t>(from)]->getPos(),
                         screen->cells[static_cast<size_t>(to)]->getPos(), screen->cells);
        int n = static_cast<int>(finder->getShortestPath().size());
        finder->release();
        return n;
    }

private:
    std::mt19937 rng_;
};

}  // namespace ktest
