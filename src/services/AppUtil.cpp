// The scale rules, on the measures the director took of the window.
#include "services/AppUtil.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"

using namespace kovrat;

AppUtil* AppUtil::getInstance() {
    static AppUtil util;
    return &util;
}

const ScreenLayout& AppUtil::layout() {
    return Director::getInstance()->getLayout();
}

// The scale is set from the layout's factors, not multiplied into the node's present one.
void AppUtil::setScale(Node* node, int scaleType, const ScreenLayout& l) {
    if (!node) return;
    const float scaleX = l.scaleX, scaleY = l.scaleY;
    switch (scaleType) {
        case SCALE_XY: {
            const Extent2& size = node->getContentSize();
            // A square picture stays square: with factors 1.5 and 1.2 a 100 by 100 node gets 1.2
            // both ways, while a 100 by 50 one is stretched to 150 by 60. The comparison is exact,
            // so 100 by 101 is stretched too.
            if (size.width == size.height) {
                node->setScale(std::min(scaleX, scaleY));
            } else {
                node->setScaleX(scaleX);
                node->setScaleY(scaleY);
            }
            break;
        }
        case SCALE_MIN:
            node->setScale(std::min(scaleX, scaleY));
            break;
        case SCALE_Y:
            node->setScale(scaleY);
            break;
        case SCALE_MID:
            node->setScale((scaleX + scaleY) / 2.0f);
            break;
        case SCALE_MAX:
            node->setScale(std::max(scaleX, scaleY));
            break;
        case SCALE_DEFAULT:
            node->setScale(l.scale);
            break;
        case SCALE_X:
            node->setScale(scaleX);
            break;
        default:
            break;
    }
}

std::string AppUtil::getFormat00(int width, int value) {
    int digits = 1;
    // Starting from one digit makes 0 count as one. Width 4 and value 57 give two digits, hence
    // two zeros and "0057"; 12345 gets none.
    for (int rest = value / 10; rest != 0; rest /= 10) ++digits;
    std::string text;
    for (int i = digits; i < width; ++i) text += "0";
    text += std::to_string(value);
    return text;
}

bool AppUtil::isPointer(Node* node, Touch* touch) {
    if (!node || !touch) return false;
    // In the node's own space its scale is already undone, so the point is compared with the
    // unscaled content size; a node of zero width or height is never hit.
    Point2 p = node->convertTouchToNodeSpace(touch);
    const Extent2& size = node->getContentSize();
    return p.x > 0 && p.x < size.width && p.y > 0 && p.y < size.height;
}
