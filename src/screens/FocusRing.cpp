// The focus ring walks the buttons in a fixed order and skips those that are disabled or hidden,
// so a greyed-out resume button is never focused.
#include "screens/FocusRing.h"

#include <cmath>

#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListener.h"
#include "engine/scene/Scale9Sprite.h"
#include "screens/KeyBindings.h"

using namespace kovrat;

namespace {
// How far the ring stands out around the button, in the ring's own units.
constexpr float kMargin = 10.0f;
}  // namespace

FocusRing* FocusRing::create() {
    auto* ring = new FocusRing();
    if (!ring->init()) {
        delete ring;
        return nullptr;
    }
    ring->autorelease();
    return ring;
}

// Covers a ring destroyed while its listener is still registered: the listener's callback captures
// this, so it must not outlive the node.
FocusRing::~FocusRing() {
    if (listener_) {
        EventDispatcher::getInstance()->removeEventListener(listener_);
        safeRelease(listener_);
    }
}

// The ring picture stays hidden until placeRing finds a focused button to put it around. Without
// the picture init fails and create returns null, so the other methods use ring_ unchecked.
bool FocusRing::init() {
    if (!Node::init()) return false;
    ring_ = Scale9Sprite::create(kPicture);
    if (!ring_) return false;
    ring_->setVisible(false);
    addChild(ring_);
    return true;
}

void FocusRing::onEnter() {
    Node::onEnter();
    // A listener already held is kept, so that one key press is not handled twice.
    if (listener_) return;
    listener_ = EventListenerKeyboard::create([this](const KeyEvent& k) { return handleKey(k); });
    listener_->retain();
    EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(listener_, this);
    // setWidgets may have run before this node had a parent, when placeRing could only hide the
    // ring.
    placeRing();
}

void FocusRing::onExit() {
    if (listener_) {
        EventDispatcher::getInstance()->removeEventListener(listener_);
        safeRelease(listener_);
    }
    Node::onExit();
}

void FocusRing::setWidgets(const std::vector<Widget*>& widgets) {
    widgets_.clear();
    for (Widget* w : widgets) {
        // Nulls are dropped here because canFocus dereferences its entry unchecked; index_
        // therefore counts in widgets_, not in the caller's list.
        if (w) widgets_.pushBack(w);
    }
    focusFirst();
}

bool FocusRing::canFocus(size_t index) const {
    Widget* w = widgets_[index];
    return w->isEnabled() && w->isVisibleInTree();
}

void FocusRing::focusFirst() {
    // -1 means no focus. It stays so when no button can take it, and placeRing then hides the
    // ring.
    index_ = -1;
    for (size_t i = 0; i < widgets_.size(); ++i) {
        if (canFocus(i)) {
            index_ = static_cast<int>(i);
            break;
        }
    }
    placeRing();
}

// A widget that is not in the list, or cannot take the focus now, leaves the focus where it was.
void FocusRing::focus(Widget* widget) {
    for (size_t i = 0; i < widgets_.size(); ++i) {
        if (widgets_[i] == widget && canFocus(i)) {
            index_ = static_cast<int>(i);
            placeRing();
            return;
        }
    }
}

Widget* FocusRing::getFocused() const {
    if (index_ < 0 || static_cast<size_t>(index_) >= widgets_.size()) return nullptr;
    return widgets_[static_cast<size_t>(index_)];
}

void FocusRing::moveFocus(int step) {
    const int n = static_cast<int>(widgets_.size());
    if (n == 0) return;
    // With no focus yet, a step forward starts from -1 and tries button 0 first; a step back
    // starts from 0 and tries the last one first.
    int i = index_ < 0 ? (step > 0 ? -1 : 0) : index_;
    for (int tried = 0; tried < n; ++tried) {
        // The remainder of a negative number is negative in C++, hence the second one: with n = 4,
        // i = 0 and step = -1 it goes -1, 3, 3.
        i = ((i + step) % n + n) % n;
        if (canFocus(static_cast<size_t>(i))) {
            index_ = i;
            break;
        }
    }
    placeRing();
}

void FocusRing::setShortcut(Widget* widget, char letter, const std::string& name) {
    if (!widget) return;
    // The two lists grow together: handleKey pairs them by index.
    shortcutWidgets_.pushBack(widget);
    shortcutKeys_.push_back(keyOf(letter));
    const char shown =
        static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter);
    widget->setToolTip(name + " (" + std::string(1, shown) + ")");
}

bool FocusRing::handleKey(const KeyEvent& key) {
    // Shortcuts come before the key table. When activate() returns false the search goes on, so a
    // letter can still reach a later widget or the table.
    if (key.plain() && !key.repeat) {
        for (size_t i = 0; i < shortcutKeys_.size(); ++i) {
            if (shortcutKeys_[i] == key.key && shortcutWidgets_.at(i)->activate()) return true;
        }
    }
    if (widgets_.empty()) return false;
    switch (commandFor(KeyContext::BUTTONS, key)) {
        case KeyCommand::FOCUS_PREVIOUS:
            moveFocus(-1);
            return true;
        case KeyCommand::FOCUS_NEXT:
            moveFocus(1);
            return true;
        case KeyCommand::PRESS: {
            Widget* w = getFocused();
            // The focused button may have been disabled since; the focus moves on then.
            if (w && !w->activate()) focusFirst();
            return true;
        }
        default:
            return false;
    }
}

void FocusRing::placeRing() {
    Widget* w = getFocused();
    if (!w || !getParent() || !w->getParent()) {
        ring_->setVisible(false);
        return;
    }
    // The button's box, in this node's space (the button may hang under another parent).
    const Rect box = w->getBoundingBox();
    // Two opposite corners are converted, so scaling between the two nodes is counted. With a.x =
    // 100 and b.x = 300 the ring is 220 wide, centred on 200.
    const Point2 a = convertToNodeSpace(w->getParent()->convertToWorldSpace(box.origin));
    const Point2 b = convertToNodeSpace(w->getParent()->convertToWorldSpace(
        Point2(box.origin.x + box.size.width, box.origin.y + box.size.height)));
    const float width = std::abs(b.x - a.x), height = std::abs(b.y - a.y);
    ring_->setContentSize(Extent2(width + 2 * kMargin, height + 2 * kMargin));
    ring_->setPosition((a.x + b.x) / 2, (a.y + b.y) / 2);
    ring_->setVisible(true);
}
