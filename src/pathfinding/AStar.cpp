// The finder's side of the route search: its walkable grid and the steps of the route found. The
// search runs in findGridRoute, which keeps the neighbour order and the open-list rule that decide
// which of several equally short routes the player sees the ball walk.
#include "pathfinding/AStar.h"

#include <cstdlib>

bool AStar::IsValidPos(const GridPoint& pos) const {
    return grid_.isWalkable(pos.x, pos.y);
}

void AStar::walkableAdjacentTilesCoordForTileCoord(const GridPoint& pos,
                                                   std::vector<GridPoint>& out) const {
    const GridPoint around[4] = {
        {pos.x, pos.y - 1},  // above: rows count from the top
        {pos.x - 1, pos.y},  // left
        {pos.x, pos.y + 1},  // below
        {pos.x + 1, pos.y},  // right
    };
    for (const GridPoint& p : around) {
        if (IsValidPos(p)) out.push_back(p);
    }
}

int AStar::costToMoveFromStep(const ShortestPathStep&, const ShortestPathStep&) {
    return 1;
}

int AStar::computeHScoreFromCoord(const GridPoint& from, const GridPoint& to) {
    return std::abs(to.x - from.x) + std::abs(to.y - from.y);
}

std::vector<GridPoint> AStar::getShortestPath() const {
    std::vector<GridPoint> route;
    for (size_t i = 1; i < steps_.size(); ++i) route.push_back(steps_[i].pos);
    return route;
}

void AStar::moveFrom(const GridPoint& from, const GridPoint& to, const WalkGrid& grid) {
    grid_ = grid;
    steps_.clear();
    const std::vector<GridPoint> route =
        findGridRoute(from, to, [this](const GridPoint& p) { return IsValidPos(p); });
    if (route.empty()) return;

    // The route as steps, each linked to the one before it and the first to the start.
    steps_.push_back(ShortestPathStep{from, 0, computeHScoreFromCoord(from, to), -1});
    for (const GridPoint& p : route) {
        ShortestPathStep step;
        step.pos = p;
        step.hScore = computeHScoreFromCoord(p, to);
        step.parent = static_cast<int>(steps_.size() - 1);
        const ShortestPathStep& previous = steps_.back();
        step.gScore = previous.gScore + costToMoveFromStep(previous, step);
        steps_.push_back(step);
    }
}
