#include "engine/runtime/ScreenLayout.h"

#include <algorithm>

namespace kovrat {

ScreenLayout ScreenLayout::measure(const Extent2& window, const Extent2& standard) {
    ScreenLayout l;
    l.widthScreen = window.width;
    l.heightScreen = window.height;
    l.widthStandardResource = static_cast<int>(standard.width);
    l.heightStandardResource = static_cast<int>(standard.height);
    l.scaleX = l.widthScreen / static_cast<float>(l.widthStandardResource);
    l.scaleY = l.heightScreen / static_cast<float>(l.heightStandardResource);
    l.scaleMin = std::min(l.scaleX, l.scaleY);
    l.scaleMax = std::max(l.scaleX, l.scaleY);
    l.scaleMid = (l.scaleX + l.scaleY) / 2.0f;
    l.scale = std::min(l.scaleX, l.scaleY);
    l.deltaScaleX = l.scaleX - l.scale;
    l.deltaScaleY = l.scaleY - l.scale;
    // The quotient is taken in single precision on purpose: 1008 / 720 then lands just below 1.4
    // and such a window counts as a tablet.
    const float s = std::min(l.widthScreen, l.heightScreen);
    const float longer = std::max(l.widthScreen, l.heightScreen);
    const float ratio = longer / s;
    l.tablet = static_cast<double>(ratio) < 1.4;
    return l;
}

}  // namespace kovrat
