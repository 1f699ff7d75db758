// A small recursive reader for the property-list subset the particle files use.
#include "engine/scene/PropertyList.h"

#include <cstdlib>

namespace kovrat {

namespace {
// Reads property-list text by recursive descent. parseDocument finds the plist tag and hands over
// to parseValue, which reads one value and calls itself for the contents of dicts and arrays.
// readTag and readText do the scanning and move the shared pos_ forward. A false from any of them
// passes straight up, so one bad element rejects the whole document.
class Reader {
public:
    explicit Reader(const std::string& s) : s_(s) {}

    // Reads only the first value after the opening plist tag; whatever follows it, even a missing
    // closing tag, goes unchecked.
    bool parseDocument(Variant& out) {
        // Skip the prolog, doctype and comments up to <plist ...>.
        size_t p = s_.find("<plist");
        if (p == std::string::npos) return false;
        pos_ = s_.find('>', p);
        if (pos_ == std::string::npos) return false;
        ++pos_;
        if (!parseValue(out, 0)) return false;
        return true;
    }

private:
    void skipSpace() {
        while (pos_ < s_.size()) {
            if (s_.compare(pos_, 4, "<!--") == 0) {
                size_t end = s_.find("-->", pos_);
                // An unclosed comment swallows the rest of the text, so the next readTag fails.
                pos_ = end == std::string::npos ? s_.size() : end + 3;
            } else if (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\r' || s_[pos_] == '\t') {
                ++pos_;
            } else {
                break;
            }
        }
    }

    // Reads "<name>" or "<name/>"; returns false at anything else.
    bool readTag(std::string& name, bool& selfClosing, bool& closing) {
        skipSpace();
        if (pos_ >= s_.size() || s_[pos_] != '<') return false;
        size_t end = s_.find('>', pos_);
        if (end == std::string::npos) return false;
        std::string inner = s_.substr(pos_ + 1, end - pos_ - 1);
        pos_ = end + 1;
        closing = !inner.empty() && inner[0] == '/';
        if (closing) inner.erase(0, 1);
        // The slashes come off before the name is cut at the first space, so a tag with
        // attributes, or with a space before its final slash, still gives the bare name.
        selfClosing = !inner.empty() && inner.back() == '/';
        if (selfClosing) inner.pop_back();
        size_t space = inner.find(' ');
        name = inner.substr(0, space);
        return true;
    }

    // Expects pos_ just after the opening tag and takes everything up to the first matching
    // closing tag, spaces and nested markup included, as plain text.
    bool readText(const std::string& name, std::string& text) {
        std::string close = "</" + name + ">";
        size_t end = s_.find(close, pos_);
        if (end == std::string::npos) return false;
        text = unescape(s_.substr(pos_, end - pos_));
        pos_ = end + close.size();
        return true;
    }

    static std::string unescape(const std::string& t) {
        std::string out;
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i] == '&') {
                static const struct {
                    const char* entity;
                    char c;
                } entities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'},
                                {"&apos;", '\''}};
                bool done = false;
                for (const auto& e : entities) {
                    size_t n = std::char_traits<char>::length(e.entity);
                    if (t.compare(i, n, e.entity) == 0) {
                        out += e.c;
                        // The loop's own ++i adds the last step. Output is not scanned again, so
                        // "&amp;lt;" becomes "&lt;" and is not decoded a second time.
                        i += n - 1;
                        done = true;
                        break;
                    }
                }
                if (!done) out += '&';
            } else {
                out += t[i];
            }
        }
        return out;
    }

    bool parseValue(Variant& out, int depth) {
        // The outermost value has depth 0; nesting beyond 32 fails the parse instead of using up
        // the stack.
        if (depth > 32) return false;
        std::string name;
        bool selfClosing = false, closing = false;
        if (!readTag(name, selfClosing, closing) || closing) return false;
        if (name == "true" || name == "false") {
            if (!selfClosing) {
                std::string ignored;
                if (!readText(name, ignored)) return false;
            }
            out = Variant(name == "true");
            return true;
        }
        // Only containers and strings have an empty form; a self-closing real or integer fails the
        // whole document.
        if (selfClosing) {
            if (name == "dict") out = Variant(VariantMap());
            else if (name == "array") out = Variant(VariantVector());
            else if (name == "string") out = Variant("");
            else return false;
            return true;
        }
        if (name == "string" || name == "real" || name == "integer" || name == "date" ||
            name == "data") {
            std::string text;
            if (!readText(name, text)) return false;
            // strtod yields 0 for text that is not a number, so a bad real does not fail the
            // parse. date and data stay undecoded text.
            if (name == "real") out = Variant(std::strtod(text.c_str(), nullptr));
            else if (name == "integer") out = Variant(textToInt(text.c_str()));
            else out = Variant(text);
            return true;
        }
        if (name == "dict") {
            VariantMap map;
            while (true) {
                size_t save = pos_;
                std::string tag;
                bool sc = false, cl = false;
                if (!readTag(tag, sc, cl)) return false;
                if (cl && tag == "dict") break;
                if (tag != "key" || cl) {
                    pos_ = save;
                    return false;
                }
                std::string key;
                if (sc) {
                    key.clear();
                } else if (!readText("key", key)) {
                    return false;
                }
                Variant value;
                if (!parseValue(value, depth + 1)) return false;
                // A repeated key keeps its last value.
                map[key] = std::move(value);
            }
            out = Variant(std::move(map));
            return true;
        }
        if (name == "array") {
            VariantVector vec;
            while (true) {
                skipSpace();
                // The end has to be spotted before calling parseValue, which rejects closing tags.
                // When the text runs out nothing matches here and parseValue fails, so the loop
                // still ends.
                if (s_.compare(pos_, 8, "</array>") == 0) {
                    pos_ += 8;
                    break;
                }
                Variant value;
                if (!parseValue(value, depth + 1)) return false;
                vec.push_back(std::move(value));
            }
            out = Variant(std::move(vec));
            return true;
        }
        return false;
    }

    const std::string& s_;
    // Next unread character. It must not pass s_.size() while values are read, since compare
    // throws for a start beyond the end.
    size_t pos_ = 0;
};
}  // namespace

// A failure at any depth ends here as an empty Variant. An outermost array or string succeeds, so
// callers such as parseSettings still check the type.
Variant PropertyList::parse(const std::string& xml) {
    Reader reader(xml);
    Variant out;
    if (!reader.parseDocument(out)) return Variant();
    return out;
}

}  // namespace kovrat
