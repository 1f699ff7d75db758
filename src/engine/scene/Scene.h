// The root of a screen's tree; the director runs one scene at a time and keeps a stack of them.
#pragma once

#include "engine/scene/Node.h"

namespace kovrat {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    bool contentBounds(Rect&) const override { return false; }

protected:
    Scene() = default;
};

}  // namespace kovrat
