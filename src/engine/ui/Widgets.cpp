// Widgets: the touch handling they share, push buttons, check boxes and menus.
#include "engine/actions/ScaleTo.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListener.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Widget.h"

namespace kovrat {

namespace {
// Both the press and the hover animation carry this tag, so either can find and stop the other on
// the same sprite.
constexpr int kPressActionTag = 0x5052;  // the press feedback's action
constexpr float kPressedScale = 1.1f;
constexpr float kHoveredScale = 1.05f;
constexpr double kPressTime = 0.05;

// Takes a touch listener off the dispatcher and drops the reference kept to it.
void dropListener(EventListenerTouchOneByOne*& listener) {
    // Null when the owner never entered a scene or has already left it, so onExit followed by the
    // destructor releases the listener only once.
    if (!listener) return;
    EventDispatcher::getInstance()->removeEventListener(listener);
    listener->release();
    // The parameter refers to the owner's own pointer; clearing it is what lets the next onEnter
    // make a new listener.
    listener = nullptr;
}
}  // namespace

// Widget

Widget::Widget() {
    anchor_ = Point2(0.5f, 0.5f);
}

// The listener's call-backs hold a bare pointer to this widget, so it has to be off the dispatcher
// before the widget is gone, even when onExit did not run.
Widget::~Widget() {
    dropListener(listener_);
}

// Disabling in mid-press ends the press look at once. With pressed_ cleared, a release that
// follows directly no longer counts as a click.
void Widget::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled && pressed_) {
        pressed_ = false;
        onPressStateChanged(false);
    }
}

// The hook runs only on a real change. hovered_ is stored first because Button also reads it
// later, when a press ends.
void Widget::setHovered(bool hovered) {
    if (hovered == hovered_) return;
    hovered_ = hovered;
    onHoverChanged(hovered);
}

// The point is taken into the widget's own space, where the rectangle starts at (0, 0) whatever
// the anchor: a 100 by 40 widget accepts x from 0 to 100 and y from 0 to 40.
bool Widget::hitTest(const Point2& worldPoint) const {
    return Rect(0, 0, contentSize_.width, contentSize_.height)
        .containsPoint(convertToNodeSpace(worldPoint));
}

// Goes straight to releaseUpEvent with no press look. touchEnabled_ is not consulted, so a widget
// closed to touches can still be activated this way.
bool Widget::activate() {
    if (!enabled_ || !isVisibleInTree()) return false;
    // The handler may remove the widget (a panel closing): keep it alive until done.
    retain();
    releaseUpEvent();
    release();
    return true;
}

void Widget::onEnter() {
    Node::onEnter();
    if (listener_) return;
    listener_ = EventListenerTouchOneByOne::create();
    listener_->retain();
    listener_->setSwallowTouches(true);
    // Answers whether a touch here would be taken, without changing any state. Its conditions must
    // stay the same as those of onTouchBegan below.
    listener_->wouldClaim = [this](const Point2& p) {
        return enabled_ && touchEnabled_ && isVisibleInTree() && hitTest(p);
    };
    listener_->onTouchBegan = [this](Touch* touch, Event*) {
        if (!enabled_ || !touchEnabled_ || !isVisibleInTree() || !hitTest(touch->getLocation()))
            return false;
        pressed_ = true;
        onPressStateChanged(true);
        return true;
    };
    // The press follows the finger: sliding off the widget ends the press look, sliding back
    // restores it. The hook is called only when the edge is crossed.
    listener_->onTouchMoved = [this](Touch* touch, Event*) {
        bool inside = hitTest(touch->getLocation());
        if (inside != pressed_) {
            pressed_ = inside;
            onPressStateChanged(inside);
        }
    };
    // The old state is saved before it is cleared, since it decides the click. The hook gets false
    // even if the finger had already slid off, so overrides must accept a repeated false.
    listener_->onTouchEnded = [this](Touch* touch, Event*) {
        bool wasPressed = pressed_;
        pressed_ = false;
        onPressStateChanged(false);
        if (wasPressed && enabled_ && hitTest(touch->getLocation())) {
            // The handler may remove the widget (a panel closing): keep it alive until done.
            retain();
            releaseUpEvent();
            release();
        }
    };
    // A cancelled touch only ends the press; releaseUpEvent is not called.
    listener_->onTouchCancelled = [this](Touch*, Event*) {
        pressed_ = false;
        onPressStateChanged(false);
    };
    EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(listener_, this);
}

// The touch listener goes first and the base class exits last, the reverse of onEnter. Clearing
// the flags lets the next entry start neither pressed nor hovered.
void Widget::onExit() {
    dropListener(listener_);
    pressed_ = false;
    EventDispatcher::getInstance()->forgetHovered(this);
    hovered_ = false;
    Node::onExit();
}

// Button

Button* Button::create(const std::string& normalImage, const std::string& pressedImage,
                       const std::string& disabledImage) {
    Button* b = new Button();
    return finishCreate(b, b->initWithImages(normalImage, pressedImage, disabledImage));
}

bool Button::initWithImages(const std::string& normal, const std::string& pressed,
                            const std::string& disabled) {
    if (!init()) return false;
    normal_ = Sprite::create(normal);
    if (!normal_) return false;
    // The normal picture alone sets the button's size and so its touch area; the other pictures
    // share its centre and start hidden.
    setContentSize(normal_->getContentSize());
    normal_->setPosition(contentSize_.width / 2, contentSize_.height / 2);
    addChild(normal_);
    if (!pressed.empty()) {
        pressedSprite_ = Sprite::create(pressed);
        pressedSprite_->setPosition(normal_->getPosition());
        pressedSprite_->setVisible(false);
        addChild(pressedSprite_);
    }
    if (!disabled.empty()) {
        disabledSprite_ = Sprite::create(disabled);
        disabledSprite_->setPosition(normal_->getPosition());
        disabledSprite_->setVisible(false);
        addChild(disabledSprite_);
    }
    return true;
}

void Button::setEnabled(bool enabled) {
    // The base call comes first: ending a press can make the normal picture visible again, and the
    // lines below must have the last word on what shows.
    Widget::setEnabled(enabled);
    if (disabledSprite_) {
        disabledSprite_->setVisible(!enabled);
        normal_->setVisible(enabled);
    }
}

// With a pressed picture the two sprites swap and nothing is scaled or tinted here; without one,
// the normal picture grows and darkens, unless the press action is off.
void Button::onPressStateChanged(bool pressed) {
    if (pressedSprite_) {
        pressedSprite_->setVisible(pressed);
        normal_->setVisible(!pressed);
        return;
    }
    if (!pressedAction_) return;
    normal_->stopActionByTag(kPressActionTag);
    // The target is 1.1 while pressed, 1.05 when released with the pointer still over the button,
    // and 1 otherwise.
    Action* a = ScaleTo::create(kPressTime, pressed    ? kPressedScale
                                            : hovered_ ? kHoveredScale
                                                       : 1.0f);
    a->setTag(kPressActionTag);
    normal_->runAction(a);
    normal_->setColor(pressed ? Color3B(210, 210, 210) : Color3B::white());
}

// Ignored during a press, which has its own scale; when the press ends, onPressStateChanged picks
// the hover scale from hovered_.
void Button::onHoverChanged(bool hovered) {
    if (pressed_ || !pressedAction_) return;
    // A little larger while the pointer is over it; a press grows it further.
    normal_->stopActionByTag(kPressActionTag);
    Action* a = ScaleTo::create(kPressTime, hovered ? kHoveredScale : 1.0f);
    a->setTag(kPressActionTag);
    normal_->runAction(a);
}

void Button::releaseUpEvent() {
    if (click_) {
        // The copy keeps the running function alive if the handler sets another listener or none.
        ClickCallback callback = click_;
        callback(this);
    }
}

// CheckBox

CheckBox* CheckBox::create(const std::string& backgroundImage, const std::string& checkImage) {
    CheckBox* c = new CheckBox();
    return finishCreate(c, c->initWithImages(backgroundImage, checkImage));
}

bool CheckBox::initWithImages(const std::string& background, const std::string& check) {
    if (!init()) return false;
    background_ = Sprite::create(background);
    check_ = Sprite::create(check);
    if (!background_ || !check_) return false;
    setContentSize(background_->getContentSize());
    background_->setPosition(contentSize_.width / 2, contentSize_.height / 2);
    check_->setPosition(background_->getPosition());
    addChild(background_, 0);
    addChild(check_, 1);
    check_->setVisible(false);
    return true;
}

// Does not call the listener, so a handler may call it without setting off another event.
void CheckBox::setSelected(bool selected) {
    selected_ = selected;
    check_->setVisible(selected);
}

void CheckBox::onPressStateChanged(bool pressed) {
    Color3B tint = pressed ? Color3B(210, 210, 210) : Color3B::white();
    background_->setColor(tint);
    check_->setColor(tint);
}

void CheckBox::onHoverChanged(bool hovered) {
    const float scale = hovered ? kHoveredScale : 1.0f;
    background_->setScale(scale);
    check_->setScale(scale);
}

void CheckBox::releaseUpEvent() {
    // The state flips before the listener hears of it, so isSelected() already agrees with the
    // event: tapping an unselected box reports SELECTED.
    setSelected(!selected_);
    if (callback_) {
        Callback callback = callback_;
        callback(this, selected_ ? EventType::SELECTED : EventType::UNSELECTED);
    }
}

// MenuItemSprite

MenuItemSprite::MenuItemSprite() {
    anchor_ = Point2(0.5f, 0.5f);
}

MenuItemSprite* MenuItemSprite::create(Node* normalImage, Node* selectedImage, Node* disabledImage,
                                       Callback callback) {
    auto* item = new MenuItemSprite();
    return finishCreate(
        item, item->initWithImages(normalImage, selectedImage, disabledImage, std::move(callback)));
}

// Only the normal image is required. It also sets the item's size, so the touch area stays the
// same whichever image shows.
bool MenuItemSprite::initWithImages(Node* normal, Node* selected, Node* disabled,
                                    Callback callback) {
    if (!init() || !normal) return false;
    normal_ = normal;
    selectedImage_ = selected;
    disabled_ = disabled;
    callback_ = std::move(callback);
    addChild(normal_);
    if (selectedImage_) addChild(selectedImage_);
    if (disabled_) addChild(disabled_);
    setContentSize(normal_->getContentSize());
    showImage();
    return true;
}

// Shows one image at a time and falls back to the normal one: a disabled item without a disabled
// image shows normal, even if selected_ is still true.
void MenuItemSprite::showImage() {
    bool useDisabled = !enabled_ && disabled_;
    bool useSelected = enabled_ && selected_ && selectedImage_;
    normal_->setVisible(!useDisabled && !useSelected);
    if (selectedImage_) selectedImage_->setVisible(useSelected);
    if (disabled_) disabled_->setVisible(useDisabled);
}

void MenuItemSprite::setEnabled(bool enabled) {
    enabled_ = enabled;
    showImage();
}

void MenuItemSprite::selected() {
    selected_ = true;
    showImage();
}

void MenuItemSprite::unselected() {
    selected_ = false;
    showImage();
}

void MenuItemSprite::activate() {
    if (enabled_ && callback_) {
        Callback callback = callback_;
        callback(this);
    }
}

// Menu

Menu* Menu::createWithItem(MenuItemSprite* item) {
    return createWithItems(std::vector<MenuItemSprite*>{item});
}

Menu* Menu::createWithItems(const std::vector<MenuItemSprite*>& items) {
    Menu* m = new Menu();
    return finishCreate(m, m->initWithItems(items));
}

Menu::~Menu() {
    dropListener(listener_);
}

bool Menu::initWithItems(const std::vector<MenuItemSprite*>& items) {
    if (!Layer::init()) return false;
    // Null entries are skipped. The order of the list matters to itemAt, which searches the
    // children from the back.
    for (MenuItemSprite* item : items) {
        if (item) addChild(item);
    }
    return true;
}

// Where items overlap, the one later in the child list wins. Only the item's own visibility is
// tested here; the touch call-backs that start a touch check the menu's.
MenuItemSprite* Menu::itemAt(const Point2& worldPoint) const {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        auto* item = dynamic_cast<MenuItemSprite*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        const Extent2& s = item->getContentSize();
        if (Rect(0, 0, s.width, s.height).containsPoint(item->convertToNodeSpace(worldPoint))) {
            return item;
        }
    }
    return nullptr;
}

void Menu::onEnter() {
    Layer::onEnter();
    if (listener_) return;
    listener_ = EventListenerTouchOneByOne::create();
    listener_->retain();
    listener_->setSwallowTouches(true);
    listener_->wouldClaim = [this](const Point2& p) {
        return isVisibleInTree() && itemAt(p) != nullptr;
    };
    listener_->onTouchBegan = [this](Touch* touch, Event*) {
        if (!isVisibleInTree()) return false;
        tracked_ = itemAt(touch->getLocation());
        if (!tracked_) return false;
        tracked_->selected();
        return true;
    };
    // A touch that began on one item can slide to another: the old one is unselected and the new
    // one selected. Off all items tracked_ is null, and sliding back on picks an item up again.
    listener_->onTouchMoved = [this](Touch* touch, Event*) {
        MenuItemSprite* now = itemAt(touch->getLocation());
        if (now != tracked_) {
            if (tracked_) tracked_->unselected();
            tracked_ = now;
            if (tracked_) tracked_->selected();
        }
    };
    listener_->onTouchEnded = [this](Touch*, Event*) {
        if (!tracked_) return;
        MenuItemSprite* item = tracked_;
        // Tracking and the selected look are cleared before the handler runs, since it may take
        // the menu off the scene; retain keeps the menu alive until the call returns.
        tracked_ = nullptr;
        item->unselected();
        retain();
        item->activate();
        release();
    };
    listener_->onTouchCancelled = [this](Touch*, Event*) {
        // The item loses its selected look and is not activated.
        if (tracked_) tracked_->unselected();
        tracked_ = nullptr;
    };
    EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(listener_, this);
}

void Menu::onExit() {
    dropListener(listener_);
    tracked_ = nullptr;
    Layer::onExit();
}

}  // namespace kovrat
