// One step of a route search, as plain data: the cell, its scores (the steps from the start and
// the estimate of the steps left) and the step it was reached from, as an index into the list of
// steps that holds it (−1 for the start).
#pragma once

#include "pathfinding/GridRoute.h"

struct ShortestPathStep {
    GridPoint pos;
    int gScore = 0;
    int hScore = 0;
    int parent = -1;

    int fScore() const { return gScore + hScore; }
};
