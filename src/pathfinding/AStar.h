// The route a selected ball takes: a shortest path over the board in the four axis directions,
// around cells that hold a full ball. One finder serves one request at a time; the search itself
// is findGridRoute, run on a walkable grid, and this class keeps its result as the search's steps
// with their scores and links.
#pragma once

#include <vector>

#include "pathfinding/GridRoute.h"
#include "pathfinding/ShortestPathStep.h"
#include "pathfinding/WalkGrid.h"

class AStar {
public:
    virtual ~AStar() = default;

    // Whether a ball may walk on the cell: on the board, known, and not holding a full ball.
    virtual bool IsValidPos(const GridPoint& pos) const;

    // Searches from one cell to another on a walkable grid, forgetting the last search.
    void moveFrom(const GridPoint& from, const GridPoint& to, const WalkGrid& grid);
    // The cells after the start up to the target, or nothing when the move is impossible.
    std::vector<GridPoint> getShortestPath() const;
    // The start, then the route's steps in walking order, each linked to the one before it (its
    // parent is that one's index here; the start's is −1); empty when the move is impossible.
    const std::vector<ShortestPathStep>& getSteps() const { return steps_; }

    // Appends the walkable neighbours in the order above, left, below, right.
    void walkableAdjacentTilesCoordForTileCoord(const GridPoint& pos,
                                                std::vector<GridPoint>& out) const;
    // Every move costs one step; the estimate is the Manhattan distance.
    static int costToMoveFromStep(const ShortestPathStep& from, const ShortestPathStep& to);
    static int computeHScoreFromCoord(const GridPoint& from, const GridPoint& to);

private:
    WalkGrid grid_;
    // The start (first, when a route was found), then the route.
    std::vector<ShortestPathStep> steps_;
};
