// The score scrambler: its Base64, its two code tables and the round trip through both.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "services/QorEncrypt.h"

namespace {

bool isLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The byte at i is (i * 37 + 11) mod 256, which starts 11, 48, 85, 122, 159. As 37 is odd, no
// value repeats within 256 bytes, so a swapped or lost byte shows in a comparison.
std::string bytesOfLength(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>((i * 37 + 11) & 0xFF);
    return s;
}

// The code of one Base64 character, from the tables.
std::string codeOf(char c) {
    for (size_t i = 0; i < QorEncrypt::kTableSize; ++i) {
        if (QorEncrypt::listKey[i][0] == c) return QorEncrypt::listHash[i];
    }
    // A character without a key yields no text, so a string built from codes comes out three
    // characters short for it and the comparison fails.
    return "";
}

}  // namespace

TEST(QorEncryptTables, KeysAreThePrintableCharactersAndCodesAreDistinct) {
    // The sets collapse duplicates. With each key held to 32..126, which is 95 values, 95 distinct
    // keys can only be that whole range.
    std::set<char> keys;
    std::set<std::string> codes;
    for (size_t i = 0; i < QorEncrypt::kTableSize; ++i) {
        const std::string key = QorEncrypt::listKey[i];
        const std::string code = QorEncrypt::listHash[i];
        ASSERT_EQ(key.size(), 1u) << i;
        EXPECT_GE(key[0], 32);
        EXPECT_LE(key[0], 126);
        keys.insert(key[0]);
        // Codes are joined without separators, so unscrambling relies on each being three
        // characters wide, and on no two being equal.
        ASSERT_EQ(code.size(), 3u) << i;
        for (char c : code) EXPECT_TRUE(isLetterOrDigit(c)) << code;
        codes.insert(code);
    }
    EXPECT_EQ(keys.size(), 95u);
    EXPECT_EQ(codes.size(), 95u);
    const std::string base64Chars =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
    // The pad '=' is in this list because it goes through the table like the 64 digits.
    for (char c : base64Chars) EXPECT_EQ(keys.count(c), 1u) << c;
}

// Stored scores depend on these exact tables: a changed table fails here before it ships.
TEST(QorEncryptTables, KnownScrambledTexts) {
    struct Case {
        const char* bytes;
        const char* scrambled;
    } cases[] = {
        {"12345", "1HYJZ3vTuoPTRBFffYmHhiFE"},
        {"\x07", "lK2QYdiFEiFE"},
        {"hi", "czjuRV6c0iFE"},
    };
    // The pads can be seen in the results: one byte needs two and its text ends in iFEiFE, while
    // two or five bytes need one and end in a single iFE.
    for (const Case& c : cases) {
        EXPECT_EQ(QorEncrypt::string_encrypt(c.bytes), c.scrambled);
        EXPECT_EQ(QorEncrypt::string_decrypt(c.scrambled), c.bytes);
    }
}

TEST(QorEncryptBase64, KnownTexts) {
    struct Case {
        // This is a std::string because one case starts with a zero byte, where a plain C string
        // would end. Its bytes 00 FF FE split into the six-bit values 0, 15, 63 and 62, hence
        // "AP/+".
        std::string bytes;
        const char* text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\0\xff\xfe", 3), "AP/+"},
        {"\xfb\xff", "+/8="},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QorEncrypt::base64_encode(c.bytes), c.text) << c.text;
        EXPECT_EQ(QorEncrypt::base64_encode(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                            c.bytes.size()),
                  c.text);
        EXPECT_EQ(QorEncrypt::base64_decode(c.text), c.bytes) << c.text;
    }
    // A null pointer is accepted together with length 0.
    EXPECT_EQ(QorEncrypt::base64_encode(nullptr, 0), "");
}

TEST(QorEncryptBase64, ReadingStopsAtTheFirstForeignCharacter) {
    struct Case {
        const char* text;
        std::string bytes;
    } cases[] = {
        {"Zm9v YmFy", "foo"},    {"Zm9vYmFy!!", "foobar"},
        {"Zm9vY", "foo"},    // 4k+1 valid characters: the last one carries nothing
        {"Zm9vYg", "foob"},  // unpadded final groups still count
        {"Zm9vYmE", "fooba"},    {"Zg==Zm9v", "f"},  // the first pad ends reading
        {"=Zm9v", ""},           {"Zm\n9v", "f"},
        {"Zm9v\xc3\xa9", "foo"}, {"-_", ""},  // the URL-safe alphabet is not ours
    };
    // Each character adds six bits and only whole bytes come out. "Zm\n9v" stops at the line break
    // with 12 bits, which is 'f' and four bits dropped. Line breaks are not skipped.
    for (const Case& c : cases) EXPECT_EQ(QorEncrypt::base64_decode(c.text), c.bytes) << c.text;
}

TEST(QorEncrypt, LengthAndAlphabetOfScrambledTexts) {
    for (size_t n = 0; n <= 64; ++n) {
        const std::string scrambled = QorEncrypt::string_encrypt(bytesOfLength(n));
        // Each started group of three bytes becomes four Base64 characters of three-character
        // codes. For n = 4 that is 12 * (6 / 3) = 24, and for n = 0 the integer division gives 0.
        EXPECT_EQ(scrambled.size(), 12 * ((n + 2) / 3)) << n;
        for (char c : scrambled) ASSERT_TRUE(isLetterOrDigit(c)) << n;
    }
    EXPECT_EQ(QorEncrypt::string_encrypt(""), "");
    EXPECT_EQ(QorEncrypt::string_decrypt(""), "");
}

TEST(QorEncrypt, RoundTrips) {
    for (int b = 0; b < 256; ++b) {
        // The count constructor keeps the zero byte, which would end a C string.
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(QorEncrypt::string_decrypt(QorEncrypt::string_encrypt(one)), one) << b;
    }
    for (size_t n = 0; n <= 64; ++n) {
        const std::string bytes = bytesOfLength(n);
        EXPECT_EQ(QorEncrypt::string_decrypt(QorEncrypt::string_encrypt(bytes)), bytes) << n;
        EXPECT_EQ(QorEncrypt::base64_decode(QorEncrypt::base64_encode(bytes)), bytes) << n;
    }
}

TEST(QorEncrypt, PadsAreScrambledAndDecodingStopsAtTheFirst) {
    const std::string scrambled = QorEncrypt::string_encrypt("A");
    // The byte 0x41 splits into 010000 and 01 filled up with zeros, so 'Q' comes twice. The next
    // expectation is built on this text, so a mismatch ends the test here.
    ASSERT_EQ(QorEncrypt::base64_encode("A"), "QQ==");
    EXPECT_EQ(scrambled, codeOf('Q') + codeOf('Q') + codeOf('=') + codeOf('='));
    // What follows the first pad is never read.
    EXPECT_EQ(QorEncrypt::string_decrypt(scrambled + codeOf('Z') + codeOf('m')), "A");
}

TEST(QorEncrypt, DamagedScrambledTexts) {
    const std::string foobar = QorEncrypt::string_encrypt("foobar");  // Zm9vYmFy
    struct Case {
        std::string text;
        std::string bytes;
    } cases[] = {
        {foobar + "x", "foobar"},
        {foobar + "xy", "foobar"},
        // A piece that is no code is dropped and the rest closes up behind it.
        {foobar.substr(0, 12) + "###" + foobar.substr(12), "foobar"},
        {"###" + foobar, "foobar"},
        // Dropping a real piece shifts every later bit.
        {foobar.substr(3), QorEncrypt::base64_decode("m9vYmFy")},
        {foobar.substr(0, 13), "foo"},
    };
    // The 24 characters are eight codes, so cuts at 3 and 12 fall between codes. A cut at 13
    // leaves four codes and one odd character, which is dropped like the trailing "x" and "xy",
    // and "Zm9v" gives "foo".
    for (const Case& c : cases) EXPECT_EQ(QorEncrypt::string_decrypt(c.text), c.bytes) << c.text;
}
