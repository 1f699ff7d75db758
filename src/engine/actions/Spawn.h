// Runs actions together: all start at once, and the whole lasts as long as the longest.
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/actions/Action.h"

namespace kovrat {

class Spawn : public ActionInterval {
public:
    static Spawn* create(std::initializer_list<Action*> actions);
    static Spawn* create(const std::vector<Action*>& actions);
    ~Spawn() override;
    Spawn* clone() const override;

    void startWithTarget(Node* target) override;
    void stop() override;
    double step(double dt) override;

protected:
    explicit Spawn(const std::vector<Action*>& actions);
    void update(float) override {}

    std::vector<Action*> actions_;
};

}  // namespace kovrat
