// Base of the touchable widgets: a node that claims touches inside its content rectangle while it
// is visible and enabled, and swallows them.
#pragma once

#include <string>

#include "engine/scene/Node.h"

namespace kovrat {

class EventListenerTouchOneByOne;

class Widget : public Node {
public:
    ~Widget() override;

    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setTouchEnabled(bool enabled) { touchEnabled_ = enabled; }
    bool isTouchEnabled() const { return touchEnabled_; }
    bool isHighlighted() const { return pressed_; }
    // The pointer is over the widget (the dispatcher says so): a look of its own while it is.
    void setHovered(bool hovered);
    bool isHovered() const { return hovered_; }
    // What a tooltip says of the widget while the pointer rests on it (its name and key); empty:
    // none.
    void setToolTip(const std::string& text) { toolTip_ = text; }
    const std::string& getToolTip() const { return toolTip_; }
    // Whether a point of the world lies on the widget (edges included).
    bool hitTest(const Point2& worldPoint) const;
    // Presses the widget as a tap on it would (a key on a focused button); false, and nothing
    // happens, while it is disabled or hidden.
    bool activate();

    void onEnter() override;
    void onExit() override;

protected:
    Widget();
    virtual void onPressStateChanged(bool pressed) {}
    virtual void onHoverChanged(bool hovered) {}
    // The touch was released over the widget.
    virtual void releaseUpEvent() {}

    bool enabled_ = true;
    bool touchEnabled_ = true;
    bool pressed_ = false;
    bool hovered_ = false;
    std::string toolTip_;

private:
    EventListenerTouchOneByOne* listener_ = nullptr;
};

}  // namespace kovrat
