// The search keeps its steps in one array and links them by index; the lists hold indices. Every
// membership test goes by position, as the open and closed lists of the finder always have.
#include "pathfinding/GridRoute.h"

#include <cstdlib>

#include "pathfinding/ShortestPathStep.h"

// Grows a frontier of steps outward from the start, taking the lowest estimated total first.
// findGridRoute moves the front of the open list to the closed list, then adds or improves its
// walkable neighbours, until the target comes to the front or the list runs dry. That front is the
// cheapest only because insertOpenStep does every insertion after the first. Steps are appended
// and never removed, so indices and parent links stay valid throughout.
int indexOfStep(const std::vector<ShortestPathStep>& steps, const std::vector<int>& list,
                const GridPoint& pos) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (steps[static_cast<size_t>(list[i])].pos == pos) return static_cast<int>(i);
    }
    return -1;
}

void insertOpenStep(const std::vector<ShortestPathStep>& steps, std::vector<int>& open, int step) {
    const int f = steps[static_cast<size_t>(step)].fScore();
    // With F values 4, 6, 6 in the list, a new 6 stops at index 1.
    size_t at = 0;
    while (at < open.size() && steps[static_cast<size_t>(open[at])].fScore() < f) ++at;
    open.insert(open.begin() + static_cast<std::ptrdiff_t>(at), step);
}

std::vector<GridPoint> findGridRoute(const GridPoint& from, const GridPoint& to,
                                     const WalkTest& walkable) {
    std::vector<GridPoint> route;
    if (from == to || !walkable(to)) return route;

    std::vector<ShortestPathStep> steps;
    steps.reserve(128);
    std::vector<int> open, closed;
    // The zero estimate is harmless, as the start is alone in the list.
    steps.push_back(ShortestPathStep{from, 0, 0, -1});
    open.push_back(0);

    while (!open.empty()) {
        const int current = open.front();
        closed.push_back(current);
        open.erase(open.begin());
        // A copy, because push_back below may reallocate the array.
        const ShortestPathStep here = steps[static_cast<size_t>(current)];

        if (here.pos == to) {
            // Stops before adding the start, whose parent is −1.
            for (int n = current; steps[static_cast<size_t>(n)].parent != -1;
                 n = steps[static_cast<size_t>(n)].parent) {
                route.insert(route.begin(), steps[static_cast<size_t>(n)].pos);
            }
            return route;
        }

        const GridPoint around[4] = {
            {here.pos.x, here.pos.y - 1},  // above: rows count from the top
            {here.pos.x - 1, here.pos.y},  // left
            {here.pos.x, here.pos.y + 1},  // below
            {here.pos.x + 1, here.pos.y},  // right
        };
        for (const GridPoint& p : around) {
            if (!walkable(p)) continue;
            // Closed cells are final: a unit move changes the Manhattan estimate by at most one,
            // so no cheaper way appears later.
            if (indexOfStep(steps, closed, p) != -1) continue;
            const int g = here.gScore + 1;
            const int known = indexOfStep(steps, open, p);
            if (known == -1) {
                steps.push_back(
                    ShortestPathStep{p, g, std::abs(to.x - p.x) + std::abs(to.y - p.y), current});
                insertOpenStep(steps, open, static_cast<int>(steps.size() - 1));
            } else {
                const int step = open[static_cast<size_t>(known)];
                ShortestPathStep& n = steps[static_cast<size_t>(step)];
                if (g < n.gScore) {
                    n.gScore = g;
                    n.parent = current;
                    // The lower score changes its F, so it must be placed again.
                    open.erase(open.begin() + known);
                    insertOpenStep(steps, open, step);
                }
            }
        }
    }
    return route;
}
