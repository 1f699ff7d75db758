// Scene, layers and sprites.
#include "engine/backend/Renderer.h"
#include "engine/backend/Texture.h"
#include "engine/backend/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace kovrat {

// Scene

Scene* Scene::create() {
    Scene* s = new Scene();
    return finishCreate(s, s->init());
}

bool Scene::init() {
    ignoreAnchor_ = true;
    anchor_ = Point2(0.5f, 0.5f);
    // The visible size is read once, here; the scene does not follow a later change by itself.
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

// Layer

Layer* Layer::create() {
    Layer* l = new Layer();
    return finishCreate(l, l->init());
}

bool Layer::init() {
    ignoreAnchor_ = true;
    anchor_ = Point2(0.5f, 0.5f);
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

bool Layer::contentBounds(Rect&) const {
    return false;
}

// LayerColor

LayerColor* LayerColor::create(const Color4B& color) {
    Extent2 size = Director::getInstance()->getVisibleSize();
    return create(color, size.width, size.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    LayerColor* l = new LayerColor();
    return finishCreate(l, l->initWithColor(color, width, height));
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // Layer::init sets the content size to the visible size, so it has to run before the requested
    // width and height are set, or it would overwrite them.
    if (!Layer::init()) return false;
    setFillColor(color);
    setContentSize(Extent2(width, height));
    return true;
}

// Splits the colour in two: red, green and blue go to the node's colour, while alpha is kept in
// fillAlpha_ and multiplied with the node's opacity only in draw. Changing the opacity therefore
// leaves the fill's own alpha intact.
void LayerColor::setFillColor(const Color4B& color) {
    setColor(Color3B(color.r, color.g, color.b));
    if (fillAlpha_ != color.a) {
        fillAlpha_ = color.a;
        markDirty();
    }
}

void LayerColor::draw(Renderer* renderer, const AffineTransform& t, uint8_t opacity) {
    // Integer division rounds down: a fill alpha of 128 at opacity 128 gives 16384 / 255 = 64, and
    // 1 at opacity 254 gives 0, which draws nothing.
    unsigned alpha = static_cast<unsigned>(fillAlpha_) * opacity / 255u;
    if (alpha == 0 || contentSize_.width <= 0 || contentSize_.height <= 0) return;
    float w = contentSize_.width, h = contentSize_.height;
    const Color4B fill(color_.r, color_.g, color_.b, static_cast<uint8_t>(alpha));
    // Only a translucent fill tries this path. When fillUpright returns false, the fill is drawn
    // as an untextured quad below, as an opaque one is from the start.
    if (alpha < 255 && renderer->fillUpright(t, Rect(0, 0, w, h), fill)) return;
    Point2 corners[4] = {t.apply({0, 0}), t.apply({w, 0}), t.apply({w, h}), t.apply({0, h})};
    Point2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    renderer->drawQuad(nullptr, corners, uvs,
                       Color4B(color_.r, color_.g, color_.b, static_cast<uint8_t>(alpha)));
}

bool LayerColor::contentBounds(Rect& out) const {
    return fillAlpha_ > 0 && Node::contentBounds(out);
}

bool LayerColor::clipsExactly(const AffineTransform& t) const {
    return t.b == 0.0f && t.c == 0.0f;  // an upright fill is a rectangle of whole pixels
}

// Sprite

Sprite::Sprite() {
    anchor_ = Point2(0.5f, 0.5f);
}

Sprite::~Sprite() {
    safeRelease(texture_);
}

Sprite* Sprite::create() {
    Sprite* s = new Sprite();
    return finishCreate(s, s->init());
}

Sprite* Sprite::create(const std::string& file) {
    Sprite* s = new Sprite();
    return finishCreate(s, s->initWithFile(file));
}

bool Sprite::initWithFile(const std::string& file) {
    if (!init()) return false;
    setTexture(file);
    return true;
}

void Sprite::setTexture(const std::string& file) {
    file_ = file;
    setTexture(TextureCache::getInstance().addImage(file));
}

void Sprite::setTexture(Texture* texture) {
    // The new texture is retained before the old one is released, because both may be the same
    // object; the other order could destroy it when the sprite holds the last reference.
    if (texture) texture->retain();
    safeRelease(texture_);
    texture_ = texture;
    if (texture_) {
        setTextureRect(Rect(0, 0, static_cast<float>(texture_->getPixelsWide()),
                            static_cast<float>(texture_->getPixelsHigh())));
    } else {
        // Without a texture the rectangle and the content size both drop to zero.
        setTextureRect(Rect());
    }
    markDirty();
}

void Sprite::setTextureRect(const Rect& rect) {
    textureRect_ = rect;
    // The content size follows the rectangle, so a sprite meant to be stretched needs its
    // setContentSize after this call, and again after each change of texture. Draw fills the
    // content size with whatever the rectangle covers.
    setContentSize(rect.size);
    markDirty();
}

void Sprite::setFlippedX(bool flipped) {
    if (flipX_ == flipped) return;
    flipX_ = flipped;
    markDirty();
}

void Sprite::setFlippedY(bool flipped) {
    if (flipY_ == flipped) return;
    flipY_ = flipped;
    markDirty();
}

bool Sprite::contentBounds(Rect& out) const {
    return texture_ && Node::contentBounds(out);
}

bool Sprite::clipsExactly(const AffineTransform& t) const {
    return t.b == 0.0f && t.c == 0.0f;  // drawn by Renderer::drawUpright
}

void Sprite::draw(Renderer* renderer, const AffineTransform& t, uint8_t opacity) {
    if (!texture_ || opacity == 0) return;
    float w = contentSize_.width, h = contentSize_.height;
    if (w <= 0 || h <= 0) return;
    // The renderer gets the first try at an upright draw; if it declines, the general quad below
    // does the same job with the flips worked into the texture coordinates.
    if (renderer->drawUpright(texture_, textureRect_, t, Rect(0, 0, w, h),
                              displayedColor(opacity), blend_, flipX_, flipY_)) {
        return;
    }
    float tw = static_cast<float>(texture_->getPixelsWide());
    float th = static_cast<float>(texture_->getPixelsHigh());
    // For a picture 200 pixels wide and a rectangle from x = 50 to 150, u0 is 0.25 and u1 is 0.75;
    // a horizontal flip swaps them.
    float u0 = textureRect_.getMinX() / tw, u1 = textureRect_.getMaxX() / tw;
    float v0 = textureRect_.getMinY() / th, v1 = textureRect_.getMaxY() / th;  // v0 = top
    if (flipX_) std::swap(u0, u1);
    if (flipY_) std::swap(v0, v1);
    Point2 corners[4] = {t.apply({0, 0}), t.apply({w, 0}), t.apply({w, h}), t.apply({0, h})};
    // The corners start at the node's bottom left, while v grows downwards from the picture's top,
    // so the first two corners take v1, the rectangle's lower edge.
    Point2 uvs[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
    renderer->drawQuad(texture_, corners, uvs, displayedColor(opacity), blend_);
}

}  // namespace kovrat
