// The game's JSON text codec: Variant trees and the old parameter containers to compact JSON, and
// JSON text back to Variant trees.
#pragma once

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "engine/base/Variant.h"

namespace kovrat {
class Dictionary;
class ArrayObject;
}  // namespace kovrat

class JSONUtils {
public:
    // The shared instance, created on first use from any thread.
    static JSONUtils* gI();
    // Deletes the shared instance; the next gI() makes a new one.
    static void destroyInstance();

    // Writing. Texts and keys are escaped with convert_string; a key ends at its first zero byte,
    // as the reader would cut it. An empty container is "{}" or "[]", and so is one at the top
    // whose members are all of kinds JSON cannot hold (none, byte, int-keyed map); inside a
    // container such a one is left out with its key, so that every text written reads back. The
    // old parameter writer gives the empty text for empty containers, and leaves them out alike.
    std::string JSONStringFromDictionary(const kovrat::VariantMap& dictionary) const;
    std::string JSONStringFromArray(const kovrat::VariantVector& array) const;
    std::string JSONStringFromValue(const kovrat::Variant& value) const;
    void logValue(const kovrat::VariantMap& dictionary) const;

    std::string JSONStringFromParamsDictionary(const kovrat::Dictionary* dictionary) const;
    std::string JSONStringFromParamsArray(const kovrat::ArrayObject* array) const;

    // Reading. A map or vector for an object or array root; none for anything else.
    kovrat::Variant valueFromString(std::string text) const;
    // True when the text (up to its first zero byte) is one JSON value with nothing after it.
    bool parseJSONFromString(rapidjson::Document& document, std::string text) const;

    // All or nothing: every element of the kind, or an empty vector.
    std::vector<int> vectorIntFromJSON(const rapidjson::Value& value) const;
    std::vector<double> vectorDoubleFromJSON(const rapidjson::Value& value) const;
    std::vector<bool> vectorBoolFromJSON(const rapidjson::Value& value) const;

    // Compact text of a RapidJSON value; the empty text for null.
    std::string stringFromJSON(const rapidjson::Value& value) const;

    // Deeper documents are refused by the reader so that neither the parser nor the conversion
    // can run out of stack.
    static constexpr int kMaxDepth = 512;

private:
    JSONUtils() = default;
    JSONUtils(const JSONUtils&) = delete;
    JSONUtils& operator=(const JSONUtils&) = delete;
};
