// The text of the settings file, apart from the file itself: a header line, one "kind key value"
// line per entry with key and value percent-escaped (so any bytes round-trip), and a closing
// entry count that exposes a cut-off file. Reading keeps every entry that reads whole.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace kovrat {

class SettingsFile {
public:
    enum class Kind { Bool, Int, Text };
    struct Entry {
        Kind kind;
        std::string text;  // the value as text: "0"/"1", a decimal number, or the text itself
        bool operator==(const Entry& o) const { return kind == o.kind && text == o.text; }
    };
    using Entries = std::map<std::string, Entry>;

    // What reading found wrong; `damaged` false means the text was whole.
    struct Damage {
        bool damaged = false;
        bool foreign = false;           // not this format or another version of it: nothing kept
        std::string why;                // the first fault found
        std::vector<size_t> lostLines;  // line numbers (from 1) whose entry was dropped
        std::vector<std::string> lostKeys;  // keys of dropped lines, where the key still read
        // One line for the log: the fault and what was lost.
        std::string describe() const;
    };

    static std::string write(const Entries& entries);
    // The entries of the text, as many as read whole. An entry whose key appears twice keeps
    // its first value.
    static Entries read(const std::string& text, Damage& damage);

    // A decimal integer ("-12"), saturated to the range of int; false for anything else.
    static bool parseInt(const char* begin, const char* end, int& value);
};

}  // namespace kovrat
