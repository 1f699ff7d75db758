// Base64 and the two code tables. Decoding is forgiving: it stops at the first character it does
// not know instead of failing, so a damaged score reads as a shorter one.
#include "services/QorEncrypt.h"

#include <cstring>

namespace {

// Turns arbitrary bytes into printable text and back in two layers. string_encrypt runs
// base64_encode and swaps each resulting character, the "=" pad included, for the listHash entry
// at its index in listKey. string_decrypt cuts its input into threes, looks each one up the other
// way round and hands the result to base64_decode. One byte becomes four Base64 characters and so
// twelve stored ones. The only shared data is constant, so calls do not depend on each other.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of a Base64 character, or -1.
int sextet(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

// clang-format off
const char* const QorEncrypt::listKey[kTableSize] = {
    "g", "]", "G", "d", "I", "K", "z", "l", "c", "*", ")", "{",
    "B", "L", "V", "\"", "@", "O", "#", "j", "+", "J", "P", "\\",
    "A", "?", ">", "[", ":", "k", "p", "F", "U", "v", "s", "^",
    "m", "3", "E", "4", "~", "T", "o", "e", "R", "Q", "f", "Y",
    "n", "u", "}", "w", "/", "0", "y", "_", "x", "N", "b", "%",
    "t", "i", "!", "<", ".", "r", "H", "`", ";", "7", "=", "q",
    ",", "M", "D", "|", "2", "6", "S", "$", " ", "1", "-", "h",
    "'", "5", "a", "Z", "8", "C", "9", "X", "&", "W", "(",
};

// Paired with listKey by index, so the two must keep the same order. Each entry has to be exactly
// three characters, because the lookups copy and compare three without checking the length.
const char* const QorEncrypt::listHash[kTableSize] = {
    "ror", "Ju8", "uRV", "c6H", "vTu", "Wdr", "oPT", "fmX", "ku6", "GMd", "flC", "CHB",
    "lK2", "k6O", "re7", "dHa", "fZ9", "9GI", "Aci", "3tb", "4eD", "AaG", "xsM", "GTL",
    "y8R", "EVc", "IPZ", "ACd", "wwx", "6c0", "UCd", "8ym", "mHh", "Nxm", "DXU", "DjO",
    "P1S", "cyg", "F6j", "mOe", "nrO", "JZ3", "N6b", "Rhy", "QZm", "XT8", "PnQ", "ONG",
    "BWt", "2JF", "Ofa", "QYd", "LK2", "kPd", "pFc", "Ttp", "HCL", "RBF", "WwM", "erq",
    "1q0", "eP3", "qxb", "eyL", "ZpC", "cAS", "iw5", "jYa", "GDh", "pTv", "iFE", "Qyf",
    "xHv", "1HY", "ffY", "yga", "guR", "J0J", "Yt6", "7lJ", "oCm", "OWm", "kzY", "cKf",
    "d4a", "XrS", "czj", "75c", "bPI", "iqZ", "tWp", "qXw", "2Yp", "chw", "qRJ",
};
// clang-format on

std::string QorEncrypt::base64_encode(const unsigned char* bytes, size_t length) {
    std::string out;
    if (!bytes || length == 0) return out;
    out.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        // Packs three bytes into 24 bits, first byte highest, then cuts them into four six-bit
        // indexes: 4D 61 6E gives 19, 22, 5, 46, which is "TWFu".
        unsigned group = (unsigned(bytes[i]) << 16) | (unsigned(bytes[i + 1]) << 8) | bytes[i + 2];
        out += kAlphabet[(group >> 18) & 0x3F];
        out += kAlphabet[(group >> 12) & 0x3F];
        out += kAlphabet[(group >> 6) & 0x3F];
        out += kAlphabet[group & 0x3F];
    }
    const size_t rest = length - i;
    if (rest > 0) {
        // The one or two bytes left over sit at the top of the group with zeros below, and "="
        // fills the output to four characters: 4D alone gives "TQ==", 4D 61 gives "TWE=".
        unsigned group = unsigned(bytes[i]) << 16;
        if (rest == 2) group |= unsigned(bytes[i + 1]) << 8;
        out += kAlphabet[(group >> 18) & 0x3F];
        out += kAlphabet[(group >> 12) & 0x3F];
        out += rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
        out += '=';
    }
    return out;
}

std::string QorEncrypt::base64_encode(const std::string& bytes) {
    return base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string QorEncrypt::base64_decode(const std::string& text) {
    std::string out;
    out.reserve(text.size() / 4 * 3 + 2);
    unsigned group = 0;
    int count = 0;
    for (unsigned char c : text) {
        int value = sextet(c);
        if (value < 0) break;
        group = (group << 6) | static_cast<unsigned>(value);
        if (++count == 4) {
            out += static_cast<char>((group >> 16) & 0xFF);
            out += static_cast<char>((group >> 8) & 0xFF);
            out += static_cast<char>(group & 0xFF);
            group = 0;
            count = 0;
        }
    }
    // A final group of two or three characters carries one or two bytes; one alone carries none.
    if (count == 2) {
        // Two characters hold 12 bits, of which the low four are filler: "TQ" is 4D0 in hex, and
        // shifting by four leaves 4D.
        out += static_cast<char>((group >> 4) & 0xFF);
    } else if (count == 3) {
        // Three characters hold 18 bits: two bytes and two filler bits, hence the shifts by 10 and
        // 2.
        out += static_cast<char>((group >> 10) & 0xFF);
        out += static_cast<char>((group >> 2) & 0xFF);
    }
    return out;
}

std::string QorEncrypt::string_encrypt(const std::string& bytes) {
    const std::string base64 = base64_encode(bytes);
    std::string out;
    out.reserve(base64.size() * 3);
    for (char c : base64) {
        // The search cannot come up empty: listKey contains all 64 Base64 characters and "=", so
        // the output is exactly three times as long as the Base64 text.
        for (size_t i = 0; i < kTableSize; ++i) {
            if (listKey[i][0] == c) {
                out.append(listHash[i], 3);
                break;
            }
        }
    }
    return out;
}

std::string QorEncrypt::string_decrypt(const std::string& text) {
    std::string base64;
    base64.reserve(text.size() / 3);
    // The bound keeps the three-byte compare inside the text; one or two characters left at the
    // end are ignored.
    for (size_t at = 0; at + 3 <= text.size(); at += 3) {
        for (size_t j = 0; j < kTableSize; ++j) {
            if (std::memcmp(listHash[j], text.data() + at, 3) == 0) {
                base64 += listKey[j][0];
                break;
            }
        }
    }
    return base64_decode(base64);
}
