// Every byte that JSON forbids raw in a string, plus the quote and the backslash, is written as a
// \u escape; all other bytes (UTF-8 included) are copied as they are.
#include "json/ConvertString.h"

std::string convert_string(std::string text) {
    using namespace kovrat_json_detail;
    std::string out(escapedSize(text.data(), text.size()), '\0');
    writeEscaped<false>(&out[0], text.data(), text.size());
    return out;
}
