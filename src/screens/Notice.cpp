// The notice: a label on a small panel, faded out and removed by its own actions.
#include "screens/Notice.h"

#include <algorithm>

#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/Sequence.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"

using namespace kovrat;

// Shows one short text at a time over the running scene. show removes a notice still found by its
// tag, sizes a panel around the label and starts a sequence that waits, fades and removes the
// node, so callers need not clean up. post reaches the same code from other threads by queueing it
// for the main thread.
Node* Notice::show(const std::string& text) {
    Director* d = Director::getInstance();
    Scene* scene = d->getRunningScene();
    if (!scene) return nullptr;
    if (Node* old = scene->getChildByTag(kTag)) old->removeFromParent();
    Label* label = Label::createWithBMFont(kFont, text, TextHAlignment::CENTER);
    if (!label) return nullptr;

    const Extent2 visible = d->getVisibleSize();
    const Extent2 textSize = label->getContentSize();
    // The 40 is the side margin: a text 1000 wide is scaled to 620 / 1000 = 0.62, giving a notice
    // exactly 660 wide.
    const float scale = textSize.width > kMaxWidth - 40.0f
                            ? (kMaxWidth - 40.0f) / textSize.width
                            : 1.0f;
    const float w = textSize.width * scale + 40.0f;
    const float h = textSize.height * scale + 24.0f;

    Node* notice = Node::create();
    notice->setTag(kTag);
    notice->setContentSize(Extent2(w, h));
    notice->setAnchorPoint(Point2(0.5f, 0.5f));
    // Low on the screen, clear of the board's middle, in every layout.
    notice->setPosition(visible.width / 2, std::max(h, visible.height * 0.12f));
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
    notice->runAction(Sequence::create(
        {DelayTime::create(kShownSeconds), FadeOut::create(kFadeSeconds), RemoveSelf::create()}));
    return notice;
}

void Notice::post(const std::string& text) {
    // The text is captured by copy, since the caller's string may be gone when this runs.
    Scheduler::getInstance()->performFunctionInMainThread([text] { show(text); });
}
