// The tooltip of the widget the pointer rests on: a small panel with its name and key, shown a
// moment after the pointer came to it, over the rest of the scene, and gone as the pointer leaves
// or presses it.
#pragma once

#include <string>

namespace kovrat {
class Node;
class Widget;
}  // namespace kovrat

class ToolTip {
public:
    static constexpr int kTag = 0x546970;  // one at a time, found by this tag
    static constexpr int kZOrder = 6000;   // above the notices
    static constexpr double kDelay = 0.5;
    static constexpr float kGap = 8.0f;

    // Follows the dispatcher's hovered widget from now on.
    static void install();
    // The hovered widget changed (null: none).
    static void follow(kovrat::Widget* widget);
    // The tooltip shown in the running scene now (it may still be fading in), or null.
    static kovrat::Node* shown();
};
