// A ring around one button of a screen or panel: the arrow keys and Tab move it from button to
// button, Return or Space presses the one it is on. It starts on the first enabled button.
#pragma once

#include <string>
#include <vector>

#include "engine/base/RefVector.h"
#include "engine/runtime/Keys.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widget.h"

namespace kovrat {
class EventListenerKeyboard;
class Scale9Sprite;
struct KeyEvent;
}  // namespace kovrat

class FocusRing : public kovrat::Node {
public:
    static constexpr const char* kPicture = "res/focus_ring.png";

    // Add it to the node that holds the buttons (or any node over them), above them.
    static FocusRing* create();
    ~FocusRing() override;

    // The buttons in the order the keys walk them; the focus goes to the first enabled one.
    void setWidgets(const std::vector<kovrat::Widget*>& widgets);
    // Back on the first enabled button (after buttons were enabled or disabled).
    void focusFirst();
    void focus(kovrat::Widget* widget);
    kovrat::Widget* getFocused() const;
    // A key meant for the buttons; true when it was one.
    bool handleKey(const kovrat::KeyEvent& key);
    // A letter that presses the widget while the ring has the keys (alone, Shift aside, not a
    // repeat); the widget's tooltip names it with its key: "Back to the menu (B)".
    void setShortcut(kovrat::Widget* widget, char letter, const std::string& name);

    void onEnter() override;
    void onExit() override;
    kovrat::Scale9Sprite* getRing() const { return ring_; }

protected:
    FocusRing() = default;
    bool init() override;

private:
    bool canFocus(size_t index) const;
    void moveFocus(int step);
    void placeRing();

    kovrat::RefVector<kovrat::Widget> widgets_;
    kovrat::RefVector<kovrat::Widget> shortcutWidgets_;
    std::vector<kovrat::Key> shortcutKeys_;
    int index_ = -1;
    kovrat::Scale9Sprite* ring_ = nullptr;               // child
    kovrat::EventListenerKeyboard* listener_ = nullptr;  // retained while on the screen
};
