// Timing of the action bases.
#include "engine/actions/Action.h"

#include <algorithm>

namespace kovrat {

// Frame times are sums of float intervals; a step that lands within this of the end counts as
// having reached it.
static constexpr double kTimeEpsilon = 1e-9;

void Action::startWithTarget(Node* target) {
    target_ = target;
    done_ = false;
}

void Action::stop() { target_ = nullptr; }

double ActionInstant::step(double dt) {
    if (!done_) {
        done_ = true;
        execute();
    }
    return dt;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0.0;
}

double ActionInterval::step(double dt) {
    if (done_) return dt;
    elapsed_ += dt;
    if (elapsed_ + kTimeEpsilon >= duration_) {
        double leftover = std::max(0.0, elapsed_ - duration_);
        elapsed_ = duration_;
        done_ = true;
        update(1.0f);
        return leftover;
    }
    update(static_cast<float>(elapsed_ / duration_));
    return 0.0;
}

}  // namespace kovrat
