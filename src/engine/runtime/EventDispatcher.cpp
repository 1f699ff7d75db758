// Touch and back-key dispatch by scene-graph priority.
#include "engine/runtime/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/runtime/EventListener.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widget.h"

namespace kovrat {

// Builds the listeners and hands touches, keys, the back key and the pointer to them. Created
// listeners are autoreleased, so one lives on past the frame only if something retains it, as
// adding it to the dispatcher does. Each new event ranks the listeners afresh from the tree under
// the root, so a change in z-order or visibility counts from the next event. A touch is ranked
// when it begins; its moves and its end then go by the claims stored in the listeners. Handlers
// may add or remove listeners, so dispatch works on a copied list and holds each entry while it
// runs.
EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne();
    l->autorelease();
    return l;
}

EventListenerBack* EventListenerBack::create(std::function<void()> onBack) {
    auto* l = new EventListenerBack();
    l->onBack = std::move(onBack);
    l->autorelease();
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create(
    std::function<bool(const KeyEvent&)> onKeyPressed) {
    auto* l = new EventListenerKeyboard();
    l->onKeyPressed = std::move(onKeyPressed);
    l->autorelease();
    return l;
}

EventListenerMouse* EventListenerMouse::create() {
    auto* l = new EventListenerMouse();
    l->autorelease();
    return l;
}

EventDispatcher* EventDispatcher::getInstance() {
    static EventDispatcher dispatcher;
    return &dispatcher;
}

// A listener belongs to one node at a time: adding one that is still registered does nothing, so
// it must be removed before it can go to another node.
void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || listener->registered_) return;
    listener->retain();
    listener->node_ = node;
    listener->registered_ = true;
    listeners_.push_back(listener);
}

// The release comes last because it may delete the listener.
void EventDispatcher::detach(EventListener* listener) {
    listener->registered_ = false;
    listener->node_ = nullptr;
    listener->release();
}

// A listener that is not on the list is ignored, so the single retain made when it was added is
// released just once.
void EventDispatcher::removeEventListener(EventListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) return;
    listeners_.erase(it);
    detach(listener);
}

void EventDispatcher::removeEventListenersForTarget(const Node* node) {
    // Collected first and released after the loop: a release can destroy a listener with all its
    // callbacks captured, and that must not touch the list while it is being walked.
    std::vector<EventListener*> gone;
    for (auto it = listeners_.begin(); it != listeners_.end();) {
        if ((*it)->node_ == node) {
            gone.push_back(*it);
            it = listeners_.erase(it);
        } else {
            ++it;
        }
    }
    for (EventListener* l : gone) detach(l);
}

// Touches in progress are dropped without an end or a cancel, and the hovered widget and the hover
// hook are not told.
void EventDispatcher::removeAll() {
    std::vector<EventListener*> gone;
    gone.swap(listeners_);
    for (EventListener* l : gone) detach(l);
    for (Active& a : touches_) delete a.touch;
    touches_.clear();
    hovered_ = nullptr;
}

void EventDispatcher::setRoot(Node* root) {
    // The hover ends before the root changes, so the old widget is told while its own tree is
    // still the root. Setting the same root again keeps the hover.
    if (root != root_) setHovered(nullptr);
    root_ = root;
}

namespace {
// Numbers nodes in the order they are drawn; hidden subtrees get none.
void numberInDrawOrder(const Node* node, std::unordered_map<const Node*, int>& order, int& next) {
    if (!node->isVisible()) return;
    const auto& children = node->getChildren();
    // Children are sorted lazily when drawn; sort a copy the same way to be exact here.
    std::vector<const Node*> sorted(children.begin(), children.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const Node* a, const Node* b) {
        return a->getLocalZOrder() < b->getLocalZOrder();
    });
    // Children with a negative z-order are drawn before their parent, the others after it. With
    // next at 0 and children of z -1, 0 and 0, the first child gets 0, the node 1 and the other
    // two 2 and 3, in the order they were added.
    size_t i = 0;
    for (; i < sorted.size() && sorted[i]->getLocalZOrder() < 0; ++i) {
        numberInDrawOrder(sorted[i], order, next);
    }
    order[node] = next++;
    for (; i < sorted.size(); ++i) numberInDrawOrder(sorted[i], order, next);
}
}  // namespace

// The result is a snapshot whose listeners are not retained; a caller that runs handlers must hold
// them itself. Without a root nobody is asked.
std::vector<EventListener*> EventDispatcher::orderedFor(int kind) const {
    std::vector<EventListener*> out;
    if (!root_) return out;
    std::unordered_map<const Node*, int> order;
    int next = 0;
    numberInDrawOrder(root_, order, next);
    std::vector<std::pair<int, EventListener*>> ranked;
    for (EventListener* l : listeners_) {
        if (static_cast<int>(l->getKind()) != kind || !l->isEnabled() || !l->node_) continue;
        if (!l->node_->isRunning()) continue;
        auto it = order.find(l->node_);
        // No number means the node is hidden, lies under a hidden one, or is outside the root's
        // tree.
        if (it == order.end()) continue;
        ranked.emplace_back(it->second, l);
    }
    // Highest number first, so the last drawn is asked first. Equal numbers mean listeners on the
    // same node, and the stable sort keeps those in the order they were added.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& r : ranked) out.push_back(r.second);
    return out;
}

// Neither visibility nor the enabled flag is looked at, so a listener that claimed a touch still
// hears its moves and end after its node is hidden or it is disabled.
std::vector<EventListener*> EventDispatcher::claimantsOf(int id) const {
    std::vector<EventListener*> claimed;
    for (EventListener* l : listeners_) {
        if (l->getKind() == EventListener::Kind::TouchOneByOne &&
            static_cast<EventListenerTouchOneByOne*>(l)->claimed_.count(id)) {
            claimed.push_back(l);
        }
    }
    return claimed;
}

Touch* EventDispatcher::touchFor(int id) {
    for (Active& a : touches_) {
        if (a.id == id) return a.touch;
    }
    return nullptr;
}

void EventDispatcher::touchBegan(int id, const Point2& location) {
    // A press ends the hover (and its tooltip); the pointer's next move finds it again.
    setHovered(nullptr);
    // An id that is still down is cancelled first, so an id never stands for two touches at once.
    if (touchFor(id)) finishTouch(id, location, true);
    Touch* touch = new Touch();
    touch->id = id;
    touch->location = touch->startLocation = touch->previousLocation = location;
    touches_.push_back({id, touch});
    Event event(Event::Type::Touch);
    std::vector<EventListener*> ordered =
        orderedFor(static_cast<int>(EventListener::Kind::TouchOneByOne));
    for (EventListener* l : ordered) l->retain();
    bool swallowed = false;
    for (EventListener* base : ordered) {
        auto* l = static_cast<EventListenerTouchOneByOne*>(base);
        // An earlier handler may have removed this listener, hence the check of registered_. Say
        // A, B and C are asked in turn, A claims without swallowing and B claims and swallows: C
        // is not asked, and both A and B get the moves and the end.
        if (!swallowed && l->registered_ && l->onTouchBegan && l->onTouchBegan(touch, &event)) {
            l->claimed_.insert(id);
            if (l->isSwallowTouches()) swallowed = true;
        }
        // Runs for skipped listeners too, to match the retain above.
        l->release();
    }
}

void EventDispatcher::touchMoved(int id, const Point2& location) {
    Touch* touch = touchFor(id);
    if (!touch) return;
    touch->previousLocation = touch->location;
    touch->location = location;
    Event event(Event::Type::Touch);
    // Moves reach the claimants in the order they were added, not by drawing order as the
    // beginning and the end do.
    std::vector<EventListener*> claimed = claimantsOf(id);
    for (EventListener* l : claimed) l->retain();
    for (EventListener* base : claimed) {
        auto* l = static_cast<EventListenerTouchOneByOne*>(base);
        if (l->registered_ && l->onTouchMoved) l->onTouchMoved(touch, &event);
        l->release();
    }
}

void EventDispatcher::touchEnded(int id, const Point2& location) {
    finishTouch(id, location, false);
}

void EventDispatcher::touchCancelled(int id, const Point2& location) {
    finishTouch(id, location, true);
}

void EventDispatcher::finishTouch(int id, const Point2& location, bool cancelled) {
    Touch* touch = touchFor(id);
    if (!touch) return;
    touch->previousLocation = touch->location;
    touch->location = location;
    Event event(Event::Type::Touch);
    // The claimants in priority order, so a button over the board hears the end first.
    std::vector<EventListener*> ordered =
        orderedFor(static_cast<int>(EventListener::Kind::TouchOneByOne));
    std::vector<EventListener*> claimed = claimantsOf(id);
    // A claimant missing from the ranked list, because it was hidden or disabled since, compares
    // as the list's end and so comes after all ranked ones.
    std::stable_sort(claimed.begin(), claimed.end(), [&](EventListener* a, EventListener* b) {
        auto ia = std::find(ordered.begin(), ordered.end(), a);
        auto ib = std::find(ordered.begin(), ordered.end(), b);
        return ia < ib;
    });
    for (EventListener* l : claimed) l->retain();
    for (EventListener* base : claimed) {
        auto* l = static_cast<EventListenerTouchOneByOne*>(base);
        // The claim goes before the handler runs, and also when the listener has been removed
        // meanwhile; otherwise a later touch with the same id would reach it without a new claim.
        l->claimed_.erase(id);
        if (l->registered_) {
            if (cancelled) {
                if (l->onTouchCancelled) l->onTouchCancelled(touch, &event);
            } else if (l->onTouchEnded) {
                l->onTouchEnded(touch, &event);
            }
        }
        l->release();
    }
    // Looked up again by id, since the handlers may have changed the list of touches. The touch is
    // deleted here, so a listener must not keep the pointer after its end or cancel call.
    for (auto it = touches_.begin(); it != touches_.end(); ++it) {
        if (it->id == id) {
            delete it->touch;
            touches_.erase(it);
            break;
        }
    }
}

// Only the topmost back listener is asked. It takes the key even with no callback set, and nothing
// is passed on to those below.
bool EventDispatcher::backPressed() {
    std::vector<EventListener*> ordered = orderedFor(static_cast<int>(EventListener::Kind::Back));
    if (ordered.empty()) return false;
    EventListener* top = ordered.front();
    top->retain();
    auto* l = static_cast<EventListenerBack*>(top);
    if (l->onBack) l->onBack();
    top->release();
    return true;
}

template <typename L, typename F>
static bool askInTurn(const std::vector<EventListener*>& ordered, F&& ask) {
    // Held while asked: a handler may remove its own listener, or the node that owns it.
    for (EventListener* l : ordered) l->retain();
    bool taken = false;
    for (EventListener* base : ordered) {
        // A listener removed by an earlier handler has lost its node and is skipped. The cast
        // relies on the list holding one kind only, which orderedFor sees to.
        if (!taken && base->isEnabled() && base->getNode()) taken = ask(static_cast<L*>(base));
        base->release();
    }
    return taken;
}

bool EventDispatcher::keyPressed(const KeyEvent& key) {
    return askInTurn<EventListenerKeyboard>(
        orderedFor(static_cast<int>(EventListener::Kind::Keyboard)),
        [&](EventListenerKeyboard* l) { return l->onKeyPressed && l->onKeyPressed(key); });
}

void EventDispatcher::mouseMoved(const Point2& location) {
    // A target that is not a widget casts to null, so it ends the hover of whatever lies beneath
    // it. The hover is settled before the mouse listeners hear of the move.
    setHovered(dynamic_cast<Widget*>(touchTargetAt(location)));
    askInTurn<EventListenerMouse>(orderedFor(static_cast<int>(EventListener::Kind::Mouse)),
                                  [&](EventListenerMouse* l) {
                                      if (l->onMouseMove) l->onMouseMove(location);
                                      // Never counts as taken, so askInTurn goes on to the
                                      // remaining listeners.
                                      return false;
                                  });
}

// The listeners are not held here, so wouldClaim must not remove any. One that leaves it unset is
// passed over and does not hide a widget below it from the pointer.
Node* EventDispatcher::touchTargetAt(const Point2& location) const {
    for (EventListener* base : orderedFor(static_cast<int>(EventListener::Kind::TouchOneByOne))) {
        auto* l = static_cast<EventListenerTouchOneByOne*>(base);
        if (l->registered_ && l->isEnabled() && l->wouldClaim && l->wouldClaim(location)) {
            return l->getNode();
        }
    }
    return nullptr;
}

// The old widget is told first, then the new one, then the hook. The field is read again at each
// step because a callback may have cleared it through forgetHovered.
void EventDispatcher::setHovered(Widget* widget) {
    if (widget == hovered_) return;
    if (hovered_) hovered_->setHovered(false);
    hovered_ = widget;
    if (hovered_) hovered_->setHovered(true);
    if (hoverHook_) hoverHook_(hovered_);
}

bool EventDispatcher::secondaryClick(const Point2& location) {
    return askInTurn<EventListenerMouse>(
        orderedFor(static_cast<int>(EventListener::Kind::Mouse)), [&](EventListenerMouse* l) {
            // With no handler set the click counts as not taken and goes on to the next listener.
            return l->onSecondaryClick && l->onSecondaryClick(location);
        });
}

}  // namespace kovrat
