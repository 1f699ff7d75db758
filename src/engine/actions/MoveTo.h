// Moves the target in a straight line from where it is to a position.
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Point2.h"

namespace kovrat {

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(double duration, const Point2& position);
    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;

protected:
    MoveTo(double duration, const Point2& p) : ActionInterval(duration), end_(p) {}
    void update(float t) override;

    Point2 start_, end_;
};

}  // namespace kovrat
