// Changes the target's opacity from its value at the start to a given one. FadeIn ends at 255,
// FadeOut at 0.
#pragma once

#include <cstdint>

#include "engine/actions/Action.h"

namespace kovrat {

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(double duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;

protected:
    FadeTo(double duration, uint8_t opacity) : ActionInterval(duration), end_(opacity) {}
    void update(float t) override;

    uint8_t start_ = 255, end_;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(double duration);
    FadeIn* clone() const override;

protected:
    explicit FadeIn(double duration) : FadeTo(duration, 255) {}
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(double duration);
    FadeOut* clone() const override;

protected:
    explicit FadeOut(double duration) : FadeTo(duration, 0) {}
};

}  // namespace kovrat
