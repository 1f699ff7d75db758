// The band is as wide as the screen and sits at its bottom edge, below the play screen's bottom
// bar and the menu's last button, so it hides nothing the player needs; it takes no touches.
#include "screens/Toast.h"

#include <algorithm>
#include <cctype>

#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/Sequence.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"

using namespace kovrat;

namespace {
const char* const kFont = "fonts/font_digital.fnt";
constexpr float kMargin = 16.0f;
constexpr float kLargestScale = 0.5f;
}  // namespace

Node* Toast::show(Node* screen, const std::string& text) {
    if (!screen) return nullptr;
    if (Node* old = screen->getChildByTag(kTag)) old->removeFromParent();

    // The font has capitals, digits and a few signs only.
    std::string shown = text;
    std::transform(shown.begin(), shown.end(), shown.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    Label* label = Label::createWithBMFont(kFont, shown, TextHAlignment::CENTER);
    if (!label) return nullptr;

    const Extent2 visible = Director::getInstance()->getVisibleSize();
    const Extent2 size = label->getContentSize();
    const float scale = size.width > 0
                            ? std::min(kLargestScale, (visible.width - 2 * kMargin) / size.width)
                            : kLargestScale;
    const float height = size.height * scale + kMargin;
    LayerColor* band = LayerColor::create(Color4B(20, 20, 28, 215), visible.width, height);
    if (!band) return nullptr;
    band->setTag(kTag);
    band->setPosition(0.0f, 0.0f);
    label->setScale(scale);
    label->setAnchorPoint(Point2(0.5f, 0.5f));
    label->setPosition(visible.width / 2, height / 2);
    band->addChild(label);
    screen->addChild(band, 1000);
    band->runAction(Sequence::create(
        {DelayTime::create(kSeconds), FadeOut::create(0.5), RemoveSelf::create()}));
    return band;
}
