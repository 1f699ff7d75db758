// A picture. Replacing the picture resets the texture rectangle to the whole new picture.
#pragma once

#include <string>

#include "engine/backend/Renderer.h"
#include "engine/scene/Node.h"

namespace kovrat {

class Texture;

class Sprite : public Node {
public:
    // A sprite of the named picture; a missing picture gives an empty sprite (logged by name).
    static Sprite* create(const std::string& file);
    static Sprite* create();
    ~Sprite() override;
    bool initWithFile(const std::string& file);

    // Shows another picture, with the texture rectangle reset to all of it.
    void setTexture(const std::string& file);
    void setTexture(Texture* texture);
    Texture* getTexture() const { return texture_; }
    const std::string& getFileName() const { return file_; }
    // Part of the picture to show, in picture pixels from its top-left corner.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return textureRect_; }

    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }
    void setBlendMode(BlendMode mode) {
        if (blend_ == mode) return;
        blend_ = mode;
        markDirty();
    }

    void draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) override;
    bool contentBounds(Rect& out) const override;
    bool clipsExactly(const AffineTransform& world) const override;

protected:
    Sprite();

    Texture* texture_ = nullptr;
    std::string file_;
    Rect textureRect_;
    bool flipX_ = false;
    bool flipY_ = false;
    BlendMode blend_ = BlendMode::Alpha;
};

}  // namespace kovrat
