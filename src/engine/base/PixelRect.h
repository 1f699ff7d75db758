// A rectangle of whole pixels on the output, origin at the top-left, y down: [x0, x1) × [y0, y1).
// The retained drawing keeps what it drew, and what must be drawn again, in these.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/base/Rect.h"

namespace kovrat {

struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int64_t area() const {
        return empty() ? 0 : static_cast<int64_t>(x1 - x0) * static_cast<int64_t>(y1 - y0);
    }
    bool intersects(const PixelRect& o) const {
        return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
    PixelRect unite(const PixelRect& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    PixelRect intersect(const PixelRect& o) const {
        PixelRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
        return r.empty() ? PixelRect() : r;
    }
    PixelRect grown(int by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
    bool operator==(const PixelRect& o) const {
        return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1;
    }
    bool operator!=(const PixelRect& o) const { return !(*this == o); }
};

// How design units (y up) map to pixels of the output (y down), as the renderer draws them.
struct PixelMapping {
    float scale = 1.0f;
    float viewHeight = 0.0f;

    // The pixels a rectangle in design units touches.
    PixelRect toPixels(const Rect& r) const {
        return {static_cast<int>(std::floor(r.getMinX() * scale)),
                static_cast<int>(std::floor((viewHeight - r.getMaxY()) * scale)),
                static_cast<int>(std::ceil(r.getMaxX() * scale)),
                static_cast<int>(std::ceil((viewHeight - r.getMinY()) * scale))};
    }
};

}  // namespace kovrat
