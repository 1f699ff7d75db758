// Lays the glyphs out once per text change; drawing is one quad per glyph.
#include "engine/scene/Label.h"

#include <algorithm>

#include "engine/backend/Renderer.h"
#include "engine/backend/Texture.h"
#include "engine/scene/BitmapFont.h"

namespace kovrat {

namespace {
// Decodes UTF-8; malformed bytes come out as themselves.
std::vector<unsigned int> codepoints(const std::string& s) {
    std::vector<unsigned int> out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte tells how many continuation bytes follow: 0xE2 asks for two.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        bool ok = extra > 0 && c < 0xF8 && i + extra < s.size();
        // The mask keeps the payload bits of the lead byte, and each continuation byte adds six
        // more. For E2 82 AC that is 2, then 2 * 64 + 2 = 130, then 130 * 64 + 44 = 8364, the euro
        // sign.
        unsigned int cp = c & (0x3Fu >> extra);
        for (int k = 1; ok && k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        if (ok) {
            out.push_back(cp);
            i += static_cast<size_t>(extra) + 1;
        } else {
            // ASCII takes this path too, since it has no continuation bytes. After a broken
            // sequence just one byte is consumed, so the next one is decoded afresh.
            out.push_back(c);
            ++i;
        }
    }
    return out;
}
}  // namespace

Label::Label() { anchor_ = Point2(0.5f, 0.5f); }

Label::~Label() { safeRelease(font_); }

Label* Label::createWithBMFont(const std::string& fontFile, const std::string& text,
                               TextHAlignment alignment, int maxLineWidth,
                               const Point2& imageOffset) {
    BitmapFont* font = BitmapFont::get(fontFile);
    if (!font) return nullptr;
    auto* label = new Label();
    label->init();
    // The label needs its own reference because the font cache may be purged while the label
    // lives.
    font->retain();
    label->font_ = font;
    label->alignment_ = alignment;
    label->maxLineWidth_ = maxLineWidth;
    label->imageOffset_ = imageOffset;
    // This runs the layout, so font, alignment, width limit and offset must be set before it.
    label->setString(text);
    label->autorelease();
    return label;
}

void Label::setString(const std::string& text) {
    // Equal text is laid out again while there are no glyphs. Without that, a label created with
    // empty text would never get its content size.
    if (text == text_ && !glyphs_.empty()) return;
    text_ = text;
    layout();
    markDirty();
}

void Label::setAlignment(TextHAlignment alignment) {
    alignment_ = alignment;
    layout();
    markDirty();
}

void Label::layout() {
    glyphs_.clear();
    if (!font_) return;
    const float lineHeight = static_cast<float>(font_->getLineHeight());
    struct Line {
        std::vector<Glyph> glyphs;
        float width = 0;
    };
    // Starting with one line keeps lines.back() valid and makes empty text one line high.
    std::vector<Line> lines(1);
    float pen = 0;
    unsigned int previous = 0;
    for (unsigned int cp : codepoints(text_)) {
        if (cp == '\n') {
            lines.push_back(Line());
            pen = 0;
            previous = 0;
            continue;
        }
        const BitmapFont::Char* c = font_->find(cp);
        // A codepoint the font lacks takes no room and leaves previous alone, so its neighbours
        // are kerned against each other.
        if (!c) continue;
        if (previous) pen += static_cast<float>(font_->kerning(previous, cp));
        // Wrapping happens before the glyph that would overflow, even inside a word: with a limit
        // of 100, a pen at 95 and an advance of 10 start a new line. A glyph wider than the limit
        // stays on an empty line, as breaking again would not help. A limit of 0 turns wrapping
        // off.
        if (maxLineWidth_ > 0 && pen + c->xadvance > maxLineWidth_ && !lines.back().glyphs.empty()) {
            lines.push_back(Line());
            pen = 0;
        }
        Glyph g;
        g.page = c->page;
        g.source = Rect(static_cast<float>(c->x), static_cast<float>(c->y),
                        static_cast<float>(c->width), static_cast<float>(c->height));
        // Glyph boxes are measured from the top of the line, y down.
        g.target = Rect(pen + c->xoffset + imageOffset_.x, -static_cast<float>(c->yoffset + c->height),
                        static_cast<float>(c->width), static_cast<float>(c->height));
        lines.back().glyphs.push_back(g);
        pen += static_cast<float>(c->xadvance);
        // The maximum is kept because negative kerning can move the pen back.
        lines.back().width = std::max(lines.back().width, pen);
        previous = cp;
    }
    float width = 0;
    for (const Line& l : lines) width = std::max(width, l.width);
    float height = lineHeight * static_cast<float>(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        float shift = 0;
        // In a block 100 wide, a line of 60 moves by 20 when centred and by 40 when right-aligned.
        if (alignment_ == TextHAlignment::CENTER) shift = (width - lines[i].width) / 2;
        if (alignment_ == TextHAlignment::RIGHT) shift = width - lines[i].width;
        // With y up the first line is the highest: two lines of 30 have their tops at 60 and 30.
        float top = height - lineHeight * static_cast<float>(i) + imageOffset_.y;
        for (Glyph g : lines[i].glyphs) {
            g.target.origin.x += shift;
            g.target.origin.y += top;
            glyphs_.push_back(g);
        }
    }
    setContentSize(Extent2(width, height));
}

// Unites the glyph boxes instead of using the content size, because glyph and image offsets can
// push pictures outside it. Without a visible glyph, out is left untouched.
bool Label::contentBounds(Rect& out) const {
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const Glyph& g : glyphs_) {
        const Rect& r = g.target;
        if (r.size.width <= 0 || r.size.height <= 0) continue;
        x0 = any ? std::min(x0, r.getMinX()) : r.getMinX();
        y0 = any ? std::min(y0, r.getMinY()) : r.getMinY();
        x1 = any ? std::max(x1, r.getMaxX()) : r.getMaxX();
        y1 = any ? std::max(y1, r.getMaxY()) : r.getMaxY();
        any = true;
    }
    if (any) out = Rect(x0, y0, x1 - x0, y1 - y0);
    return any;
}

bool Label::clipsExactly(const AffineTransform& t) const {
    return t.b == 0.0f && t.c == 0.0f;  // glyphs go through Renderer::drawUpright
}

void Label::draw(Renderer* renderer, const AffineTransform& t, uint8_t opacity) {
    if (!font_ || opacity == 0) return;
    Color4B color = displayedColor(opacity);
    for (const Glyph& g : glyphs_) {
        Texture* page = font_->page(g.page);
        if (!page || g.source.size.width <= 0 || g.source.size.height <= 0) continue;
        float tw = static_cast<float>(page->getPixelsWide());
        float th = static_cast<float>(page->getPixelsHigh());
        float u0 = g.source.getMinX() / tw, u1 = g.source.getMaxX() / tw;
        float v0 = g.source.getMinY() / th, v1 = g.source.getMaxY() / th;
        const Rect& r = g.target;
        // True means the glyph has been drawn; otherwise the general quad below takes over.
        if (renderer->drawUpright(page, g.source, t, r, color, BlendMode::Alpha, false, false)) {
            continue;
        }
        Point2 corners[4] = {t.apply({r.getMinX(), r.getMinY()}), t.apply({r.getMaxX(), r.getMinY()}),
                             t.apply({r.getMaxX(), r.getMaxY()}), t.apply({r.getMinX(), r.getMaxY()})};
        // Picture rows run downwards, so the bottom corners, which come first, take the larger v1.
        Point2 uvs[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
        renderer->drawQuad(page, corners, uvs, color);
    }
}

}  // namespace kovrat
