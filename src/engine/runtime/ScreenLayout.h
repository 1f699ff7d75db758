// The window measured against the design resolution, as the screens place and size their nodes
// by it: the window's size in design units, the resolution the artwork is drawn for, the scale
// factors between them, and whether the window has a tablet's proportions. The director measures
// it when it is first asked for after the visible size was set, and keeps it while that size
// stands (a window resized later shows the same layout fitted, so the measures stay).
#pragma once

#include "engine/base/Extent2.h"

namespace kovrat {

struct ScreenLayout {
    float widthScreen = 720.0f;
    float heightScreen = 1280.0f;
    int widthStandardResource = 720;
    int heightStandardResource = 1280;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float scaleMin = 1.0f;
    float scaleMax = 1.0f;
    float scaleMid = 1.0f;
    float scale = 1.0f;
    float deltaScaleX = 0.0f;  // scaleX − scale, never negative
    float deltaScaleY = 0.0f;  // scaleY − scale, never negative
    // The longer side is less than 1.4 times the shorter.
    bool tablet = false;

    // A window of that size in design units, against artwork drawn for `standard` (single
    // precision throughout, as the factors have always been taken).
    static ScreenLayout measure(const Extent2& window, const Extent2& standard);
};

}  // namespace kovrat
