// Escaping of texts for the game's JSON writer: control bytes, quotes and backslashes become
// \uXXXX.
#pragma once

#include <cstddef>
#include <string>

std::string convert_string(std::string text);

namespace kovrat_json_detail {

// Non-zero for the bytes written as \u escapes: the control bytes, the quote and the backslash.
struct EscapeTable {
    unsigned char escaped[256];
    constexpr EscapeTable() : escaped() {
        for (int c = 0; c < 256; ++c) escaped[c] = (c <= 0x1F || c == '"' || c == '\\') ? 1 : 0;
    }
};
inline constexpr EscapeTable kEscapeTable{};

inline bool needsEscape(unsigned char c) {
    return kEscapeTable.escaped[c] != 0;
}

// Size of the escaped form of [text, text + length).
inline size_t escapedSize(const char* text, size_t length) {
    size_t size = length;
    for (size_t i = 0; i < length; ++i) {
        if (needsEscape(static_cast<unsigned char>(text[i]))) size += 5;
    }
    return size;
}

// Writes the escaped form of [text, text + length) at out, which has room for it (six bytes per
// input byte always suffice), and returns the end. With stopAtZero the text ends at a zero byte.
template <bool stopAtZero>
inline char* writeEscaped(char* out, const char* text, size_t length) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (__builtin_expect(!needsEscape(c), 1)) {
            *out++ = static_cast<char>(c);
            continue;
        }
        if (stopAtZero && c == 0) break;
        out[0] = '\\';
        out[1] = 'u';
        out[2] = '0';
        out[3] = '0';
        out[4] = kHex[c >> 4];
        out[5] = kHex[c & 0xF];
        out += 6;
    }
    return out;
}

}  // namespace kovrat_json_detail
