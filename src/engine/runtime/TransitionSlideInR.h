// Pushing a scene with this transition slides it in from the right over the given time, drawn
// over the scene it covers.
#pragma once

#include "engine/scene/Scene.h"

namespace kovrat {

class TransitionSlideInR : public Scene {
public:
    static TransitionSlideInR* create(float duration, Scene* scene);
    ~TransitionSlideInR() override;
    Scene* getInScene() const { return inScene_; }
    float getDuration() const { return duration_; }

private:
    TransitionSlideInR() = default;
    Scene* inScene_ = nullptr;
    float duration_ = 0.0f;
};

}  // namespace kovrat
