// Listeners attached to nodes. Touches go one by one: a listener claims a touch by returning true
// from onTouchBegan and then gets its moves and its end; a swallowing listener keeps a claimed
// touch from the listeners below it. The back key goes to the topmost back listener.
#pragma once

#include <functional>
#include <set>

#include "engine/base/Ref.h"

namespace kovrat {

class Node;
struct Touch;
class Event;

class EventListener : public Ref {
public:
    enum class Kind { TouchOneByOne, Back };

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

}  // namespace kovrat
