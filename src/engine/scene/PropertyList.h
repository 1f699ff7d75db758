// Reads XML property lists (dict, array, key, string, real, integer, true, false) into Variants:
// a dict becomes a map, an array a vector.
#pragma once

#include <string>

#include "engine/base/Variant.h"

namespace kovrat {

class PropertyList {
public:
    // None when the text is not a property list this reader understands.
    static Variant parse(const std::string& xml);
};

}  // namespace kovrat
