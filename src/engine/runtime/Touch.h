// One finger (or the mouse) on the screen, in design units of the world (y up).
#pragma once

#include "engine/base/Point2.h"

namespace kovrat {

struct Touch {
    int id = 0;
    Point2 location;
    Point2 startLocation;
    Point2 previousLocation;

    const Point2& getLocation() const { return location; }
    const Point2& getStartLocation() const { return startLocation; }
    const Point2& getPreviousLocation() const { return previousLocation; }
    int getID() const { return id; }
};

// Passed to touch handlers beside the touch; carries nothing the game uses.
class Event {
public:
    enum class Type { Touch, Back };
    explicit Event(Type type) : type_(type) {}
    Type getType() const { return type_; }

private:
    Type type_;
};

}  // namespace kovrat
