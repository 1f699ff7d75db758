// An off-screen picture: draw a node tree into it, then save it as a JPEG or PNG file in the
// writable directory.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/Node.h"

namespace kovrat {

class Texture;

class RenderTexture : public Node {
public:
    enum class Format { JPEG, PNG };
    enum class PixelFormat { RGBA8888 };

    // Null when there is no renderer or the target cannot be made.
    static RenderTexture* create(int widthPx, int heightPx,
                                 PixelFormat format = PixelFormat::RGBA8888);
    ~RenderTexture() override;

    // Drawing between begin and end goes into the picture, one design unit to a pixel.
    void begin();
    void end();
    // Draws a node tree as it appears on screen (with its own position and scale).
    void drawTree(Node* node);

    // Saves into the writable directory; the call-back, if any, gets the full path. False when
    // there is no writable directory or the file cannot be written.
    bool saveToFile(const std::string& fileName, Format format, bool isRGBA = true,
                    std::function<void(RenderTexture*, const std::string&)> callback = nullptr);
    Texture* getTexture() const { return target_; }
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }

private:
    RenderTexture() = default;
    Texture* target_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool drawing_ = false;
};

}  // namespace kovrat
