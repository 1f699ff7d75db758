// Scales the target from its scale at the start to the given scale (uniform or per axis).
#pragma once

#include "engine/actions/Action.h"

namespace kovrat {

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(double duration, float scale);
    static ScaleTo* create(double duration, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;

protected:
    ScaleTo(double duration, float sx, float sy) : ActionInterval(duration), endX_(sx), endY_(sy) {}
    void update(float t) override;

    float startX_ = 1, startY_ = 1, endX_, endY_;
};

}  // namespace kovrat
