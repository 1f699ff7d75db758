// Reading RapidJSON values into Variants, one named member at a time. Every loader gives a neutral
// value (0, 0.0, "", false, empty container) and a log line for a member that is missing or of
// the wrong kind, so a damaged save never stops the game.
#pragma once

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "engine/base/Variant.h"

namespace JSONLoad {

kovrat::VariantMap toDictionary(const rapidjson::Value& value);
kovrat::VariantVector toArray(const rapidjson::Value& value);

// Each looks up the first member called `name` (names compared up to their first zero byte).
int loadInt(const rapidjson::Value& object, const char* name);
double loadFloat(const rapidjson::Value& object, const char* name);
std::string loadString(const rapidjson::Value& object, const char* name);
bool loadBool(const rapidjson::Value& object, const char* name);
kovrat::VariantVector loadArray(const rapidjson::Value& object, const char* name);
kovrat::VariantMap loadDictionary(const rapidjson::Value& object, const char* name);

// Elements of the wrong kind are skipped with a log line naming their index.
kovrat::VariantVector loadArray_Int(const rapidjson::Value& object, const char* name);
std::vector<int> loadArrayInt(const rapidjson::Value& object, const char* name);
kovrat::VariantVector loadArray_Float(const rapidjson::Value& object, const char* name);
std::vector<float> loadArrayFloat(const rapidjson::Value& object, const char* name);
kovrat::VariantVector loadArray_String(const rapidjson::Value& object, const char* name);
std::vector<std::string> loadArrayString(const rapidjson::Value& object, const char* name);
kovrat::VariantVector loadArray_Bool(const rapidjson::Value& object, const char* name);
std::vector<bool> loadArrayBool(const rapidjson::Value& object, const char* name);

}  // namespace JSONLoad
