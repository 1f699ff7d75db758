// Bounding box of a transformed rectangle.
#include "engine/base/AffineTransform.h"

#include <algorithm>

namespace kovrat {

// Takes the extremes of all four transformed corners, because a rotation or negative scale can
// make any of them the minimum: scaling x by -1 turns a span of 0 to 2 into -2 to 0.
Rect AffineTransform::applyToRect(const Rect& r) const {
    Point2 p[4] = {apply({r.getMinX(), r.getMinY()}), apply({r.getMaxX(), r.getMinY()}),
                   apply({r.getMinX(), r.getMaxY()}), apply({r.getMaxX(), r.getMaxY()})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Point2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace kovrat
