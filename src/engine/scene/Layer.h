// A node the size of the visible area. By default its bottom-left corner sits at its position
// (the anchor is ignored for positioning); a layer may be told to honour it.
#pragma once

#include "engine/scene/Node.h"

namespace kovrat {

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    // A layer itself draws nothing; its children do.
    bool contentBounds(Rect& out) const override;

protected:
    Layer() = default;
};

// A layer filled with one colour. The fill's alpha belongs to the colour, not to the node's
// opacity, so an invisible fill does not hide the layer's children.
class LayerColor : public Layer {
public:
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color, float width, float height);

    void setFillColor(const Color4B& color);
    Color4B getFillColor() const { return Color4B(color_.r, color_.g, color_.b, fillAlpha_); }

    void draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) override;
    bool contentBounds(Rect& out) const override;
    bool clipsExactly(const AffineTransform& world) const override;

protected:
    LayerColor() = default;
    uint8_t fillAlpha_ = 255;
};

}  // namespace kovrat
