// Scrambling of the stored scores: Base64 of the bytes, then every Base64 character replaced by a
// three-character code. Only a build with the same two tables reads the scores back.
#pragma once

#include <cstddef>
#include <string>

class QorEncrypt {
public:
    static constexpr size_t kTableSize = 95;
    // listKey holds every printable ASCII character once; listHash[i] is the code of listKey[i].
    // Both tables are part of the save format: never change them.
    static const char* const listKey[kTableSize];
    static const char* const listHash[kTableSize];

    static std::string base64_encode(const unsigned char* bytes, size_t length);
    static std::string base64_encode(const std::string& bytes);
    // Reads up to the first character that is not Base64 (the "=" pad included).
    static std::string base64_decode(const std::string& text);

    static std::string string_encrypt(const std::string& bytes);
    static std::string string_decrypt(const std::string& text);
};
