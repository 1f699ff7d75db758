// A random source for rule tests: serves the given numbers in order, then zeros, and counts what
// was drawn.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "game/model/RandomSource.h"

namespace ktest {

class ScriptedRandom : public RandomSource {
public:
    explicit ScriptedRandom(std::vector<int32_t> values = {})
        : values_(values.begin(), values.end()) {}
    int32_t next() override {
        ++draws;
        if (values_.empty()) return 0;
        int32_t v = values_.front();
        values_.pop_front();
        return v;
    }
    size_t left() const { return values_.size(); }
    size_t draws = 0;

private:
    std::deque<int32_t> values_;
};

}  // namespace ktest
