// The finder's side of the route search: its walkable grid, its lists of search nodes and the
// helpers on them. The search runs in findGridRoute, which keeps the neighbour order and the
// open-list rule that decide which of several equally short routes the player sees the ball walk.
#include "pathfinding/AStar.h"

#include <cmath>

#include "pathfinding/GridRoute.h"

using namespace kovrat;

AStar* AStar::create() {
    auto* finder = new AStar();
    if (!finder->init()) {
        delete finder;
        return nullptr;
    }
    finder->autorelease();
    return finder;
}

AStar::~AStar() {
    safeRelease(startStep_);
}

// The finder's lists hold the only references to its nodes, so they skip the autorelease pool:
// the caller gets one reference and gives it up once a list holds the node.
ShortestPathStep* AStar::makeStep(const Point2& pos) {
    auto* step = new ShortestPathStep();
    step->InitWithPosition(pos);
    return step;
}

void AStar::setStart(ShortestPathStep* step) {
    if (step) step->retain();
    safeRelease(startStep_);
    startStep_ = step;
}

bool AStar::IsValidPos(const Point2& pos) {
    if (pos.x < 0 || pos.y < 0) return false;
    return grid_.isWalkable(static_cast<int>(pos.x), static_cast<int>(pos.y));
}

WalkGrid AStar::gridOf(const RefVector<LineCell>& cells, int boardSize) {
    WalkGrid grid(boardSize, cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        grid.setWalkable(i, cells[i] && cells[i]->getType() != BALL);
    }
    return grid;
}

void AStar::walkableAdjacentTilesCoordForTileCoord(const Point2& pos, std::vector<Point2>& out) {
    const Point2 around[4] = {
        Point2(pos.x, pos.y - 1),  // above: rows count from the top
        Point2(pos.x - 1, pos.y),  // left
        Point2(pos.x, pos.y + 1),  // below
        Point2(pos.x + 1, pos.y),  // right
    };
    for (const Point2& p : around) {
        if (IsValidPos(p)) out.push_back(p);
    }
}

int AStar::costToMoveFromStep(ShortestPathStep*, ShortestPathStep*) {
    return 1;
}

int AStar::computeHScoreFromCoord(const Point2& from, const Point2& to) {
    return static_cast<int>(std::fabs(to.x - from.x) + std::fabs(to.y - from.y));
}

void AStar::InsertInOpenArrays(ShortestPathStep* step) {
    if (!step) return;
    float f = std::trunc(step->getFScore());
    size_t index = 0;
    for (; index < openSteps_.size(); ++index) {
        if (openSteps_[index]->getFScore() >= f) break;
    }
    openSteps_.insert(index, step);
}

bool AStar::ContainObject(const StepList& steps, ShortestPathStep* step) {
    return indexOfObject(steps, step) != -1;
}

int AStar::indexOfObject(const StepList& steps, ShortestPathStep* step) {
    if (!step) return -1;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i]->getPos().equals(step->getPos())) return static_cast<int>(i);
    }
    return -1;
}

void AStar::ConstructShortestPath(ShortestPathStep* step) {
    while (step && step->getParent()) {
        shortestPath_.insert(0, step);
        step = step->getParent();
    }
}

void AStar::EndAStar() {
    openSteps_.clear();
    closedSteps_.clear();
}

void AStar::moveFrom(Point2 from, Point2 to, const RefVector<LineCell>& cells, int boardSize) {
    moveFrom(from, to, gridOf(cells, boardSize));
}

void AStar::moveFrom(Point2 from, Point2 to, const WalkGrid& grid) {
    grid_ = grid;
    shortestPath_.clear();
    setStart(nullptr);
    EndAStar();
    auto point = [](const GridPoint& p) {
        return Point2(static_cast<float>(p.x), static_cast<float>(p.y));
    };
    const GridPoint start{static_cast<int>(from.x), static_cast<int>(from.y)};
    const GridPoint target{static_cast<int>(to.x), static_cast<int>(to.y)};
    const std::vector<GridPoint> route =
        findGridRoute(start, target, [this, &point](const GridPoint& p) { return IsValidPos(point(p)); });
    if (route.empty()) return;

    // The route as search nodes, each linked to the one before it and the first to the start.
    ShortestPathStep* previous = makeStep(from);
    setStart(previous);
    previous->release();
    float g = 0;
    for (const GridPoint& p : route) {
        ShortestPathStep* step = makeStep(point(p));
        step->setParent(previous);
        step->setGScore(++g);
        step->setHScore(static_cast<float>(computeHScoreFromCoord(point(p), to)));
        shortestPath_.pushBack(step);
        step->release();
        previous = step;
    }
}
