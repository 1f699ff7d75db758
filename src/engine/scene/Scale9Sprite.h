// A nine-slice picture: the corners keep their size, the edges stretch along one axis and the
// centre along both, so a small panel picture fills any content size. By default the insets are a
// third of the picture on each side.
#pragma once

#include <string>

#include "engine/scene/Node.h"

namespace kovrat {

class Texture;

class Scale9Sprite : public Node {
public:
    static Scale9Sprite* create(const std::string& file);
    ~Scale9Sprite() override;
    bool initWithFile(const std::string& file);

    // Insets in picture pixels: left, right, top, bottom.
    void setInsets(float left, float right, float top, float bottom);
    float getInsetLeft() const { return left_; }
    float getInsetRight() const { return right_; }
    float getInsetTop() const { return top_; }
    float getInsetBottom() const { return bottom_; }
    // Mirrors the picture upside down.
    void setFlippedY(bool flipped);
    bool isFlippedY() const { return flipY_; }
    Extent2 getOriginalSize() const;
    Texture* getTexture() const { return texture_; }

    void draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) override;
    bool contentBounds(Rect& out) const override;

private:
    Scale9Sprite();
    Texture* texture_ = nullptr;
    float left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
    bool flipY_ = false;
};

}  // namespace kovrat
