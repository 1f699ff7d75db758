// A* with unit moves and the Manhattan estimate. Which of several equally short routes comes out
// is decided by the neighbour order and the open-list insertion rule; the player sees the ball
// walk it, so both are kept exactly as they are.
#include "pathfinding/AStar.h"

#include <cmath>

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
    if (pos.x < 0 || pos.y < 0 || pos.x >= kBoardSize || pos.y >= kBoardSize) return false;
    int index = static_cast<int>(pos.y * kBoardSize + pos.x);
    if (index < 0 || static_cast<size_t>(index) >= cells_.size()) return false;
    LineCell* cell = cells_[static_cast<size_t>(index)];
    if (!cell) return false;
    return cell->getType() != BALL;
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

void AStar::moveFrom(Point2 from, Point2 to, RefVector<LineCell> cells) {
    cells_ = std::move(cells);
    shortestPath_.clear();
    setStart(nullptr);
    // The start cell is never tested: it holds the ball that moves.
    if (from.equals(to) || !IsValidPos(to)) return;

    ShortestPathStep* start = makeStep(from);
    setStart(start);
    InsertInOpenArrays(start);
    start->release();

    std::vector<Point2> around;
    while (!openSteps_.empty()) {
        ShortestPathStep* current = openSteps_[0];
        closedSteps_.pushBack(current);
        openSteps_.erase(0);

        if (current->getPos().equals(to)) {
            ConstructShortestPath(current);
            EndAStar();
            return;
        }

        around.clear();
        walkableAdjacentTilesCoordForTileCoord(current->getPos(), around);
        for (const Point2& p : around) {
            ShortestPathStep* step = makeStep(p);
            if (ContainObject(closedSteps_, step)) {
                step->release();
                continue;
            }
            int cost = costToMoveFromStep(current, step);
            float g = current->getGScore() + static_cast<float>(cost);
            int index = indexOfObject(openSteps_, step);
            if (index == -1) {
                step->setParent(current);
                step->setGScore(g);
                step->setHScore(static_cast<float>(computeHScoreFromCoord(p, to)));
                InsertInOpenArrays(step);
            } else {
                ShortestPathStep* known = openSteps_[static_cast<size_t>(index)];
                if (g < known->getGScore()) {
                    known->setGScore(g);
                    known->setParent(current);
                    known->retain();
                    openSteps_.erase(static_cast<size_t>(index));
                    InsertInOpenArrays(known);
                    known->release();
                }
            }
            step->release();
        }
    }
    EndAStar();
}
