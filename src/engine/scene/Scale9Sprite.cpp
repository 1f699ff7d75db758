// Nine quads per draw, at whole pixels; a picture smaller than its insets squeezes the corners
// evenly.
#include "engine/scene/Scale9Sprite.h"

#include <algorithm>

#include "engine/backend/Renderer.h"
#include "engine/backend/Texture.h"
#include "engine/backend/TextureCache.h"

namespace kovrat {

// Stretches one texture over the node's content size by cutting it at four insets and drawing up
// to nine quads. Loading a file sets both the insets and the content size from the picture, so
// custom values have to be set after it. The setters only store values and mark the node dirty;
// draw works the grid out anew on each call. One reference to the texture is held from loading
// until destruction.
Scale9Sprite::Scale9Sprite() {
    anchor_ = Point2(0.5f, 0.5f);
}

Scale9Sprite::~Scale9Sprite() {
    safeRelease(texture_);
}

Scale9Sprite* Scale9Sprite::create(const std::string& file) {
    auto* s = new Scale9Sprite();
    return finishCreate(s, s->initWithFile(file));
}

bool Scale9Sprite::initWithFile(const std::string& file) {
    if (!init()) return false;
    texture_ = TextureCache::getInstance().addImage(file);
    if (texture_) {
        texture_->retain();
        float w = texture_->getUnitsWide();
        float h = texture_->getUnitsHigh();
        left_ = right_ = w / 3.0f;
        top_ = bottom_ = h / 3.0f;
        setContentSize(Extent2(w, h));
    }
    return true;
}

Extent2 Scale9Sprite::getOriginalSize() const {
    if (!texture_) return Extent2();
    return Extent2(texture_->getUnitsWide(),
                   texture_->getUnitsHigh());
}

void Scale9Sprite::setInsets(float left, float right, float top, float bottom) {
    left_ = left;
    right_ = right;
    top_ = top;
    bottom_ = bottom;
    markDirty();
}

void Scale9Sprite::setFlippedY(bool flipped) {
    if (flipY_ == flipped) return;
    flipY_ = flipped;
    markDirty();
}

bool Scale9Sprite::contentBounds(Rect& out) const {
    return texture_ && Node::contentBounds(out);
}

void Scale9Sprite::draw(Renderer* renderer, const AffineTransform& world, uint8_t opacity) {
    if (!texture_ || opacity == 0) return;
    float W = contentSize_.width, H = contentSize_.height;
    if (W <= 0 || H <= 0) return;
    float tw = texture_->getUnitsWide();
    float th = texture_->getUnitsHigh();
    // Target column and row edges; corners shrink together when the content is too small.
    float sx = std::min(1.0f, W / std::max(1.0f, left_ + right_));
    float sy = std::min(1.0f, H / std::max(1.0f, top_ + bottom_));
    float xs[4] = {0, left_ * sx, W - right_ * sx, W};
    float ys[4] = {0, bottom_ * sy, H - top_ * sy, H};
    float us[4] = {0, left_ / tw, (tw - right_) / tw, 1};
    float vs[4] = {1, (th - bottom_) / th, top_ / th, 0};  // bottom to top in picture space
    AffineTransform t = world;
    if (flipY_) t = world.concat(AffineTransform{1, 0, 0, -1, 0, H});
    Color4B color = displayedColor(opacity);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (xs[col + 1] <= xs[col] || ys[row + 1] <= ys[row]) continue;
            Point2 corners[4] = {t.apply({xs[col], ys[row]}), t.apply({xs[col + 1], ys[row]}),
                                 t.apply({xs[col + 1], ys[row + 1]}),
                                 t.apply({xs[col], ys[row + 1]})};
            Point2 uvs[4] = {{us[col], vs[row]},
                             {us[col + 1], vs[row]},
                             {us[col + 1], vs[row + 1]},
                             {us[col], vs[row + 1]}};
            // Whole pixels: each slice line falls on one pixel edge that both its slices share,
            // or the line between them would let what lies under the picture show through.
            renderer->drawQuad(texture_, corners, uvs, color, BlendMode::Alpha, true);
        }
    }
}

}  // namespace kovrat
