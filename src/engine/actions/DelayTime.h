// Waits for a duration; used in sequences before a call-back.
#pragma once

#include "engine/actions/Action.h"

namespace kovrat {

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(double duration);
    DelayTime* clone() const override;

protected:
    explicit DelayTime(double duration) : ActionInterval(duration) {}
    void update(float) override {}
};

}  // namespace kovrat
