// The notice: a label on a small panel, faded out and removed by its own actions.
#include "screens/Notice.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/Sequence.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widget.h"

using namespace kovrat;

namespace {
// The boxes, in the scene's space, of the buttons and switches shown under `node`.
void collectButtons(Node* node, std::vector<Rect>& boxes) {
    // A hidden node hides what is under it, so the whole branch is skipped.
    if (!node->isVisible()) return;
    // A bounding box is in the parent's space, so the parent converts it; a widget without a
    // parent is passed over.
    if (dynamic_cast<Widget*>(node) && node->getParent()) {
        const Rect box = node->getBoundingBox();
        const Point2 low = node->getParent()->convertToWorldSpace(box.origin);
        const Point2 high =
            node->getParent()->convertToWorldSpace(Point2(box.getMaxX(), box.getMaxY()));
        // Sorted, because a mirrored parent can swap the corners: x from 300 to 200 becomes a box
        // at 200, 100 wide.
        boxes.emplace_back(std::min(low.x, high.x), std::min(low.y, high.y),
                           std::abs(high.x - low.x), std::abs(high.y - low.y));
    }
    for (Node* child : node->getChildren()) collectButtons(child, boxes);
}
}  // namespace

// Tries heights outward from the preferred one until a notice there would keep clear of the
// buttons. With a visible height of 1280 and a notice 60 high, it tries 153.6, then 149.6, 157.6,
// 145.6 and so on, within 36 to 1250.
float Notice::placeFor(Node* scene, const Extent2& size) {
    const Extent2 visible = Director::getInstance()->getVisibleSize();
    // Low on the screen, clear of the board's middle, in every layout...
    const float preferred = std::max(size.height, visible.height * 0.12f);
    std::vector<Rect> buttons;
    if (scene) collectButtons(scene, buttons);
    // The notice's box, grown by kGap on each side, must overlap no button. The comparisons are
    // strict, so a button exactly kGap away does not count as overlapping.
    const auto clear = [&](float y) {
        const Rect box(visible.width / 2 - size.width / 2 - kGap, y - size.height / 2 - kGap,
                       size.width + 2 * kGap, size.height + 2 * kGap);
        for (const Rect& b : buttons) {
            if (box.getMinX() < b.getMaxX() && b.getMinX() < box.getMaxX() &&
                box.getMinY() < b.getMaxY() && b.getMinY() < box.getMaxY()) {
                return false;
            }
        }
        return true;
    };
    // ...and off every button: the nearest clear height, below first.
    const float lowest = size.height / 2 + kGap, highest = visible.height - size.height / 2;
    // Going on for the full visible height reaches both ends of the range from wherever the search
    // starts. The first round tries the same height twice.
    for (float step = 0; step <= visible.height; step += 4.0f) {
        for (float y : {preferred - step, preferred + step}) {
            if (y >= lowest && y <= highest && clear(y)) return y;
        }
    }
    // No height is clear: the notice then goes to its preferred place, even over a button.
    return preferred;
}

Node* Notice::show(const std::string& text) {
    Director* d = Director::getInstance();
    Scene* scene = d->getRunningScene();
    if (!scene) return nullptr;
    // The old notice goes first, and its pending fade goes with it, so a new text gets its full
    // time.
    if (Node* old = scene->getChildByTag(kTag)) old->removeFromParent();
    Label* label = Label::createWithBMFont(kFont, text, TextHAlignment::CENTER);
    if (!label) return nullptr;

    const Extent2 visible = d->getVisibleSize();
    const Extent2 textSize = label->getContentSize();
    // Leaves 20 units on each side of the text. A text 1000 wide is scaled by 620 / 1000 = 0.62,
    // which makes the notice exactly 660 wide; a text of 620 or less keeps its size.
    const float scale =
        textSize.width > kMaxWidth - 40.0f ? (kMaxWidth - 40.0f) / textSize.width : 1.0f;
    const float w = textSize.width * scale + 40.0f;
    const float h = textSize.height * scale + 24.0f;

    Node* notice = Node::create();
    notice->setTag(kTag);
    notice->setContentSize(Extent2(w, h));
    notice->setAnchorPoint(Point2(0.5f, 0.5f));
    notice->setPosition(visible.width / 2, placeFor(scene, Extent2(w, h)));
    // Without the panel picture the text is shown alone.
    if (Scale9Sprite* panel = Scale9Sprite::create(kPanel)) {
        panel->setContentSize(Extent2(w, h));
        panel->setPosition(w / 2, h / 2);
        panel->setOpacity(235);
        notice->addChild(panel, 0);
    }
    label->setScale(scale);
    label->setPosition(w / 2, h / 2);
    notice->addChild(label, 1);
    scene->addChild(notice, kZOrder);
    // The notice removes itself after 2.5 + 0.4 seconds, so callers need not keep or clear the
    // returned pointer, and it is no longer on the scene after that.
    notice->runAction(Sequence::create(
        {DelayTime::create(kShownSeconds), FadeOut::create(kFadeSeconds), RemoveSelf::create()}));
    return notice;
}

void Notice::post(const std::string& text) {
    // The text is copied into the call, since the caller's string may be gone when the main thread
    // gets to it.
    Scheduler::getInstance()->performFunctionInMainThread([text] { show(text); });
}
