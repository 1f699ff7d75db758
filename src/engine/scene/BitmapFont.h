// A parsed BMFont text file with its page pictures; shared by every label of that font.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace kovrat {

class Texture;

class BitmapFont : public Ref {
public:
    struct Char {
        int x = 0, y = 0, width = 0, height = 0;
        int xoffset = 0, yoffset = 0, xadvance = 0, page = 0;
    };

    // Cached by name; null (logged) when the file is missing or not a BMFont text file.
    static BitmapFont* get(const std::string& fontFile);
    // Parses the text of a .fnt file; page pictures are looked up relative to baseDir.
    static BitmapFont* parse(const std::string& text, const std::string& baseDir);
    static void purgeCache();
    ~BitmapFont() override;

    int getLineHeight() const { return lineHeight_; }
    int getBase() const { return base_; }
    const Char* find(unsigned int codepoint) const;
    int kerning(unsigned int first, unsigned int second) const;
    Texture* page(int index) const;
    size_t pageCount() const { return pages_.size(); }

private:
    BitmapFont() = default;
    int lineHeight_ = 0;
    int base_ = 0;
    std::unordered_map<unsigned int, Char> chars_;
    std::unordered_map<unsigned long long, int> kernings_;
    std::vector<Texture*> pages_;
};

}  // namespace kovrat
