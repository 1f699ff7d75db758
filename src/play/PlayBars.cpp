// The bars' layout: both at the column's scale, as wide as the board; the previews sit in the top
// bar's middle, the score left, the best right.
#include "play/PlayBars.h"

#include <algorithm>

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "play/LineCell.h"
#include "services/AppUtil.h"

using namespace kovrat;

namespace {
const char* const kFont = "fonts/font_digital.fnt";
const char* const kBar = "res/bg_top.png";
// Between the centres of two preview pictures, and their scale; more than three share the room
// between the bar's two dividers, smaller.
constexpr float kPreviewStep = 60.0f;
constexpr float kPreviewScale = 0.8f;
constexpr float kPreviewRoom = 240.0f;

// The captions and the clock at half the numbers' size: in the smallest window, where the column
// is smallest too, their capitals are still 14 pixels tall.
constexpr float kCaptionScale = 0.5f;
const Color3B kCaptionColour(150, 200, 240);
// The captions hang from the bar's top, the numbers a little below its middle.
constexpr float kCaptionDrop = 38.0f;
constexpr float kNumberDrop = 14.0f;

Label* makeLabel(Node* parent, const std::string& text, const Point2& anchor, const Point2& at);

void caption(Node* parent, const char* text, const Point2& anchor, const Point2& at) {
    if (Label* label = makeLabel(parent, text, anchor, at)) {
        label->setScale(kCaptionScale);
        label->setColor(kCaptionColour);
    }
}

Label* makeLabel(Node* parent, const std::string& text, const Point2& anchor, const Point2& at) {
    Label* label = Label::createWithBMFont(kFont, text, TextHAlignment::LEFT, 0, Point2());
    if (!label) return nullptr;
    label->setAnchorPoint(anchor);
    label->setPosition(at);
    parent->addChild(label, 0);
    return label;
}
}  // namespace

std::string PlayBars::previewPicture(int colour) {
    return LineCell::ballPicture(3, colour);
}

std::string PlayBars::formatPlayTime(int seconds) {
    const int hours = (seconds / 3600) % 24, minutes = (seconds / 60) % 60;
    return AppUtil::getFormat00(2, hours) + ":" + AppUtil::getFormat00(2, minutes) + ":" +
           AppUtil::getFormat00(2, seconds % 60);
}

void PlayBars::addTopBar(Node* screen, const Extent2& visible, const PlayLayout& layout,
                         int previews, int score, int best) {
    topBar_ = Sprite::create(kBar);
    topBar_->setAnchorPoint(Point2(0.5f, 1.0f));
    topBar_->setPosition(visible.width / 2, layout.topBarTop);
    topBar_->setScale(layout.scale);
    screen->addChild(topBar_, 0);
    const float tw = topBar_->getContentSize().width, th = topBar_->getContentSize().height;

    setPreviewCount(previews);
    // Each number under (or beside) what it is: at the start score and best both read 00000.
    caption(topBar_, "SCORE", Point2(0.0f, 0.5f), Point2(24, th - kCaptionDrop));
    caption(topBar_, "BEST", Point2(1.0f, 0.5f), Point2(tw - 24, th - kCaptionDrop));
    scoreLabel_ = makeLabel(topBar_, AppUtil::getFormat00(5, score), Point2(0.0f, 0.5f),
                            Point2(20, th / 2 - kNumberDrop));
    bestLabel_ = makeLabel(topBar_, AppUtil::getFormat00(5, best), Point2(1.0f, 0.5f),
                           Point2(tw - 20, th / 2 - kNumberDrop));
    timeLabel_ =
        makeLabel(topBar_, "00:00:00", Point2(0.5f, 0.5f), Point2(tw / 2 + 24, th / 2 - 30));
    if (timeLabel_) timeLabel_->setScale(kCaptionScale);
    caption(topBar_, "TIME", Point2(1.0f, 0.5f), Point2(tw / 2 - 42, th / 2 - 30));
}

void PlayBars::setPreviewCount(int previews) {
    if (!topBar_ || static_cast<int>(previews_.size()) == previews) return;
    for (Sprite* s : previews_) s->removeFromParent();
    previews_.clear();
    // Placeholders (every other colour) until the first deal announces the real ones; the row is
    // centred over the bar's middle.
    const float middle = topBar_->getContentSize().width / 2;
    const float step = previews > 0 ? std::min(kPreviewStep, kPreviewRoom / previews) : 0;
    for (int k = 0; k < previews; ++k) {
        const int colour = (2 * k + 1) % 8;
        Sprite* s = Sprite::create(previewPicture(colour));
        if (!s) continue;
        s->setTag(colour);
        s->setPosition(middle + step * (static_cast<float>(k) - (previews - 1) / 2.0f), 90);
        s->setScale(kPreviewScale * step / kPreviewStep);
        topBar_->addChild(s, 0);
        previews_.push_back(s);
    }
}

void PlayBars::addBottomBar(Node* screen, const Extent2& visible, const PlayLayout& layout,
                            Click menu, Click undo, Click hint, Click skin) {
    Sprite* bar = Sprite::create(kBar);
    bar->setAnchorPoint(Point2(0.5f, 1.0f));
    bar->setPosition(visible.width / 2, layout.bottomBarTop);
    bar->setScale(layout.scale);
    screen->addChild(bar, 0);
    const float bw = bar->getContentSize().width, bh = bar->getContentSize().height;

    auto button = [bar](const char* picture, float x, float y, Click click) {
        Button* b = Button::create(picture);
        b->setPosition(x, y);
        b->addClickEventListener(std::move(click));
        bar->addChild(b, 0);
        return b;
    };
    Button* menuButton = button("res/btn_menu1.png", 0, bh / 2, std::move(menu));
    // The skin button mirrors the menu button, measured by the menu button's width.
    const float mw = menuButton->getContentSize().width;
    menuButton->setPosition(mw / 2 + 30, bh / 2);
    menuButton->setToolTip("Pause (Esc)");
    // Undo and hint share the middle of the bar, between its two dividers.
    const float half = mw / 2 + 6;
    button("res/btn_undo.png", bw / 2 - half, bh / 2 - 20, std::move(undo))
        ->setToolTip("Undo the last move (Ctrl+Z)");
    Button* hintButton = button("res/btn_hint.png", bw / 2 + half, bh / 2 - 20, std::move(hint));
    hintButton->setToolTip("Hint: a good move (I)");
    hintButton_ = hintButton;
    button("res/btn_skin1.png", bw - 30 - mw / 2, bh / 2, std::move(skin))
        ->setToolTip("Next ball skin (S)");
}

void PlayBars::showScore(int score) {
    if (scoreLabel_) scoreLabel_->setString(AppUtil::getFormat00(5, score));
}

void PlayBars::showBest(int best) {
    if (bestLabel_) bestLabel_->setString(AppUtil::getFormat00(5, best));
}

void PlayBars::showClock(int seconds) {
    if (timeLabel_) timeLabel_->setString(formatPlayTime(seconds));
}

void PlayBars::showPreviews(const std::vector<int>& colours) {
    for (size_t k = 0; k < colours.size() && k < previews_.size(); ++k) {
        Sprite* sprite = previews_[k];
        if (!sprite) continue;
        sprite->setTag(colours[k]);
        sprite->setTexture(previewPicture(colours[k]));
    }
}
