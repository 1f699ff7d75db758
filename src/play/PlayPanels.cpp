// The panels' layout, in the panel's own 680 × 800 units, scaled to the screen as a whole.
#include "play/PlayPanels.h"

#include "engine/actions/MoveTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Menu.h"
#include "services/AppUtil.h"

using namespace kovrat;

namespace {
// Builds the pause and the game-over panel as one layer of fixed size, put together from pictures
// at fixed coordinates (y up) and then scaled and placed as a whole. attach() comes first, since
// createFrame() needs the screen and the view size it keeps. showPause() and showGameOver() both
// start from createFrame(), which records the new layer in layer_; close() takes it away again and
// moveAside() slides it. The pointers kept to the layer and its buttons are borrowed: the scene
// tree owns the widgets.
constexpr float kPanelWidth = 680.0f;
constexpr float kPanelHeight = 800.0f;
constexpr int kPanelZ = 1000;
const char* const kFont = "fonts/font_digital.fnt";

Button* addButton(Node* parent, const char* picture, float x, float y, PlayPanels::Click click) {
    Button* b = Button::create(picture);
    b->setPosition(x, y);
    b->addClickEventListener(std::move(click));
    parent->addChild(b, 0);
    return b;
}

// A transparent item over most of the screen keeps touches from the widgets under the panel.
void addTouchBlocker(Layer* panel, const Extent2& visible) {
    // The size is in panel units, so the frame's scale applies to it as well. A view 720 wide
    // gives a blocker of 864, which still covers the width at a frame scale of 0.9 (about 777);
    // below 1/1.2, roughly 0.83, it would no longer reach both sides.
    const Extent2 blockerSize = visible * 1.2f;
    LayerColor* normal =
        LayerColor::create(Color4B(0, 0, 0, 0), blockerSize.width, blockerSize.height);
    LayerColor* selected =
        LayerColor::create(Color4B(0, 0, 0, 0), blockerSize.width, blockerSize.height);
    MenuItemSprite* item = MenuItemSprite::create(normal, selected);
    item->setContentSize(blockerSize);
    item->setPosition(kPanelWidth / 2, kPanelHeight / 2);
    Menu* blocker = Menu::createWithItem(item);
    blocker->setIgnoreAnchorPointForPosition(false);
    blocker->setAnchorPoint(Point2(0.5f, 0.5f));
    blocker->setPosition(kPanelWidth / 2, kPanelHeight / 2);
    blocker->setContentSize(blockerSize);
    // Below the panel's own children at 0 and up, so the blocker does not lie over the panel's
    // buttons.
    panel->addChild(blocker, -1);
}

Scale9Sprite* addBackground(Layer* panel) {
    Scale9Sprite* background = Scale9Sprite::create("res/bg_menu1.png");
    background->setContentSize(Extent2(kPanelWidth, kPanelHeight));
    background->setPosition(kPanelWidth / 2, kPanelHeight / 2);
    panel->addChild(background, 0);
    return background;
}

// The new-best caption and its sparks on the game-over panel.
void showNewBest(Layer* panel) {
    Sprite* caption = Sprite::create("res/txt_newbest.png");
    caption->setName("newBest");
    caption->setPosition(340, 395);
    // Starts invisible, overshoots to 1.2 in 0.18 s and settles at full size 0.1 s later.
    caption->setScale(0.0f);
    caption->runAction(
        Sequence::create({ScaleTo::create(0.18f, 1.2f), ScaleTo::create(0.1f, 1.0f)}));
    panel->addChild(caption, 1);
    // The sparks are optional: if the effect cannot be loaded, the caption stands alone.
    if (ParticleSystem* sparks = ParticleSystem::create("effect/newbest.plist")) {
        sparks->setPosition(340, 395);
        sparks->setAutoRemoveOnFinish(true);
        panel->addChild(sparks, 2);
    }
}
}  // namespace

// Shows nothing yet. The size is copied, so a view that changes later needs another attach(), and
// the screen must outlive its use here, as only its pointer is kept.
void PlayPanels::attach(Node* screen, const Extent2& visible) {
    screen_ = screen;
    visible_ = visible;
}

// Does not remove a panel that is already up: layer_ would simply point to the new one, so close()
// belongs before a second show.
Layer* PlayPanels::createFrame() {
    Layer* frame = Layer::create();
    frame->setContentSize(Extent2(kPanelWidth, kPanelHeight));
    frame->setIgnoreAnchorPointForPosition(false);
    frame->setAnchorPoint(Point2(0.5f, 0.5f));
    // A little above the view's centre. moveAside() computes the same height for the way back, so
    // the two must change together.
    frame->setPosition(visible_.width / 2, visible_.height / 2 + 50 * AppUtil::layout().scaleY);
    AppUtil::setScale(frame, SCALE_MIN);
    screen_->addChild(frame, kPanelZ);
    layer_ = frame;
    aside_ = false;
    return frame;
}

// Harmless when no panel is up. The button pointers are cleared along with the layer because their
// widgets go with it, and the accessors then answer null.
void PlayPanels::close() {
    if (layer_ && layer_->getParent()) {
        layer_->removeFromParent();
        layer_ = nullptr;
    }
    boardButton_ = nullptr;
    soundSwitch_ = nullptr;
    aside_ = false;
}

std::vector<Widget*> PlayPanels::showPause(bool soundOn, const PauseButtons& buttons) {
    Layer* panel = createFrame();
    addTouchBlocker(panel, visible_);
    addBackground(panel);

    Button* resume = addButton(panel, "res/btn_resume.png", 340, 660, buttons.resume);
    Button* newGame = addButton(panel, "res/btn_newgame.png", 340, 530, buttons.newGame);
    AppUtil::setScale(newGame, SCALE_X);
    Button* rate = addButton(panel, "res/btn_rate.png", 450, 400, buttons.rate);
    Button* share = addButton(panel, "res/btn_share.png", 230, 400, buttons.share);

    // The first picture is the unticked state, the second the ticked one, so a ticked box means
    // sound on.
    soundSwitch_ = CheckBox::create("res/btn_sound_off.png", "res/btn_sound_on.png");
    soundSwitch_->setPosition(340, 270);
    // Set before the listener is attached, so that showing the current state cannot reach the
    // sound handler.
    soundSwitch_->setSelected(soundOn);
    soundSwitch_->addEventListener(buttons.sound);
    panel->addChild(soundSwitch_, 0);

    Button* back = addButton(panel, "res/btn_back.png", 340, 140, buttons.back);
    // Share comes before rate here although it was made after it: share stands on the left (x
    // 230), rate on the right (x 450).
    return {resume, newGame, share, rate, soundSwitch_, back};
}

// Lays no touch blocker, unlike showPause(); the board button slides the panel away to show the
// board behind it.
std::vector<Widget*> PlayPanels::showGameOver(const Result& result,
                                              const GameOverButtons& buttons) {
    Layer* panel = createFrame();
    addBackground(panel)->setFlippedY(true);

    Sprite* title = Sprite::create("res/txt_gameover.png");
    title->setPosition(340, 700);
    panel->addChild(title, 0);

    auto caption = [panel](const char* picture, float y) {
        Sprite* s = Sprite::create(picture);
        s->setAnchorPoint(Point2(0.0f, 0.5f));
        s->setPosition(80, y);
        panel->addChild(s, 0);
    };
    // Pads to five digits, so 340 reads 00340. Without the font the number is left out and the
    // rest of the panel still appears.
    auto number = [panel](int value, float y) {
        Label* l = Label::createWithBMFont(kFont, AppUtil::getFormat00(5, value),
                                           TextHAlignment::LEFT, 0, Point2());
        if (!l) return;
        l->setAnchorPoint(Point2(0.0f, 0.5f));
        l->setPosition(420, y);
        l->setScale(0.9f);
        panel->addChild(l, 0);
    };
    caption("res/txt_yourscore.png", 580);
    number(result.score, 590);
    caption("res/txt_highscore.png", 460);
    number(result.best, 470);

    Button* newGame = addButton(panel, "res/btn_newgame.png", 340, 300, buttons.newGame);
    AppUtil::setScale(newGame, SCALE_X);
    Button* back = addButton(panel, "res/btn_back.png", 340, 150, buttons.back);

    // The board button, in the corner beside the title, stays in sight when the panel is aside.
    boardButton_ = addButton(panel, "res/btn_board.png", 622, 742, buttons.board);
    boardButton_->setScale(0.8f);
    // Tests whether there is a seed, not its value, so a game with seed 0 shows its line too.
    if (result.seed) {
        if (Label* label = Label::createWithBMFont(kFont, "SEED " + std::to_string(*result.seed))) {
            label->setPosition(340, 62);
            label->setScale(0.42f);
            label->setColor(Color3B(255, 214, 120));
            panel->addChild(label, 0);
        }
    }
    if (result.newBest) showNewBest(panel);
    return {newGame, back, boardButton_};
}

// Each call flips the state, so the same button sends the panel away and brings it back. With no
// panel up it does nothing.
void PlayPanels::moveAside() {
    if (!layer_) return;
    aside_ = !aside_;
    // Aside, only the panel's top strip (the title and the board button) stays above the bottom
    // edge.
    const float shown = visible_.height / 2 + 50 * AppUtil::layout().scaleY;
    // The strip is measured in panel units and needs the frame's scale to become screen units.
    const float strip = 145 * layer_->getScaleY();
    // The layer is placed by its centre, so half its height is taken off the strip. At scale 1 the
    // centre goes to 145 - 400 = -255, which leaves the top edge at 145; at scale 0.5 it goes to
    // 72.5 - 200 = -127.5.
    const float aside = strip - kPanelHeight / 2 * layer_->getScaleY();
    // A second click during the slide would otherwise leave two moves pulling at the layer; the
    // new one starts from wherever the panel has got to.
    layer_->stopAllActions();
    layer_->runAction(MoveTo::create(0.25f, Point2(visible_.width / 2, aside_ ? aside : shown)));
}
