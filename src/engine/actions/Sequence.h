// Runs actions one after another; the leftover time of each step flows into the next.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "engine/actions/Action.h"

namespace kovrat {

class Sequence : public ActionInterval {
public:
    static Sequence* create(std::initializer_list<Action*> actions);
    static Sequence* create(const std::vector<Action*>& actions);
    ~Sequence() override;
    Sequence* clone() const override;

    void startWithTarget(Node* target) override;
    void stop() override;
    double step(double dt) override;

protected:
    explicit Sequence(const std::vector<Action*>& actions);
    void update(float) override {}

    std::vector<Action*> actions_;
    size_t current_ = 0;
};

}  // namespace kovrat
