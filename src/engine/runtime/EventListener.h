// Listeners attached to nodes. Touches go one by one: a listener claims a touch by returning true
// from onTouchBegan and then gets its moves and its end; a swallowing listener keeps a claimed
// touch from the listeners below it. The back key goes to the topmost back listener; a key press
// goes to the keyboard listeners, topmost first, until one takes it; the pointer's hover goes to
// every mouse listener and a right click to the topmost one that takes it.
#pragma once

#include <functional>
#include <set>

#include "engine/base/Point2.h"
#include "engine/base/Ref.h"
#include "engine/runtime/Keys.h"

namespace kovrat {

class Node;
struct Touch;
class Event;

class EventListener : public Ref {
public:
    enum class Kind { TouchOneByOne, Back, Keyboard, Mouse };

    Kind getKind() const { return kind_; }
    Node* getNode() const { return node_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

protected:
    explicit EventListener(Kind kind) : kind_(kind) {}

private:
    friend class EventDispatcher;
    Kind kind_;
    Node* node_ = nullptr;  // not retained: the node removes its listeners when it goes
    bool enabled_ = true;
    bool registered_ = false;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }
    // For the pointer's hover: whether a touch at a world point would be claimed, asked without
    // claiming anything. Unset: the listener is not asked (it covers nothing for the hover).
    std::function<bool(const Point2&)> wouldClaim;

private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() : EventListener(Kind::TouchOneByOne) {}
    bool swallow_ = false;
    std::set<int> claimed_;
};

class EventListenerBack : public EventListener {
public:
    static EventListenerBack* create(std::function<void()> onBack);
    std::function<void()> onBack;

private:
    EventListenerBack() : EventListener(Kind::Back) {}
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create(std::function<bool(const KeyEvent&)> onKeyPressed);
    // True when the key was taken; the listeners below are not asked then.
    std::function<bool(const KeyEvent&)> onKeyPressed;

private:
    EventListenerKeyboard() : EventListener(Kind::Keyboard) {}
};

// The pointer of a mouse, apart from its left button (which is a touch). Points are in design
// units of the world.
class EventListenerMouse : public EventListener {
public:
    static EventListenerMouse* create();
    // The pointer moved with no button held; every mouse listener hears it.
    std::function<void(const Point2&)> onMouseMove;
    // The right button went down; true when taken, and the listeners below are not asked then.
    std::function<bool(const Point2&)> onSecondaryClick;

private:
    EventListenerMouse() : EventListener(Kind::Mouse) {}
};

}  // namespace kovrat
