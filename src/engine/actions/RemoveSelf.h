// Removes its target from the parent (with cleanup) when reached.
#pragma once

#include "engine/actions/Action.h"

namespace kovrat {

class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create();
    RemoveSelf* clone() const override;

protected:
    RemoveSelf() = default;
    void execute() override;
};

}  // namespace kovrat
