// The route a selected ball takes: a shortest path over the board in the four axis directions,
// around cells that hold a full ball. One finder serves one request; the search itself is
// findGridRoute, run on a walkable grid, and this class keeps its result as search nodes.
#pragma once

#include <vector>

#include "engine/base/Point2.h"
#include "engine/base/RefVector.h"
#include "engine/scene/Node.h"
#include "game/LineCell.h"
#include "pathfinding/ShortestPathStep.h"
#include "pathfinding/WalkGrid.h"

class AStar : public kovrat::Node {
public:
    using StepList = kovrat::RefVector<ShortestPathStep>;
    static AStar* create();
    ~AStar() override;

    virtual const StepList& getOpenArray() const { return openSteps_; }
    virtual void setOpenArray(const StepList& steps) { openSteps_ = steps; }
    virtual const StepList& getCloseArray() const { return closedSteps_; }
    virtual void setCloseArray(const StepList& steps) { closedSteps_ = steps; }
    // Whether a ball may walk on the cell: on the board, known, and not holding a full ball.
    virtual bool IsValidPos(const kovrat::Point2& pos);

    // Searches from one cell to another on a walkable grid. The result is left in
    // getShortestPath(): the cells after the start up to the target, or nothing when the move is
    // impossible.
    void moveFrom(kovrat::Point2 from, kovrat::Point2 to, const WalkGrid& grid);
    // The same on the cells of a board of that size (row-major; missing cells are walls).
    void moveFrom(kovrat::Point2 from, kovrat::Point2 to, const kovrat::RefVector<LineCell>& cells,
                  int boardSize = 9);
    // The walkable grid of a board's cells.
    static WalkGrid gridOf(const kovrat::RefVector<LineCell>& cells, int boardSize);
    const StepList& getShortestPath() const { return shortestPath_; }

    // Appends the walkable neighbours in the order above, left, below, right.
    void walkableAdjacentTilesCoordForTileCoord(const kovrat::Point2& pos,
                                                std::vector<kovrat::Point2>& out);
    int costToMoveFromStep(ShortestPathStep* from, ShortestPathStep* to);
    int computeHScoreFromCoord(const kovrat::Point2& from, const kovrat::Point2& to);
    // Keeps the open list in ascending F; among equal F the newest comes first.
    void InsertInOpenArrays(ShortestPathStep* step);
    // Lists are searched by position, not by identity.
    bool ContainObject(const StepList& steps, ShortestPathStep* step);
    int indexOfObject(const StepList& steps, ShortestPathStep* step);
    // Fills the path from the given node back to (not including) the start.
    void ConstructShortestPath(ShortestPathStep* step);
    // Empties the open and closed lists.
    void EndAStar();

protected:
    AStar() = default;

private:
    static ShortestPathStep* makeStep(const kovrat::Point2& pos);
    void setStart(ShortestPathStep* step);

    StepList openSteps_;
    StepList closedSteps_;
    StepList shortestPath_;
    WalkGrid grid_;
    // The first node of the path links back to the start node; keeping it here means that link
    // stays valid for as long as the path does.
    ShortestPathStep* startStep_ = nullptr;
};
