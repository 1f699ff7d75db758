// Restarts an action each time it ends, for as long as the target runs it.
#pragma once

#include "engine/actions/Action.h"

namespace kovrat {

class RepeatForever : public Action {
public:
    static RepeatForever* create(Action* action);
    ~RepeatForever() override;
    RepeatForever* clone() const override;

    void startWithTarget(Node* target) override;
    void stop() override;
    double step(double dt) override;
    bool isDone() const override { return false; }

protected:
    explicit RepeatForever(Action* action);
    Action* inner_;
};

}  // namespace kovrat
