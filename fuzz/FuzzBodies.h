// What every fuzz target checks, shared with the unit tests that replay the committed corpus.
// Each check returns nullptr when the input behaves, or a short description of the failure.
#pragma once

#include <SDL.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ScoresExport.h"
#include "engine/backend/PictureFile.h"
#include "engine/backend/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/base/Variant.h"
#include "engine/runtime/DamagedFile.h"
#include "engine/runtime/FileUtils.h"
#include "engine/runtime/SettingsFile.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/scene/BitmapFont.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/PropertyList.h"
#include "json/JSONUtils.h"
#include "platform/PlatformHelper.h"
#include "services/GameHistory.h"
#include "services/QorEncrypt.h"
#include "services/ScoreTable.h"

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

// Builds a Variant tree of every kind, JSON or not, out of arbitrary bytes: each byte picks a
// kind and the bytes after it fill the value, until the input runs out. Keys hold no zero byte,
// since the writer cuts a key there and two keys could then become one.
class TreeFromBytes {
public:
    TreeFromBytes(const uint8_t* data, size_t size) : at_(data), end_(data + size) {}

    // A map or a vector at the top, as the writer's entry points take.
    kovrat::Variant root() {
        return (next() & 1) ? kovrat::Variant(map(0)) : kovrat::Variant(vector(0));
    }

private:
    static constexpr int kMaxDepth = 8;

    uint8_t next() { return at_ < end_ ? *at_++ : 0; }
    template <typename T>
    T raw() {
        unsigned char bytes[sizeof(T)] = {};
        for (unsigned char& b : bytes) b = next();
        T value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    std::string text(bool isKey) {
        std::string out;
        for (size_t n = next() % 12; n > 0 && at_ < end_; --n) {
            const char c = static_cast<char>(next());
            if (!(isKey && c == '\0')) out.push_back(c);
        }
        return out;
    }
    kovrat::VariantVector vector(int depth) {
        kovrat::VariantVector out;
        for (size_t n = next() % 6; n > 0 && at_ < end_; --n) out.push_back(value(depth + 1));
        return out;
    }
    kovrat::VariantMap map(int depth) {
        kovrat::VariantMap out;
        for (size_t n = next() % 6; n > 0 && at_ < end_; --n) {
            std::string key = text(true);
            out[key] = value(depth + 1);
        }
        return out;
    }
    kovrat::Variant value(int depth) {
        // Values that sit on the edges of the number texts: whole, exponent switch, range ends.
        static const double kEdges[] = {
            0.0,  -0.0, 100.0, 2147483647.0,           2147483648.0, -2147483649.0, 1e15,
            1e16, 1e-5, 0.1,   1.7976931348623157e308, 5e-324,       INFINITY,      NAN};
        const uint8_t kind = next();
        switch (kind % 12) {
            case 0:
                return kovrat::Variant();
            case 1:
                return kovrat::Variant(next());
            case 2:
                return kovrat::Variant(raw<int32_t>());
            case 3:
                return kovrat::Variant(raw<float>());
            case 4:
                return kovrat::Variant(raw<double>());
            case 5:
                return kovrat::Variant(kEdges[next() % (sizeof kEdges / sizeof kEdges[0])]);
            case 6:
                return kovrat::Variant((next() & 1) != 0);
            case 7:
                return kovrat::Variant(text(false));
            case 8:
                if (depth < kMaxDepth) return kovrat::Variant(vector(depth));
                // Deep enough: a list with nothing JSON can hold.
                return kovrat::Variant(kovrat::VariantVector{kovrat::Variant()});
            case 9:
                if (depth < kMaxDepth) return kovrat::Variant(map(depth));
                return kovrat::Variant(kovrat::VariantMap());
            case 10:
                return kovrat::Variant(kovrat::VariantIntKeyMap{{1, kovrat::Variant(next())}});
            default:
                return kovrat::Variant(static_cast<int>(static_cast<int8_t>(next())));
        }
    }
    const uint8_t* at_;
    const uint8_t* end_;
};

// What the writer makes of a value, and what reading its text must give back, with the
// documented losses: none, byte and int-keyed map have no JSON form and are left out; a
// non-finite number is written as null, which the reader drops; a float comes back as its seven
// written digits; a text ends at its first zero byte; a container that had members of which none
// could be written is left out itself.
struct ReadBack {
    bool written = false;   // the writer writes something for the value
    kovrat::Variant value;  // what the reader gives for it; none when it drops it
};

inline ReadBack expectedReadBack(const kovrat::Variant& v) {
    using Type = kovrat::Variant::Type;
    switch (v.getType()) {
        case Type::INTEGER:
        case Type::BOOLEAN:
            return {true, v};
        case Type::FLOAT: {
            if (!std::isfinite(v.asFloat())) return {true, kovrat::Variant()};
            char digits[32];
            std::snprintf(digits, sizeof digits, "%.7g", static_cast<double>(v.asFloat()));
            return {true, kovrat::Variant(std::strtod(digits, nullptr))};
        }
        case Type::DOUBLE:
            return {true, std::isfinite(v.asDouble()) ? v : kovrat::Variant()};
        case Type::STRING:
            return {true, kovrat::Variant(std::string(v.asString().c_str()))};
        case Type::VECTOR: {
            bool written = v.asVector().empty();
            kovrat::VariantVector out;
            for (const auto& e : v.asVector()) {
                ReadBack kept = expectedReadBack(e);
                written = written || kept.written;
                if (!kept.value.isNull()) out.push_back(std::move(kept.value));
            }
            if (!written) return {};
            return {true, kovrat::Variant(std::move(out))};
        }
        case Type::MAP: {
            bool written = v.asMap().empty();
            kovrat::VariantMap out;
            for (const auto& e : v.asMap()) {
                ReadBack kept = expectedReadBack(e.second);
                written = written || kept.written;
                if (!kept.value.isNull()) out[e.first] = std::move(kept.value);
            }
            if (!written) return {};
            return {true, kovrat::Variant(std::move(out))};
        }
        default:
            return {};
    }
}

// Writes a tree built from the bytes and reads the text back: whatever the writer writes, its
// own reader takes, and gives the tree that was written but for the documented losses. At the
// top there is always a text: a container of which nothing could be written is an empty one.
inline const char* checkJsonWrite(const uint8_t* data, size_t size) {
    JSONUtils* json = JSONUtils::gI();
    const kovrat::Variant tree = TreeFromBytes(data, size).root();
    const std::string written = json->JSONStringFromValue(tree);
    ReadBack expected = expectedReadBack(tree);
    if (!expected.written) {
        expected.value = tree.getType() == kovrat::Variant::Type::MAP
                             ? kovrat::Variant(kovrat::VariantMap())
                             : kovrat::Variant(kovrat::VariantVector());
    }
    if (written.empty()) return "a tree at the top was written as nothing";
    const kovrat::Variant read = json->valueFromString(written);
    if (read.isNull()) return "the writer's text does not read back";
    if (!sameTree(expected.value, read)) return "the tree read back differs from the one written";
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

// A scratch data folder for this process, in memory where the system has one (saves sync).
inline const std::string& scratchFolder() {
    static const std::string folder = [] {
        std::string base = access("/dev/shm", W_OK) == 0
                               ? std::string("/dev/shm")
                               : std::filesystem::temp_directory_path().string();
        std::string pattern = base + "/kovrat-fuzz-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        const char* made = mkdtemp(buf.data());
        std::string dir = made ? std::string(made) + "/" : std::string();
        static std::string removeAtExit;
        removeAtExit = dir;
        std::atexit([] {
            std::error_code ec;
            if (!removeAtExit.empty()) std::filesystem::remove_all(removeAtExit, ec);
        });
        return dir;
    }();
    return folder;
}

inline std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The settings reader on any bytes: what it keeps writes and reads back the same; as the file
// of a store, a damaged one is set aside unchanged, the store holds what was kept, and the file
// then holds exactly that.
inline const char* checkSettings(const uint8_t* data, size_t size) {
    using kovrat::SettingsFile;
    const std::string text(reinterpret_cast<const char*>(data), size);
    SettingsFile::Damage damage;
    const SettingsFile::Entries entries = SettingsFile::read(text, damage);
    if (damage.damaged && damage.why.empty()) return "damage without a reason";
    if (damage.foreign && !entries.empty()) return "a foreign file kept entries";
    const std::string written = SettingsFile::write(entries);
    SettingsFile::Damage again;
    if (SettingsFile::read(written, again) != entries || again.damaged) {
        return "what was kept does not write and read back the same";
    }
    if (!damage.damaged && SettingsFile::write(entries) != written) return "writing is not stable";

    const std::string& dir = scratchFolder();
    if (dir.empty()) return "no scratch folder";
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::error_code ec;
        std::filesystem::remove_all(e.path(), ec);
    }
    const std::string path = dir + kovrat::SettingsStore::kFileName;
    std::ofstream(path, std::ios::binary) << text;
    kovrat::SettingsStore::destroyInstance();
    kovrat::FileUtils::getInstance()->setWritablePath(dir);
    kovrat::SettingsStore* store = kovrat::SettingsStore::getInstance();
    const char* failure = nullptr;
    for (const auto& [key, entry] : entries) {
        const char* k = key.c_str();
        if (key.find('\0') != std::string::npos) continue;  // unreachable through a C string key
        const bool same = entry.kind == SettingsFile::Kind::Text
                              ? store->getStringForKey(k, "\x01?") == entry.text
                          : entry.kind == SettingsFile::Kind::Bool
                              ? store->getBoolForKey(k, entry.text != "1") == (entry.text == "1")
                              : std::to_string(store->getIntegerForKey(k, 0)) == entry.text;
        if (!same) failure = "the store does not hold what was read";
    }
    store->waitForFlush();
    size_t aside = 0;
    const std::string asidePrefix = kovrat::DamagedFile::prefix(kovrat::SettingsStore::kFileName);
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(asidePrefix, 0) != 0) continue;
        ++aside;
        if (fileText(e.path().string()) != text) failure = "the file set aside is not the original";
    }
    if (aside != (damage.damaged ? 1u : 0u)) failure = "a damaged file not set aside once";
    if (fileText(path) != (damage.damaged ? written : text)) {
        failure = "the settings file does not hold what was kept";
    }
    kovrat::SettingsStore::destroyInstance();
    kovrat::FileUtils::getInstance()->setWritablePath("");
    return failure;
}

inline bool sameRecord(const GameRecord& a, const GameRecord& b) {
    return a.score == b.score && a.finishedAt == b.finishedAt && a.seconds == b.seconds &&
           a.moves == b.moves && a.undos == b.undos && a.skin == b.skin && a.seed == b.seed &&
           a.runs == b.runs && a.unfinished == b.unfinished && a.identity == b.identity &&
           a.otherMarks == b.otherMarks;
}

inline bool sameHistory(const std::vector<GameRecord>& games, const GameHistory::Earlier& earlier,
                        const GameHistory& history) {
    const GameHistory::Earlier& e = history.earlier();
    if (earlier.games != e.games || earlier.scoreSum != e.scoreSum ||
        earlier.seconds != e.seconds || earlier.moves != e.moves || earlier.runs != e.runs ||
        games.size() != history.games().size()) {
        return false;
    }
    for (size_t i = 0; i < games.size(); ++i) {
        if (!sameRecord(games[i], history.games()[i])) return false;
    }
    return true;
}

// The history file on any bytes: refused with a reason, or read; a history read (with the games
// beyond the bounds let go) writes a file that its reader takes back the same, and its table and
// statistics stay within range, whatever numbers the file held.
inline const char* checkHistory(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<GameRecord> games;
    GameHistory::Earlier earlier;
    std::string why;
    if (!GameHistory::fromText(text, games, earlier, why)) {
        return why.empty() ? "a history refused without a reason" : nullptr;
    }
    const std::string& dir = scratchFolder();
    if (dir.empty()) return "no scratch folder";
    const std::string path = dir + GameHistory::kFileName;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    const GameHistory history(path, GameHistory::Access::ReadOnly);
    if (history.games().size() > GameHistory::kKeepRecent + GameHistory::kKeepBest) {
        return "more games kept than the bounds allow";
    }
    if (games.size() <= GameHistory::kKeepRecent && !sameHistory(games, earlier, history)) {
        return "the file read as a history holds other games than its text";
    }
    const std::string written = history.toText();
    if (!GameHistory::fromText(written, games, earlier, why)) {
        return "a history read writes a file its reader refuses";
    }
    if (!sameHistory(games, earlier, history)) return "the history written reads back otherwise";
    const ScoreTable::Statistics s = ScoreTable::statistics(history);
    if (GameRecord::capped(s.games, s.unfinished) < static_cast<int64_t>(history.games().size()) ||
        s.unfinished < 0 || s.seconds < 0 || s.lines < 0 || !(s.average >= 0) || s.best < 0) {
        return "statistics out of range";
    }
    for (const GameRecord& g : history.games()) {
        if (g.lines() < 0) return "a game's lines out of range";
        ScoreTable::localDate(g.finishedAt);
    }
    if (ScoresExport::text(history).empty() || ScoresExport::json(history).empty()) {
        return "no report of the history";
    }
    return nullptr;
}

// Property lists as particle systems read them: any text parses or is refused, and settings are
// read only from a dict, within bounds.
inline const char* checkPropertyList(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const kovrat::Variant tree = kovrat::PropertyList::parse(text);
    const auto type = tree.getType();
    kovrat::ParticleSettings settings;
    const bool read = kovrat::ParticleSystem::parseSettings(text, settings);
    if (read != (type == kovrat::Variant::Type::MAP)) return "settings read from other than a dict";
    if (read && (settings.maxParticles < 0 || settings.maxParticles > 10000 ||
                 !(settings.emissionRate >= 0) || !(settings.lifetime >= 0))) {
        return "particle settings out of bounds";
    }
    return nullptr;
}

// BMFont text: parsed or refused; a parsed font has a line height. Page pictures are looked up
// under a folder that does not exist, so no input reaches a real file.
inline const char* checkBitmapFont(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    kovrat::BitmapFont* font = kovrat::BitmapFont::parse(text, "/nonexistent-kovrat-fuzz/");
    const char* failure = nullptr;
    if (font) {
        if (font->getLineHeight() <= 0) failure = "a font without a line height";
        for (unsigned int cp = 0; cp < 128; ++cp) {
            if (const kovrat::BitmapFont::Char* c = font->find(cp)) {
                if (c->page < 0 || static_cast<size_t>(c->page) >= font->pageCount()) {
                    font->page(c->page);  // must answer null, not read out of bounds
                }
            }
            font->kerning(cp, cp + 1);
        }
        font->release();
    }
    kovrat::TextureCache::getInstance().removeAll();  // forgets the missing pictures
    return failure;
}

// Picture headers: a size read from the header is the size the decoder finds.
inline const char* checkPictureHeader(const uint8_t* data, size_t size) {
    int width = 0, height = 0;
    if (!kovrat::PictureFile::readSize(data, size, width, height)) return nullptr;
    if (width <= 0 || height <= 0) return "a picture size that is not positive";
    // Decoding is only tried where it is cheap: a small picture.
    if (static_cast<long long>(width) * height > 1 << 20 || size > 4096) return nullptr;
    SDL_Surface* surface = kovrat::PictureFile::decode(data, size);
    const char* failure = nullptr;
    if (surface && (surface->w != width || surface->h != height)) {
        failure = "the decoder found another size than the header";
    }
    if (surface) SDL_FreeSurface(surface);
    // A refused picture left an error text in this thread's SDL storage, made anew each time.
    SDL_TLSCleanup();
    return failure;
}

}  // namespace kovrat_fuzz
