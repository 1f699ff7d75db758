// The modal layer's listeners sit on the layer itself: its buttons, drawn above it, are asked
// first, and whatever they leave stops here.
#include "screens/ModalLayer.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListener.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "screens/FocusRing.h"
#include "screens/KeyBindings.h"
#include "services/AppUtil.h"

using namespace kovrat;

namespace {
// Takes a listener out of the dispatcher and gives back the layer's reference to it, in that
// order. Null is normal here: initWithPanel can fail before the listeners are made.
void drop(EventListener*& listener) {
    if (!listener) return;
    EventDispatcher::getInstance()->removeEventListener(listener);
    safeRelease(listener);
}
}  // namespace

ModalLayer::~ModalLayer() {
    drop(touchListener_);
    drop(keyListener_);
    drop(backListener_);
}

// Must succeed before a kind of modal adds anything, since panel_ and focus_ are made here. It can
// fail half way; the destructor then drops only the listeners that exist.
bool ModalLayer::initWithPanel(float panelWidth, float panelHeight) {
    if (!Layer::init()) return false;
    const Extent2 visible = Director::getInstance()->getVisibleSize();
    setContentSize(visible);
    LayerColor* dim = LayerColor::create(Color4B(0, 0, 10, 150), visible.width, visible.height);
    if (!dim) return false;
    addChild(dim, -1);

    panel_ = Layer::create();
    panel_->setContentSize(Extent2(panelWidth, panelHeight));
    // With the anchor ignored, the position would name the panel's lower left corner and not its
    // middle.
    panel_->setIgnoreAnchorPointForPosition(false);
    panel_->setAnchorPoint(Point2(0.5f, 0.5f));
    // A little above the middle: with a visible height of 1280 and scaleY 1 the centre is at 640 +
    // 50 = 690.
    panel_->setPosition(visible.width / 2, visible.height / 2 + 50 * AppUtil::layout().scaleY);
    AppUtil::setScale(panel_, SCALE_MIN);
    addChild(panel_, 0);
    Scale9Sprite* background = Scale9Sprite::create("res/bg_menu1.png");
    if (!background) return false;
    background->setContentSize(Extent2(panelWidth, panelHeight));
    background->setPosition(panelWidth / 2, panelHeight / 2);
    panel_->addChild(background, 0);
    focus_ = FocusRing::create();
    if (!focus_) return false;
    panel_->addChild(focus_, 100);

    EventDispatcher* d = EventDispatcher::getInstance();
    auto* touches = EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    // Claiming each touch is what makes the swallowing work, and what brings its end to
    // onTouchEnded.
    touches->onTouchBegan = [](Touch*, Event*) { return true; };
    // Over the whole screen: what lies under it is not hovered either.
    touches->wouldClaim = [](const Point2&) { return true; };
    touches->onTouchEnded = [this](Touch*, Event*) { onTouchOutsideButtons(); };
    touchListener_ = touches;
    touchListener_->retain();
    d->addEventListenerWithSceneGraphPriority(touchListener_, this);
    keyListener_ = EventListenerKeyboard::create([this](const KeyEvent& k) { return onKey(k); });
    keyListener_->retain();
    d->addEventListenerWithSceneGraphPriority(keyListener_, this);
    backListener_ = EventListenerBack::create([this] { close(); });
    backListener_->retain();
    d->addEventListenerWithSceneGraphPriority(backListener_, this);
    return true;
}

bool ModalLayer::onKey(const KeyEvent& key) {
    if (key.key == Key::Escape && key.mods == KEYMOD_NONE) {
        // A held Escape is taken but does not close, so the key press that led to this modal
        // cannot shut it by repeating.
        if (!key.repeat) close();
        return true;
    }
    // Quitting still works from here; other keys of the game do nothing under a modal.
    const KeyCommand command = commandFor(KeyContext::PLAY, key);
    // Undo, for example, gives true and stops here. The quit command and keys without a meaning on
    // the board give false and travel on.
    return command != KeyCommand::NONE && command != KeyCommand::QUIT;
}

// Escape, the back key and a panel's own button can all lead here, so closed_ lets only the first
// call through and onClosed is told once.
void ModalLayer::close() {
    if (closed_) return;
    closed_ = true;
    // Kept alive until the call-back is done: it may look at the layer.
    retain();
    // The parent may hold the last reference; without the retain above, the members read below
    // would be gone.
    removeFromParent();
    if (onClosed) {
        // Moved out and cleared before the call, so the function that runs is a local one: the
        // call-back may set onClosed anew without destroying itself.
        std::function<void()> done = std::move(onClosed);
        onClosed = nullptr;
        done();
    }
    release();
}

Label* ModalLayer::addText(const std::string& text, float x, float y, const Point2& anchor,
                           float scale) {
    Label* label = Label::createWithBMFont(kTextFont, text, TextHAlignment::LEFT, 0, Point2());
    // Null when the label cannot be made; nothing is added to the panel then.
    if (!label) return nullptr;
    label->setAnchorPoint(anchor);
    label->setPosition(x, y);
    label->setScale(scale);
    panel_->addChild(label, 1);
    return label;
}
