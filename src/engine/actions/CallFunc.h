// Calls a function once when reached.
#pragma once

#include <functional>

#include "engine/actions/Action.h"

namespace kovrat {

// Stores a callable inside an action, so that plain code can be scheduled like one.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);
    CallFunc* clone() const override;

protected:
    explicit CallFunc(std::function<void()> function) : function_(std::move(function)) {}
    void execute() override;

    // Held by value, but anything it captures by pointer or reference must still exist when it is
    // called.
    std::function<void()> function_;
};

}  // namespace kovrat
