// Writing and reading the settings text. Reading never gives up on the whole file for one bad
// line: a file cut short, or with a line damaged on disk, still yields every entry before and
// after the damage, which is what keeps a best score through a partial write by another program.
#include "engine/runtime/SettingsFile.h"

#include <charconv>
#include <climits>
#include <cstring>

namespace kovrat {

namespace {

constexpr const char* kHeader = "kovrat-settings 1";
// The header without its version number: a first line that starts with this but differs from
// kHeader is taken for another version.
constexpr const char* kFormatWord = "kovrat-settings ";
constexpr const char* kCountWord = "count ";

// Printable ASCII other than '%' stays readable; everything else (space, newline, '=', bytes of
// UTF-8...) would be ambiguous or fragile in a line-based file.
bool isPlain(unsigned char c) {
    return c > 0x20 && c < 0x7f && c != '%';
}

void appendEscaped(std::string& out, const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    // Taken as unsigned so that bytes from 0x80 up give a shift result of 0 to 15 and not a
    // negative index. A space becomes "%20", the two UTF-8 bytes of "é" become "%C3%A9".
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

// Strict inverse of appendEscaped: a raw byte that writing would have escaped makes the field
// fail, so damage shows up instead of passing as data. On false, `out` holds whatever was decoded
// up to that point.
bool unescape(const char* begin, const char* end, std::string& out) {
    out.clear();
    for (const char* p = begin; p < end; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '%') {
            // The '%' and both digits must lie before `end`; "%2" at the end of a field fails
            // here.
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

bool startsWith(const char* begin, const char* end, const char* word) {
    size_t n = std::strlen(word);
    return static_cast<size_t>(end - begin) >= n && std::memcmp(begin, word, n) == 0;
}

// "k key value": a kind letter, then two space-separated escaped fields. False for a line that
// does not read; `key` then holds the key when at least that part read.
bool readEntry(const char* line, const char* end, std::string& key, SettingsFile::Entry& entry,
               bool& keyRead) {
    keyRead = false;
    // Three characters are the least an entry can have: the kind, a space, and the space that ends
    // an empty key.
    if (end - line < 3 || line[1] != ' ') return false;
    const char* keyBegin = line + 2;
    const char* keyEnd = static_cast<const char*>(std::memchr(keyBegin, ' ', end - keyBegin));
    if (!keyEnd || !unescape(keyBegin, keyEnd, key)) return false;
    keyRead = true;
    // Spaces inside a field are written as "%20", so another raw space means the line was not
    // written like this.
    if (std::memchr(keyEnd + 1, ' ', end - keyEnd - 1)) return false;
    std::string value;
    if (!unescape(keyEnd + 1, end, value)) return false;
    int number = 0;
    switch (line[0]) {
        case 'b':
            entry = {SettingsFile::Kind::Bool, value};
            return value == "0" || value == "1";
        case 'i':
            if (!SettingsFile::parseInt(value.data(), value.data() + value.size(), number)) {
                return false;
            }
            // Kept as read: a number beyond int reads saturated and is written back as such.
            entry = {SettingsFile::Kind::Int, std::to_string(number)};
            return true;
        case 's':
            entry = {SettingsFile::Kind::Text, value};
            return true;
        default:
            return false;
    }
}

}  // namespace

// Digits with an optional leading '-'; an empty range, a lone "-" and "+5" all fail, and `value`
// is then left untouched.
bool SettingsFile::parseInt(const char* begin, const char* end, int& value) {
    const bool negative = begin < end && *begin == '-';
    const char* p = negative ? begin + 1 : begin;
    if (p == end) return false;
    long long sum = 0;
    for (; p < end; ++p) {
        if (*p < '0' || *p > '9') return false;
        // Adding stops once the sum is past 2147483648, the magnitude of INT_MIN, so no number of
        // digits can overflow it, yet the remaining characters are still checked. "99999999999"
        // stops at 9999999999 and comes out as INT_MAX, while "-2147483648" is still exact.
        if (sum <= static_cast<long long>(INT_MAX) + 1) sum = sum * 10 + (*p - '0');
    }
    if (negative) sum = -sum;
    value = sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
    return true;
}

std::string SettingsFile::write(const Entries& entries) {
    std::string data = kHeader;
    data.push_back('\n');
    // The map iterates in key order, so equal entries always give the same text. An Int "best" of
    // 42 and a Text "name" of "A B" become "i best 42" and "s name A%20B", followed by "count 2".
    for (const auto& [key, entry] : entries) {
        data.push_back(entry.kind == Kind::Bool ? 'b' : entry.kind == Kind::Int ? 'i' : 's');
        data.push_back(' ');
        appendEscaped(data, key);
        data.push_back(' ');
        appendEscaped(data, entry.text);
        data.push_back('\n');
    }
    data += kCountWord + std::to_string(entries.size()) + "\n";
    return data;
}

SettingsFile::Entries SettingsFile::read(const std::string& text, Damage& damage) {
    damage = Damage();
    Entries entries;
    // Only the first fault sets the reason; later ones are often just its consequences.
    auto fault = [&damage](const std::string& why) {
        if (!damage.damaged) damage.why = why;
        damage.damaged = true;
    };
    if (text.empty()) {
        fault("empty file");
        return entries;
    }

    size_t pos = 0, lineNumber = 0, entryLines = 0;
    bool counted = false;
    std::string key;
    while (pos < text.size()) {
        ++lineNumber;
        size_t eol = text.find('\n', pos);
        const bool cut = eol == std::string::npos;
        const char* line = text.data() + pos;
        const char* end = text.data() + (cut ? text.size() : eol);
        pos = cut ? text.size() : eol + 1;

        if (lineNumber == 1) {
            // The length is compared too, since the prefix test alone would accept
            // "kovrat-settings 12".
            if (!cut && static_cast<size_t>(end - line) == std::strlen(kHeader) &&
                startsWith(line, end, kHeader)) {
                continue;
            }
            if (startsWith(line, end, kFormatWord)) {
                // Another version of the format: its lines may not mean what they would here.
                fault(cut ? "header cut off" : "another version of the file");
                damage.foreign = true;
                return entries;
            }
            // An unrecognisable first line costs only itself; the lines below are still tried as
            // entries.
            fault("bad header");
            damage.lostLines.push_back(lineNumber);
            continue;
        }
        // A last line without its newline is dropped even if it would parse: "i best 12" may be
        // what is left of "i best 1200".
        if (cut) {
            fault("last line cut off");
            damage.lostLines.push_back(lineNumber);
            break;
        }
        // Cannot be mistaken for an entry, whose second character is a space.
        if (startsWith(line, end, kCountWord)) {
            size_t count = 0;
            auto result = std::from_chars(line + std::strlen(kCountWord), end, count);
            if (counted) {
                // Count faults drop no entry; they only mark the text as damaged. The loop also
                // goes on after the count, so entries below it are still read.
                fault("a second entry count");
            } else if (result.ec != std::errc() || result.ptr != end || count != entryLines) {
                fault("entry count does not match");
            } else if (pos != text.size()) {
                fault("text after the entry count");
            }
            counted = true;
            continue;
        }
        // Counted before parsing, so a line damaged in place still matches the closing count, and
        // only missing or extra lines upset it.
        ++entryLines;
        Entry entry{Kind::Text, {}};
        bool keyRead = false;
        const bool parsed = readEntry(line, end, key, entry, keyRead);
        // A repeated key is reported as a lost line as well, and the value read first stays.
        if (parsed && !entries.count(key)) {
            entries.emplace(key, std::move(entry));
            continue;
        }
        fault((parsed ? "key twice on line " : "bad line ") + std::to_string(lineNumber));
        damage.lostLines.push_back(lineNumber);
        // Without keyRead, `key` may hold half a decoded field or the key of an earlier line.
        if (keyRead) damage.lostKeys.push_back(key);
    }
    if (!counted) fault("no entry count (cut off)");
    return entries;
}

std::string SettingsFile::Damage::describe() const {
    std::string out = why;
    // Tested first because a foreign text has no lost lines listed and would otherwise be reported
    // as "no entry lost".
    if (foreign) return out + "; nothing kept";
    if (lostLines.empty()) return out + "; no entry lost";
    out += lostLines.size() == 1 ? "; lost line" : "; lost lines";
    for (size_t i = 0; i < lostLines.size() && i < 10; ++i) {
        out += (i ? ", " : " ") + std::to_string(lostLines[i]);
    }
    if (lostLines.size() > 10) out += ", ...";
    if (!lostKeys.empty()) {
        out += lostKeys.size() == 1 ? " (key" : " (keys";
        for (size_t i = 0; i < lostKeys.size() && i < 10; ++i) {
            std::string shown;
            // Escaped again so that a newline or control byte in a key cannot break up the log
            // line.
            appendEscaped(shown, lostKeys[i]);
            out += (i ? ", " : " ") + shown;
        }
        out += ")";
    }
    return out;
}

}  // namespace kovrat
