// The route search itself, on plain cell coordinates: A* with unit moves and the Manhattan
// estimate, in the four axis directions. The game's rules and the AStar finder both run it, so a
// ball walks the same route whichever asks.
#pragma once

#include <functional>
#include <vector>

struct GridPoint {
    int x = 0;  // column
    int y = 0;  // row, counted from the top
    bool operator==(const GridPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const GridPoint& o) const { return !(*this == o); }
};

struct ShortestPathStep;

// Whether a cell may be walked on; asked in the order the search needs it (the target first,
// then the four neighbours of each cell it expands), which a finder may watch.
using WalkTest = std::function<bool(const GridPoint&)>;

// The cells after `from` up to and including `to`, in walking order; empty when the move is
// impossible (the same cell, a target that cannot be walked on, or no free route). The start cell
// is never tested: it holds the ball that moves. Of several shortest routes, the one taken is
// fixed by the neighbour order (above, left, below, right) and by the open list putting the newest
// of equal scores first.
std::vector<GridPoint> findGridRoute(const GridPoint& from, const GridPoint& to,
                                     const WalkTest& walkable);

// The search's two rules on its lists, which hold indices into its steps. A list is searched by
// position, not by identity: the index in `list` of a step on `pos`, or −1.
int indexOfStep(const std::vector<ShortestPathStep>& steps, const std::vector<int>& list,
                const GridPoint& pos);
// The open list is in ascending F: a step goes before the first one whose F is at least its own,
// so among equal scores the newest comes first.
void insertOpenStep(const std::vector<ShortestPathStep>& steps, std::vector<int>& open, int step);
