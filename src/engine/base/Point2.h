// A point or vector in design units (also a cell's grid position, with whole numbers).
#pragma once

namespace kovrat {

struct Point2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Point2() = default;
    constexpr Point2(float px, float py) : x(px), y(py) {}

    bool equals(const Point2& o) const { return x == o.x && y == o.y; }
    bool operator==(const Point2& o) const { return equals(o); }
    bool operator!=(const Point2& o) const { return !equals(o); }
    Point2 operator+(const Point2& o) const { return {x + o.x, y + o.y}; }
    Point2 operator-(const Point2& o) const { return {x - o.x, y - o.y}; }
    Point2 operator*(float s) const { return {x * s, y * s}; }
};

}  // namespace kovrat
