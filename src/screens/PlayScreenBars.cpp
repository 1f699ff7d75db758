// The play screen's two bars: score, best score, clock and the next three colours above the
// board; the menu, undo and skin buttons below it.
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "engine/backend/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "game/PlayScreen.h"
#include "screens/ScreenPictures.h"
#include "services/AppUtil.h"
#include "services/SoundManager.h"

using namespace kovrat;

namespace {
const char* const kFont = "fonts/font_digital.fnt";
const char* const kBar = "res/bg_top.png";
const char* const kClick = "sound/click.wav";
constexpr double kSkinCoolDown = 0.4;

// The bars fill the width on a phone; on a tablet's squarer screen they keep their proportions.
ScaleType barScale() {
    return AppUtil::getInstance()->getIsTable() ? SCALE_MIN : SCALE_X;
}

// The top bar always shows the skin-3 pictures, whatever skin the board is in.
std::string previewPicture(int colour) {
    return LineCell::ballPicture(3, colour);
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

void PlayScreen::initTopComponent() {
    const float vw = visibleSize.width, vh = visibleSize.height;
    topBar = Sprite::create(kBar);
    topBar->setAnchorPoint(Point2(0.5f, 1.0f));
    topBar->setPosition(vw / 2, vh - 8 * AppUtil::scaleY);
    AppUtil::setScale(topBar, barScale());
    addChild(topBar, 0);
    const float tw = topBar->getContentSize().width, th = topBar->getContentSize().height;

    // Placeholders until the first deal announces the real colours.
    auto preview = [this](int colour, float x) {
        Sprite* s = Sprite::create(previewPicture(colour));
        s->setTag(colour);
        s->setPosition(x, 90);
        s->setScale(0.8f);
        topBar->addChild(s, 0);
        return s;
    };
    previewBall1 = preview(1, tw / 2 - 60);
    previewBall2 = preview(3, tw / 2);
    previewBall3 = preview(5, tw / 2 + 60);

    AppUtil* util = AppUtil::getInstance();
    scoreLabel =
        makeLabel(topBar, util->getFormat00(5, game_.position().score), Point2(0.0f, 0.5f),
                  Point2(20, th / 2));
    highScoreLabel = makeLabel(topBar, util->getFormat00(5, util->getHighScore("KEY_HIGHSCORE", 0)),
                               Point2(1.0f, 0.5f), Point2(tw - 20, th / 2));
    timeLabel = makeLabel(topBar, "00:00:00", Point2(0.5f, 0.5f), Point2(tw / 2, th / 2 - 30));
    if (timeLabel) timeLabel->setScale(0.5f);
}

void PlayScreen::initBottomComponent() {
    const float vw = visibleSize.width, vh = visibleSize.height;
    const float hTop = topBar->getBoundingBox().size.height;
    const float hBoard = boardLayer->getBoundingBox().size.height;
    Sprite* bar = Sprite::create(kBar);
    bar->setAnchorPoint(Point2(0.5f, 1.0f));
    bar->setPosition(vw / 2, vh - 24 * AppUtil::scaleY - hTop - hBoard);
    AppUtil::setScale(bar, barScale());
    addChild(bar, 0);
    const float bw = bar->getContentSize().width, bh = bar->getContentSize().height;

    auto button = [this, bar](const char* picture, float x, float y,
                              void (PlayScreen::*handler)(Ref*)) {
        Button* b = Button::create(picture);
        b->setPosition(x, y);
        b->addClickEventListener([this, handler](Ref* sender) { (this->*handler)(sender); });
        bar->addChild(b, 0);
        return b;
    };
    Button* menu = button("res/btn_menu1.png", 0, bh / 2, &PlayScreen::clickMenu);
    // The skin button mirrors the menu button, measured by the menu button's width.
    const float mw = menu->getContentSize().width;
    menu->setPosition(mw / 2 + 30, bh / 2);
    button("res/btn_undo.png", bw / 2, bh / 2 - 20, &PlayScreen::clickUndo);
    button("res/btn_skin1.png", bw - 30 - mw / 2, bh / 2, &PlayScreen::clickSkin);
}

void PlayScreen::clickMenu(Ref*) {
    SoundManager::gI()->playSound(kClick);
    command(Command::of(Command::Kind::Pause));
}

void PlayScreen::pause() {
    paused_ = true;
    initMenuComponent();
    // The player may well leave from the panel.
    storeClock();
}

void PlayScreen::clickSkin(Ref*) {
    SoundManager::gI()->playSound(kClick);
    command(Command::of(Command::Kind::Skin));
}

void PlayScreen::changeSkin() {
    // The selected cell's own sparkle goes with its skin reload.
    selected_ = -1;
    refreshMarks();
    for (LineCell* cell : cells) cell->reloadSkin();
    // The skin left goes; the one the button turns to next is decoded ahead.
    if (!cells.empty()) {
        TextureCache::getInstance().keepReady(ScreenPictures::whilePlaying(cells[0]->getSkin()));
    }
    canChangeSkin = false;
    runAction(Sequence::create(
        {DelayTime::create(kSkinCoolDown), CallFunc::create([this] { canChangeSkin = true; })}));
}

void PlayScreen::showPreviewColours() {
    Sprite* previews[] = {previewBall1, previewBall2, previewBall3};
    size_t k = 0;
    for (int cell : game_.position().previews) {
        if (k == 3) break;
        setPreviewBall(previews[k++], game_.position().at(cell).colour);
    }
}

void PlayScreen::showScore() {
    if (scoreLabel) scoreLabel->setString(AppUtil::getFormat00(5, game_.position().score));
}

void PlayScreen::setPreviewBall(Sprite* sprite, int colour) {
    if (!sprite) return;
    sprite->setTag(colour);
    sprite->setTexture(previewPicture(colour));
}
