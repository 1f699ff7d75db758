// Every byte that JSON forbids raw in a string, plus the quote and the backslash, is written as a
// \u escape; all other bytes (UTF-8 included) are copied as they are.
#include "json/ConvertString.h"

namespace kovrat_json_detail {

namespace {
inline bool needsEscape(unsigned char c) { return c <= 0x1F || c == '"' || c == '\\'; }
}  // namespace

void appendEscaped(std::string& out, const char* text, size_t length) {
    static const char kHex[] = "0123456789abcdef";
    size_t runStart = 0;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!needsEscape(c)) continue;
        // Copy the plain run before the escape in one go.
        out.append(text + runStart, i - runStart);
        char escape[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        out.append(escape, sizeof escape);
        runStart = i + 1;
    }
    out.append(text + runStart, length - runStart);
}

}  // namespace kovrat_json_detail

std::string convert_string(std::string text) {
    std::string out;
    out.reserve(text.size());
    kovrat_json_detail::appendEscaped(out, text.data(), text.size());
    return out;
}
