// Escaping of texts for the game's JSON writer: control bytes, quotes and backslashes become \uXXXX.
#pragma once

#include <cstddef>
#include <string>

std::string convert_string(std::string text);

namespace kovrat_json_detail {
// Appends the escaped form of [text, text + length) to out; the writers use it to build their
// output in one buffer.
void appendEscaped(std::string& out, const char* text, size_t length);
}  // namespace kovrat_json_detail
