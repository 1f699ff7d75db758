// Hands touches, keys, the pointer and the back key to the listeners of the running scene, topmost
// drawn first.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "engine/base/Point2.h"
#include "engine/runtime/Keys.h"

namespace kovrat {

class EventListener;
class Node;
class Widget;
struct Touch;

class EventDispatcher {
public:
    static EventDispatcher* getInstance();

    // The listener is asked while its node is in the running scene and visible, in the order of
    // drawing reversed (what is drawn on top is asked first).
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(const Node* node);
    void removeAll();
    size_t listenerCount() const { return listeners_.size(); }

    // The running scene's root, whose tree gives the priorities; another one ends the hover.
    void setRoot(Node* root);

    void touchBegan(int id, const Point2& location);
    void touchMoved(int id, const Point2& location);
    void touchEnded(int id, const Point2& location);
    void touchCancelled(int id, const Point2& location);
    // True when a listener took the key.
    bool backPressed();
    // True when a keyboard listener took the key.
    bool keyPressed(const KeyEvent& key);
    // Every mouse listener hears it; the widget a touch there would reach first is hovered.
    void mouseMoved(const Point2& location);
    // The widget the pointer is over, and reaches first (null when none, or something that takes
    // touches lies over it); not retained.
    Widget* getHovered() const { return hovered_; }
    // Forgets the hovered widget without telling it: it is leaving the scene.
    void forgetHovered(const Widget* widget) {
        if (hovered_ == widget) hovered_ = nullptr;
    }
    // Told each time the hovered widget changes (null: none); a tooltip follows it.
    using HoverHook = std::function<void(Widget* hovered)>;
    void setHoverHook(HoverHook hook) { hoverHook_ = std::move(hook); }
    // True when a mouse listener took the click.
    bool secondaryClick(const Point2& location);

private:
    std::vector<EventListener*> orderedFor(int kind) const;
    // The touch listeners that claimed the touch, in the order they were added.
    std::vector<EventListener*> claimantsOf(int id) const;
    // Forgets the listener's node and lets go of it; the caller has taken it off the list.
    static void detach(EventListener* listener);
    Touch* touchFor(int id);
    void finishTouch(int id, const Point2& location, bool cancelled);

    // The first listener in touch order that would claim a touch at the point, or null.
    Node* touchTargetAt(const Point2& location) const;
    void setHovered(Widget* widget);

    std::vector<EventListener*> listeners_;  // retained
    Widget* hovered_ = nullptr;              // not retained: it forgets itself when it leaves
    HoverHook hoverHook_;
    Node* root_ = nullptr;
    struct Active {
        int id;
        Touch* touch;
    };
    std::vector<Active> touches_;
};

}  // namespace kovrat
