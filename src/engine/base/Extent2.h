// A width and a height in design units.
#pragma once

namespace kovrat {

struct Extent2 {
    float width = 0.0f;
    float height = 0.0f;

    constexpr Extent2() = default;
    constexpr Extent2(float w, float h) : width(w), height(h) {}

    bool operator==(const Extent2& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Extent2& o) const { return !(*this == o); }
    Extent2 operator*(float s) const { return {width * s, height * s}; }
};

}  // namespace kovrat
