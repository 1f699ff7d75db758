// The tooltip: a label on a small panel, placed above the widget (below it when there is no room),
// inside the visible area.
#include "screens/ToolTip.h"

#include <algorithm>

#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/Sequence.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widget.h"
#include "screens/Notice.h"

using namespace kovrat;

namespace {
constexpr float kTextScale = 0.62f;
}

void ToolTip::install() {
    EventDispatcher::getInstance()->setHoverHook([](Widget* w) { follow(w); });
}

// Looked up by tag on each call instead of kept in a pointer, so a tip that went away with its
// scene leaves nothing dangling.
Node* ToolTip::shown() {
    Scene* scene = Director::getInstance()->getRunningScene();
    return scene ? scene->getChildByTag(kTag) : nullptr;
}

void ToolTip::follow(Widget* widget) {
    // The old tip goes before the early returns, so a null widget or one without a text simply
    // clears it.
    if (Node* old = shown()) old->removeFromParent();
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!widget || !scene || widget->getToolTip().empty() || !widget->getParent()) return;
    Label* label = Label::createWithBMFont(Notice::kFont, widget->getToolTip());
    if (!label) return;
    label->setScale(kTextScale);
    const Extent2 text = label->getContentSize();
    // The content size is unscaled, so the text scale is applied by hand: a 100 by 20 text gives a
    // panel of 86 by 26.4.
    const float w = text.width * kTextScale + 24.0f, h = text.height * kTextScale + 14.0f;

    // The widget's box in the scene.
    const Rect box = widget->getBoundingBox();
    const Point2 low = widget->getParent()->convertToWorldSpace(box.origin);
    const Point2 high =
        widget->getParent()->convertToWorldSpace(Point2(box.getMaxX(), box.getMaxY()));
    const Extent2 visible = Director::getInstance()->getVisibleSize();
    // The upper bound is never below w / 2, since std::clamp needs ordered bounds; a tip wider
    // than the screen starts at the left edge.
    const float x = std::clamp((low.x + high.x) / 2, w / 2, std::max(w / 2, visible.width - w / 2));
    float y = std::max(low.y, high.y) + kGap + h / 2;
    // With a height of 800, h 26.4 and a widget top at 780, the tip would reach 814.4, so it goes
    // below.
    if (y + h / 2 > visible.height) y = std::min(low.y, high.y) - kGap - h / 2;

    Node* tip = Node::create();
    tip->setTag(kTag);
    tip->setContentSize(Extent2(w, h));
    tip->setAnchorPoint(Point2(0.5f, 0.5f));
    // The floor of h / 2 keeps the lower edge on the screen, even if the tip then covers the
    // widget.
    tip->setPosition(x, std::max(h / 2, y));
    if (Scale9Sprite* panel = Scale9Sprite::create(Notice::kPanel)) {
        panel->setContentSize(Extent2(w, h));
        panel->setPosition(w / 2, h / 2);
        tip->addChild(panel, 0);
    }
    label->setPosition(w / 2, h / 2);
    tip->addChild(label, 1);
    // Transparent through the delay, yet already in the scene, so shown() finds it and the next
    // follow() can remove it.
    tip->setOpacity(0);
    scene->addChild(tip, kZOrder);
    tip->runAction(Sequence::create({DelayTime::create(kDelay), FadeIn::create(0.15)}));
}
