// One node of a route search: a board cell with its scores and the node it was reached from.
#pragma once

#include "engine/base/Point2.h"
#include "engine/scene/Node.h"

class AStar;

class ShortestPathStep : public kovrat::Node {
public:
    static ShortestPathStep* createWithPosition(const kovrat::Point2& pos);

    // Position at pos, both scores 0, no predecessor.
    bool InitWithPosition(const kovrat::Point2& pos);

    virtual const kovrat::Point2& getPos() const { return pos_; }
    virtual void setPos(const kovrat::Point2& pos) { pos_ = pos; }
    virtual float getGScore() const { return gScore_; }
    virtual void setGScore(float g) { gScore_ = g; }
    virtual float getHScore() const { return hScore_; }
    virtual void setHScore(float h) { hScore_ = h; }
    virtual void setParent(ShortestPathStep* parent) { parentStep_ = parent; }
    // The predecessor in the search, not a scene parent: a search node never joins a scene.
    ShortestPathStep* getParent() const { return parentStep_; }

    float getFScore() const { return gScore_ + hScore_; }

protected:
    ShortestPathStep() = default;

private:
    friend class AStar;

    kovrat::Point2 pos_;
    float gScore_ = 0.0f;
    float hScore_ = 0.0f;
    ShortestPathStep* parentStep_ = nullptr;  // not owned; held by the finder's lists
};
