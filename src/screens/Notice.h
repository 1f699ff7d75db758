// A short line of text over the running screen for a few seconds: what happened outside the
// game's own screens, such as a link copied, a picture saved or no browser to open a page in.
#pragma once

#include <string>

#include "engine/base/Extent2.h"

namespace kovrat {
class Node;
}

class Notice {
public:
    static constexpr const char* kFont = "fonts/font_text.fnt";
    static constexpr const char* kPanel = "res/bg_menu1.png";
    static constexpr int kTag = 0x4e6f74;  // one notice at a time, found by this tag
    static constexpr int kZOrder = 5000;   // above panels
    static constexpr double kShownSeconds = 2.5;
    static constexpr double kFadeSeconds = 0.4;
    // The widest a notice may be, in design units; longer texts are drawn smaller.
    static constexpr float kMaxWidth = 660.0f;

    // Shows the text near the bottom of the running scene, where it covers no button, in place
    // of a notice still shown. Main thread only; returns the notice, or null when no scene runs
    // or the font is missing.
    static kovrat::Node* show(const std::string& text);
    // The height, in the scene, of the middle of a notice of that size: low on the screen, and
    // the nearest to that where it keeps this far from every button shown.
    static float placeFor(kovrat::Node* scene, const kovrat::Extent2& size);
    static constexpr float kGap = 6.0f;
    // The same from any thread: shown on the main thread at the next frame.
    static void post(const std::string& text);
};
