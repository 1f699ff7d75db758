// Text drawn with a bitmap font in the BMFont text format: a .fnt file describing the glyphs and
// the page pictures holding them.
#pragma once

#include <string>

#include "engine/scene/Node.h"

namespace kovrat {

class BitmapFont;

enum class TextHAlignment { LEFT, CENTER, RIGHT };

class Label : public Node {
public:
    // Null when the font file cannot be read.
    static Label* createWithBMFont(const std::string& fontFile, const std::string& text,
                                   TextHAlignment alignment = TextHAlignment::LEFT,
                                   int maxLineWidth = 0, const Point2& imageOffset = Point2());
    ~Label() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setAlignment(TextHAlignment alignment);
    const BitmapFont* getFont() const { return font_; }

    void draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) override;
    bool contentBounds(Rect& out) const override;
    bool clipsExactly(const AffineTransform& world) const override;

private:
    Label();
    void layout();

    BitmapFont* font_ = nullptr;
    std::string text_;
    TextHAlignment alignment_ = TextHAlignment::LEFT;
    int maxLineWidth_ = 0;
    Point2 imageOffset_;

    struct Glyph {
        int page;
        Rect source;  // picture pixels
        Rect target;  // label space
    };
    std::vector<Glyph> glyphs_;
};

}  // namespace kovrat
