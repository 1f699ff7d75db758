// BMFont text format: lines of "tag key=value ..." with quoted texts.
#include "engine/scene/BitmapFont.h"

#include <cstdlib>
#include <sstream>

#include "engine/backend/Texture.h"
#include "engine/backend/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/base/Variant.h"
#include "engine/runtime/FileUtils.h"

namespace kovrat {

namespace {
// Reads BMFont text into glyph boxes, kerning pairs and page textures, and shares each parsed font
// through a static map. get resolves the name, reads the file and passes its text and directory to
// parse, which files the values of each line by its tag; find, kerning and page then answer from
// those tables. The map owns one reference to each font until purgeCache, so a user that must
// outlast a purge retains the font itself, as Label does.
std::unordered_map<std::string, BitmapFont*>& cache() {
    static std::unordered_map<std::string, BitmapFont*> c;
    return c;
}

// Splits "char id=48 x=0 file=\"a b.png\"" into its tag and key/value pairs.
bool splitLine(const std::string& line, std::string& tag,
               std::unordered_map<std::string, std::string>& values) {
    size_t i = 0, n = line.size();
    auto skip = [&] {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    };
    skip();
    size_t start = i;
    while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    tag = line.substr(start, i - start);
    while (true) {
        skip();
        if (i >= n) break;
        size_t keyStart = i;
        while (i < n && line[i] != '=' && line[i] != ' ') ++i;
        std::string key = line.substr(keyStart, i - keyStart);
        // A word with no '=' after it is kept as a key with an empty value.
        if (i >= n || line[i] != '=') {
            values[key] = "";
            continue;
        }
        ++i;
        std::string value;
        if (i < n && line[i] == '"') {
            size_t close = line.find('"', i + 1);
            // An unclosed quote rejects the whole line, and parse skips it.
            if (close == std::string::npos) return false;
            value = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            size_t vs = i;
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            value = line.substr(vs, i - vs);
        }
        values[key] = value;
    }
    // A blank line ends here with an empty tag, which parse also skips.
    return !tag.empty();
}

int intOf(const std::unordered_map<std::string, std::string>& v, const char* key) {
    auto it = v.find(key);
    // As atoi reads it, saturated to the range of int where atoi's result would be undefined.
    return it == v.end() ? 0 : Variant(it->second).asInt();
}
}  // namespace

BitmapFont* BitmapFont::get(const std::string& fontFile) {
    // The key is the name as asked for, not the resolved path. Failures are not stored, so a later
    // call tries the file again.
    auto it = cache().find(fontFile);
    if (it != cache().end()) return it->second;
    FileUtils* fu = FileUtils::getInstance();
    std::string full = fu->fullPathForFilename(fontFile);
    if (full.empty()) {
        klog("BitmapFont: missing font %s", fontFile.c_str());
        return nullptr;
    }
    std::string text = fu->getStringFromFile(full);
    size_t slash = full.find_last_of('/');
    // The slash is kept so that a page name can be appended directly: "fonts/a.fnt" gives
    // "fonts/".
    std::string dir = slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
    BitmapFont* font = parse(text, dir);
    if (!font) {
        klog("BitmapFont: cannot read font %s", fontFile.c_str());
        return nullptr;
    }
    cache()[fontFile] = font;
    return font;
}

BitmapFont* BitmapFont::parse(const std::string& text, const std::string& baseDir) {
    auto* font = new BitmapFont();
    std::istringstream in(text);
    std::string line;
    bool sawCommon = false;
    while (std::getline(in, line)) {
        std::string tag;
        std::unordered_map<std::string, std::string> v;
        if (!splitLine(line, tag, v)) continue;
        if (tag == "common") {
            font->lineHeight_ = intOf(v, "lineHeight");
            font->base_ = intOf(v, "base");
            sawCommon = true;
        } else if (tag == "page") {
            int id = intOf(v, "id");
            // The bound keeps a bad id from growing the table without limit. Ids may come in any
            // order: id 2 on an empty table makes three entries, the first two null.
            if (id < 0 || id > 64) continue;
            if (font->pages_.size() <= static_cast<size_t>(id))
                font->pages_.resize(id + 1, nullptr);
            Texture* t = TextureCache::getInstance().addImage(baseDir + v["file"]);
            // The new texture is retained before the old one is released, so a repeated page line
            // naming the same picture cannot free it in between.
            if (t) t->retain();
            safeRelease(font->pages_[id]);
            font->pages_[id] = t;
        } else if (tag == "char") {
            Char c;
            c.x = intOf(v, "x");
            c.y = intOf(v, "y");
            c.width = intOf(v, "width");
            c.height = intOf(v, "height");
            c.xoffset = intOf(v, "xoffset");
            c.yoffset = intOf(v, "yoffset");
            c.xadvance = intOf(v, "xadvance");
            c.page = intOf(v, "page");
            font->chars_[static_cast<unsigned int>(intOf(v, "id"))] = c;
        } else if (tag == "kerning") {
            // The first codepoint fills the upper 32 bits and the second the lower, the same key
            // that kerning() builds: 65 and 86 give 65 * 4294967296 + 86. The unsigned cast keeps
            // a negative second from spreading into the upper half.
            unsigned long long key = (static_cast<unsigned long long>(intOf(v, "first")) << 32) |
                                     static_cast<unsigned int>(intOf(v, "second"));
            font->kernings_[key] = intOf(v, "amount");
        }
    }
    // Labels derive their height from the line height, so text without a positive one is refused.
    // The release also gives back pages already loaded.
    if (!sawCommon || font->lineHeight_ <= 0) {
        font->release();
        return nullptr;
    }
    return font;
}

void BitmapFont::purgeCache() {
    for (auto& kv : cache()) kv.second->release();
    cache().clear();
}

BitmapFont::~BitmapFont() {
    // Entries are null for ids that were skipped and for pictures that did not load.
    for (Texture* t : pages_) {
        if (t) t->release();
    }
}

// The pointer leads into this font's own table, so it must not be kept longer than the font.
const BitmapFont::Char* BitmapFont::find(unsigned int codepoint) const {
    auto it = chars_.find(codepoint);
    return it == chars_.end() ? nullptr : &it->second;
}

int BitmapFont::kerning(unsigned int first, unsigned int second) const {
    auto it = kernings_.find((static_cast<unsigned long long>(first) << 32) | second);
    return it == kernings_.end() ? 0 : it->second;
}

Texture* BitmapFont::page(int index) const {
    // Page numbers of glyphs are stored unchecked by parse, so the range test is made here.
    if (index < 0 || static_cast<size_t>(index) >= pages_.size()) return nullptr;
    return pages_[index];
}

}  // namespace kovrat
