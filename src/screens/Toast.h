// A short message over a screen: a dark band with a line or two of text, gone after a few
// seconds. For things the player should know but need not answer (a game that cannot be saved).
#pragma once

#include <string>

namespace kovrat {
class Node;
}

class Toast {
public:
    static constexpr double kSeconds = 4.0;
    static constexpr int kTag = 0x7057;

    // Shows the text over the screen, in the screen's top layer, replacing a toast still shown
    // there; lines are separated by '\n' and shown in capitals. Null when it cannot be made.
    static kovrat::Node* show(kovrat::Node* screen, const std::string& text);
};
