// The settings file: a header line, one "kind key value" line per entry with key and value
// percent-escaped (so any bytes round-trip), and a closing entry count that exposes a cut-off file.
#include "engine/runtime/SettingsStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>

#include "engine/base/Log.h"
#include "engine/runtime/FileUtils.h"

namespace kovrat {

namespace {

constexpr const char* kHeader = "kovrat-settings 1\n";
constexpr const char* kCountWord = "count ";
// Far beyond any real settings file; refusing more keeps a stray huge file from eating memory.
constexpr size_t kMaxFileSize = 16 * 1024 * 1024;

std::mutex& instanceMutex() {
    static std::mutex m;
    return m;
}
std::unique_ptr<SettingsStore>& instanceSlot() {
    static std::unique_ptr<SettingsStore> instance;
    return instance;
}

// Printable ASCII other than '%' stays readable; everything else (space, newline, '=', bytes of
// UTF-8...) would be ambiguous or fragile in a line-based file.
bool isPlain(unsigned char c) {
    return c > 0x20 && c < 0x7f && c != '%';
}

void appendEscaped(std::string& out, const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    for (unsigned char c : text) {
        if (isPlain(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0xf]);
        }
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool unescape(const char* begin, const char* end, std::string& out) {
    out.clear();
    for (const char* p = begin; p < end; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '%') {
            if (end - p < 3) return false;
            int hi = hexValue(p[1]), lo = hexValue(p[2]);
            if (hi < 0 || lo < 0) return false;
            out.push_back(static_cast<char>(hi * 16 + lo));
            p += 2;
        } else if (isPlain(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            return false;
        }
    }
    return true;
}

template <typename T>
bool parseNumber(const char* begin, const char* end, T& value) {
    if (begin == end) return false;
    auto result = std::from_chars(begin, end, value);
    return result.ec == std::errc() && result.ptr == end;
}

enum class ReadResult { Good, Missing, Damaged };

ReadResult readSettingsFile(const std::string& path, std::string& data, std::string& why) {
    const int error = FileUtils::readWholeFile(path, data, kMaxFileSize);
    if (error == 0) return ReadResult::Good;
    if (error == ENOENT) return ReadResult::Missing;
    why = error == EFBIG ? std::string("too large")
                         : std::string("cannot read: ") + std::strerror(error);
    return ReadResult::Damaged;
}

bool writeAll(int fd, const std::string& data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

SettingsStore* SettingsStore::getInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex());
    std::unique_ptr<SettingsStore>& slot = instanceSlot();
    if (!slot) {
        std::string dir = FileUtils::getInstance()->getWritablePath();
        slot.reset(new SettingsStore(dir.empty() ? std::string() : dir + kFileName));
        slot->load();
    }
    return slot.get();
}

void SettingsStore::destroyInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex());
    instanceSlot().reset();
}

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) {}

void SettingsStore::load() {
    entries_.clear();
    dirty_ = true;
    if (path_.empty()) return;

    std::string data, why;
    ReadResult read = readSettingsFile(path_, data, why);
    if (read == ReadResult::Missing) return;

    std::map<std::string, Entry> parsed;
    bool good = read == ReadResult::Good;
    if (good && data.compare(0, std::strlen(kHeader), kHeader) != 0) {
        good = false;
        why = "bad header";
    }
    size_t pos = std::strlen(kHeader);
    bool counted = false;
    std::string key, value;
    while (good && pos < data.size()) {
        size_t eol = data.find('\n', pos);
        if (eol == std::string::npos) {
            good = false;
            why = "last line cut off";
            break;
        }
        const char* line = data.data() + pos;
        const char* end = data.data() + eol;
        size_t lineNumber = 2 + parsed.size();
        pos = eol + 1;

        size_t countLen = std::strlen(kCountWord);
        if (static_cast<size_t>(end - line) >= countLen &&
            std::memcmp(line, kCountWord, countLen) == 0) {
            size_t count = 0;
            if (!parseNumber(line + countLen, end, count) || count != parsed.size()) {
                good = false;
                why = "entry count does not match";
            } else if (pos != data.size()) {
                good = false;
                why = "text after the entry count";
            }
            counted = true;
            break;
        }

        // "k key value": a kind letter, then two space-separated escaped fields.
        const char* keyBegin = line + 2;
        const char* keyEnd = nullptr;
        if (end - line >= 3 && line[1] == ' ') {
            keyEnd = static_cast<const char*>(std::memchr(keyBegin, ' ', end - keyBegin));
        }
        if (!keyEnd || std::memchr(keyEnd + 1, ' ', end - keyEnd - 1)) {
            good = false;
            why = "bad line " + std::to_string(lineNumber);
            break;
        }
        if (!unescape(keyBegin, keyEnd, key) || !unescape(keyEnd + 1, end, value)) {
            good = false;
            why = "bad escape on line " + std::to_string(lineNumber);
            break;
        }
        Entry entry{Kind::Text, value};
        bool valueOk = true;
        switch (line[0]) {
            case 'b':
                entry.kind = Kind::Bool;
                valueOk = value == "0" || value == "1";
                break;
            case 'i': {
                entry.kind = Kind::Int;
                int number = 0;
                valueOk = parseNumber(value.data(), value.data() + value.size(), number);
                break;
            }
            case 's':
                break;
            default:
                valueOk = false;
        }
        if (!valueOk || !parsed.emplace(key, std::move(entry)).second) {
            good = false;
            why = "bad line " + std::to_string(lineNumber);
            break;
        }
    }
    if (good && !counted) {
        good = false;
        why = "no entry count (cut off)";
    }

    if (good) {
        entries_ = std::move(parsed);
        dirty_ = false;
        return;
    }
    std::string aside = path_ + ".damaged";
    if (::rename(path_.c_str(), aside.c_str()) == 0) {
        klogWarning("SettingsStore: damaged settings file set aside: %s (%s)", aside.c_str(), why.c_str());
    } else {
        klogWarning("SettingsStore: damaged settings file could not be set aside: %s (%s; %s)",
             path_.c_str(), why.c_str(), std::strerror(errno));
    }
}

const SettingsStore::Entry* SettingsStore::find(const char* key, Kind kind) const {
    if (!key) return nullptr;
    auto it = entries_.find(key);
    return it != entries_.end() && it->second.kind == kind ? &it->second : nullptr;
}

void SettingsStore::set(const char* key, Kind kind, std::string text) {
    if (!key) return;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(key);
    if (it != entries_.end() && it->second.kind == kind && it->second.text == text) return;
    entries_[key] = Entry{kind, std::move(text)};
    dirty_ = true;
}

bool SettingsStore::getBoolForKey(const char* key, bool defaultValue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Entry* e = find(key, Kind::Bool);
    return e ? e->text == "1" : defaultValue;
}

int SettingsStore::getIntegerForKey(const char* key, int defaultValue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Entry* e = find(key, Kind::Int);
    int value = defaultValue;
    if (e) parseNumber(e->text.data(), e->text.data() + e->text.size(), value);
    return value;
}

std::string SettingsStore::getStringForKey(const char* key, const std::string& defaultValue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Entry* e = find(key, Kind::Text);
    return e ? e->text : defaultValue;
}

void SettingsStore::setBoolForKey(const char* key, bool value) {
    set(key, Kind::Bool, value ? "1" : "0");
}

void SettingsStore::setIntegerForKey(const char* key, int value) {
    set(key, Kind::Int, std::to_string(value));
}

void SettingsStore::setStringForKey(const char* key, const std::string& value) {
    set(key, Kind::Text, value);
}

bool SettingsStore::flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!dirty_) return true;
    if (path_.empty()) {
        klogWarning("SettingsStore: no writable directory; settings not saved");
        return false;
    }

    std::string data = kHeader;
    for (const auto& [key, entry] : entries_) {
        data.push_back(entry.kind == Kind::Bool ? 'b' : entry.kind == Kind::Int ? 'i' : 's');
        data.push_back(' ');
        appendEscaped(data, key);
        data.push_back(' ');
        appendEscaped(data, entry.text);
        data.push_back('\n');
    }
    data += kCountWord + std::to_string(entries_.size()) + "\n";

    // The new contents become visible only through the rename, and only once they are on disk,
    // so a crash leaves either the old file or the new one.
    std::string tmp = path_ + ".tmp";
    const char* step = "create";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    if (ok) {
        step = "write";
        ok = writeAll(fd, data);
        if (ok) {
            step = "sync";
            ok = ::fsync(fd) == 0;
        }
        int savedErrno = errno;
        if (::close(fd) != 0 && ok) {
            step = "close";
            ok = false;
        } else {
            errno = savedErrno;
        }
    }
    if (ok) {
        step = "rename";
        ok = ::rename(tmp.c_str(), path_.c_str()) == 0;
    }
    if (!ok) {
        int error = errno;
        if (fd >= 0) ::unlink(tmp.c_str());
        klogWarning("SettingsStore: cannot save settings to %s (%s failed: %s)", path_.c_str(), step,
             std::strerror(error));
        return false;
    }

    // The folder is not synced: after a power cut the rename may be lost, which leaves the
    // previous save, complete. A save happens at every move, and a sync of the folder as well
    // would make each one cost half as much again.
    dirty_ = false;
    return true;
}

}  // namespace kovrat
