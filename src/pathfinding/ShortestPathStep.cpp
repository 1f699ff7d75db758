// Search nodes of the route finder.
#include "pathfinding/ShortestPathStep.h"

using namespace kovrat;

// Makes a search node already handed to the autorelease pool, so a caller that wants to keep it
// must retain it.
ShortestPathStep* ShortestPathStep::createWithPosition(const Point2& pos) {
    auto* step = new ShortestPathStep();
    step->InitWithPosition(pos);
    step->autorelease();
    return step;
}

bool ShortestPathStep::InitWithPosition(const Point2& pos) {
    pos_ = pos;
    gScore_ = 0.0f;
    hScore_ = 0.0f;
    parentStep_ = nullptr;
    return true;
}
