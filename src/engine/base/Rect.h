// An axis-aligned rectangle: origin at its bottom-left corner, y up.
#pragma once

#include "engine/base/Extent2.h"
#include "engine/base/Point2.h"

namespace kovrat {

struct Rect {
    Point2 origin;
    Extent2 size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}

    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    float getMidX() const { return origin.x + size.width * 0.5f; }
    float getMidY() const { return origin.y + size.height * 0.5f; }
    // Edges count as inside, as for hit tests of buttons.
    bool containsPoint(const Point2& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
};

}  // namespace kovrat
