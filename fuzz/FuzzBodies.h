// What every fuzz target checks, shared with the unit tests that replay the committed corpus.
// Each check returns nullptr when the input behaves, or a short description of the failure.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Variant.h"
#include "json/JSONUtils.h"
#include "platform/PlatformHelper.h"
#include "services/QorEncrypt.h"

namespace kovrat_fuzz {

// The writer keeps 16 significant digits and the reader parses without full precision, so a
// number may come back a few units off in its last place. The largest doubles may come back as
// infinity, since 16 digits round them past the range and the reader then overflows.
inline bool closeNumbers(double a, double b) {
    if (a == b) return true;
    const double edge = 1.797693134862315e308;
    if (std::fabs(a) >= edge && std::fabs(b) >= edge) return std::signbit(a) == std::signbit(b);
    const double scale = std::fmax(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) <= 4e-15 * scale + 1e-300;
}

inline bool isNumber(const kovrat::Variant& v) {
    return v.getType() == kovrat::Variant::Type::INTEGER ||
           v.getType() == kovrat::Variant::Type::DOUBLE;
}

inline bool sameTree(const kovrat::Variant& a, const kovrat::Variant& b) {
    using Type = kovrat::Variant::Type;
    if (isNumber(a) && isNumber(b)) {
        if (a.getType() == Type::INTEGER && b.getType() == Type::INTEGER) return a == b;
        return closeNumbers(a.asDouble(), b.asDouble());
    }
    if (a.getType() != b.getType()) return false;
    switch (a.getType()) {
        case Type::VECTOR: {
            const auto& x = a.asVector();
            const auto& y = b.asVector();
            if (x.size() != y.size()) return false;
            for (size_t i = 0; i < x.size(); ++i) {
                if (!sameTree(x[i], y[i])) return false;
            }
            return true;
        }
        case Type::MAP: {
            const auto& x = a.asMap();
            const auto& y = b.asMap();
            if (x.size() != y.size()) return false;
            for (const auto& entry : x) {
                auto it = y.find(entry.first);
                if (it == y.end() || !sameTree(entry.second, it->second)) return false;
            }
            return true;
        }
        default:
            return a == b;
    }
}

// The tree as it should come back: the writer turns inf and nan into null, which the reader drops.
inline kovrat::Variant withoutNonFinite(const kovrat::Variant& v) {
    using Type = kovrat::Variant::Type;
    switch (v.getType()) {
        case Type::VECTOR: {
            kovrat::VariantVector out;
            for (const auto& e : v.asVector()) {
                if (e.getType() == Type::DOUBLE && !std::isfinite(e.asDouble())) continue;
                out.push_back(withoutNonFinite(e));
            }
            return kovrat::Variant(std::move(out));
        }
        case Type::MAP: {
            kovrat::VariantMap out;
            for (const auto& e : v.asMap()) {
                if (e.second.getType() == Type::DOUBLE && !std::isfinite(e.second.asDouble()))
                    continue;
                out.emplace(e.first, withoutNonFinite(e.second));
            }
            return kovrat::Variant(std::move(out));
        }
        default:
            return v;
    }
}

// Reads the text, writes what was read and reads that again: the second tree must match.
inline const char* checkJson(const uint8_t* data, size_t size) {
    JSONUtils* json = JSONUtils::gI();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const kovrat::Variant tree = json->valueFromString(text);
    const auto type = tree.getType();
    if (type == kovrat::Variant::Type::NONE) return nullptr;
    if (type != kovrat::Variant::Type::MAP && type != kovrat::Variant::Type::VECTOR) {
        return "the reader returned a value that is neither a map nor a vector";
    }
    const std::string written = json->JSONStringFromValue(tree);
    if (written.empty()) return "a tree from the reader was written as the empty text";
    const kovrat::Variant again = json->valueFromString(written);
    if (again.isNull()) return "the writer's text does not read back";
    if (!sameTree(withoutNonFinite(tree), again))
        return "the tree read back differs from the one written";
    return nullptr;
}

inline bool onlyLettersAndDigits(const std::string& text) {
    for (unsigned char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!ok) return false;
    }
    return true;
}

inline const char* checkDecrypt(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // Any text may be handed to the decrypter; the result only has to be bounded.
    if (QorEncrypt::string_decrypt(bytes).size() > size / 4 + 2) {
        return "decrypting gave more bytes than the text can carry";
    }
    const std::string scrambled = QorEncrypt::string_encrypt(bytes);
    if (scrambled.size() != (size + 2) / 3 * 12) return "scrambled text of the wrong length";
    if (!onlyLettersAndDigits(scrambled))
        return "scrambled text with other than letters and digits";
    if (QorEncrypt::string_decrypt(scrambled) != bytes) return "scrambled bytes do not come back";
    return nullptr;
}

inline bool isBase64Char(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

inline const char* checkBase64(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string decoded = QorEncrypt::base64_decode(bytes);
    // Reading stops at the first character that is not Base64.
    size_t valid = 0;
    while (valid < size && isBase64Char(static_cast<unsigned char>(bytes[valid]))) ++valid;
    const size_t expected = valid / 4 * 3 + (valid % 4 == 0 ? 0 : (valid % 4) - 1);
    if (decoded.size() != expected) return "decoded length does not follow the valid prefix";
    if (valid % 4 == 0 && QorEncrypt::base64_encode(decoded) != bytes.substr(0, valid)) {
        return "a whole-group prefix does not encode back to itself";
    }
    if (QorEncrypt::base64_decode(QorEncrypt::base64_encode(bytes)) != bytes) {
        return "encoded bytes do not decode back";
    }
    return nullptr;
}

inline bool isIntText(const std::string& s) {
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    return *end == '\0' && v >= -2147483648L && v <= 2147483647L && std::to_string(v) == s;
}

// Hands the text to the platform service as the friends' score list the host delivers: whatever
// the text, the call returns, and what it stores and logs hangs together.
inline const char* checkScores(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Only the platform service's own lines are kept, to be checked; the reader's go nowhere.
    std::vector<std::string> lines;
    const kovrat::Log::Sink previous = kovrat::Log::setSink([&lines](const std::string& line) {
        if (line.rfind("PlatformHelper::", 0) == 0 || line.rfind("Map(", 0) == 0) {
            lines.push_back(line);
        }
    });
    PlatformHelper* platform = PlatformHelper::getInstance();
    // Four keys: no delivered entry can look like this one.
    const PlatformHelper::ScoreList marker = {
        {{"Name", "m"}, {"Id", "m"}, {"Score", "0"}, {"!", ""}}};
    platform->onListScoreFB(marker);
    lines.clear();

    platform->onListScoreFBAndroid(text);
    kovrat::Log::setSink(previous);

    const PlatformHelper::ScoreList stored = platform->getListScoreFB();
    if (lines.empty() ||
        lines[0] != "PlatformHelper::onListScoreFBAndroid=" + std::string(text.c_str())) {
        return "the first line is not the text";
    }
    if (stored == marker) {
        if (lines.size() != 1) return "lines written although nothing was handed on";
        return nullptr;
    }
    const size_t n = lines.size();
    if (n < 4 || lines[n - 3] != "PlatformHelper::onListScoreFB" ||
        lines[n - 2] != "PlatformHelper::onListScoreFB1" ||
        lines[n - 1] != "PlatformHelper::onListScoreFBAndroid2") {
        return "a handed-on list does not end with the stored lines";
    }
    if (stored.empty()) {
        if (n != 4 &&
            !(n >= 5 && lines[1].rfind("PlatformHelper::onListScoreFBAndroid-Size=", 0) == 0)) {
            return "unexpected lines for an empty list";
        }
    } else if (n - 5 != stored.size()) {
        return "one Map line per entry expected";
    }
    for (size_t i = 0; i < stored.size(); ++i) {
        const PlatformHelper::ScoreEntry& e = stored[i];
        if (e.size() != 3 || !e.count("Name") || !e.count("Id") || !e.count("Score")) {
            return "an entry without exactly Name, Id and Score";
        }
        if (!isIntText(e.at("Score"))) return "a score that is not decimal int text";
        const std::string& line = lines[2 + i];
        const std::string tail =
            "=Name" + e.at("Name") + ", Score=" + e.at("Score") + ", Id=" + e.at("Id");
        if (line.rfind("Map(", 0) != 0 || line.size() < tail.size() ||
            line.compare(line.size() - tail.size(), tail.size(), tail) != 0) {
            return "a Map line that does not show its entry";
        }
    }
    return nullptr;
}

}  // namespace kovrat_fuzz
