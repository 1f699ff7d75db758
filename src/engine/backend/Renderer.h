// Draws textured triangles with an affine transform, a colour and an opacity, through
// SDL_RenderGeometry. Both back ends use it: the window's renderer and the headless software
// renderer into an in-memory surface take exactly the same path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/AffineTransform.h"
#include "engine/base/Color.h"
#include "engine/base/PixelRect.h"
#include "engine/base/Point2.h"

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;
struct SDL_Texture;

namespace kovrat {

class Texture;

enum class BlendMode { Alpha, Additive };

// One corner of a triangle: position in design units, colour (premultiplied by nothing), and
// texture coordinates in 0..1 with (0, 0) at the picture's top-left pixel. The layout matches
// SDL_Vertex, so colours and coordinates go to SDL without copying.
struct Vertex2 {
    Point2 pos;
    Color4B color;
    Point2 uv;
};

class Renderer {
public:
    // Does not own the SDL renderer; destroy this first (it frees the textures made for it).
    explicit Renderer(SDL_Renderer* renderer);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    SDL_Renderer* sdl() const { return renderer_; }

    // How design units map to pixels of the current output: px = x * scale,
    // py = (viewHeight - y) * scale (design y goes up, pixel y goes down).
    void setView(float unitsToPixels, float viewHeightUnits);
    float unitsToPixels() const { return scale_; }
    float viewHeight() const { return viewHeight_; }

    // Confines drawing on the window to a rectangle of pixels (origin top-left), as for a
    // layout fitted into a window of another shape; resetViewport gives back the whole window.
    void setViewport(int x, int y, int widthPx, int heightPx);
    void resetViewport();

    void clear(Color4B color);

    // Retained frames. beginFrame readies the window for a frame and says whether it still holds
    // the last one, so that only what changed needs drawing: a software renderer draws straight
    // into pixels that stay; an accelerated one, whose window buffer is undefined after each
    // present, draws into a kept texture that endFrame copies to the window. With keep false the
    // frame is drawn on the window directly and nothing is kept (the whole picture every time).
    bool beginFrame(bool keep);
    void endFrame();
    // Whether the window's pixels stay from one present to the next although the renderer is an
    // accelerated one (a browser's WebGL canvas made with preserveDrawingBuffer): then frames are
    // drawn on it directly, as on a software renderer's, with no kept texture to copy whole.
    void setWindowKeepsPixels(bool keeps) { windowKeeps_ = keeps; }
    // Confines drawing to a rectangle of viewport pixels; null lifts it.
    void setClipRect(const PixelRect* rect);
    // Sets the pixels of a rectangle (viewport pixels) to a colour, without blending.
    void fillRect(const PixelRect& rect, Color4B color);
    // While set, nodes that do not touch this rectangle (viewport pixels) skip drawing: the
    // director redraws one damaged rectangle at a time. Render targets draw without it.
    void setCullRect(const PixelRect* rect) {
        culling_ = rect != nullptr;
        cull_ = rect ? *rect : PixelRect();
    }
    const PixelRect* cullRect() const { return culling_ ? &cull_ : nullptr; }

    // Triangles given by index triples into the vertices (null indices: consecutive triples).
    // A null texture fills with the colours; vertex colours modulate a texture and their alpha
    // carries the opacity.
    void drawTriangles(Texture* texture, const Vertex2* vertices, int vertexCount,
                       const int* indices, int indexCount, BlendMode blend = BlendMode::Alpha);
    // One quad; corners in the order bottom-left, bottom-right, top-right, top-left. With
    // wholePixels the corners are rounded to whole output pixels: quads that share corners then
    // share their pixel edges exactly, with no gap or overlap between them at any scale.
    void drawQuad(Texture* texture, const Point2 corners[4], const Point2 uvs[4], Color4B color,
                  BlendMode blend = BlendMode::Alpha, bool wholePixels = false);

    // Pictures drawn upright at whole pixels, one picture pixel to one output pixel: a picture
    // shown larger or smaller is drawn from a copy scaled once to that size instead of being
    // stretched on every frame, which is faster and, unlike a stretched copy, draws the same
    // pixels whatever part of it is clipped away. source: picture units (its pixels over its
    // content scale, the same for both copies of a picture), origin top-left; local:
    // where it goes in the node's space (design units) through the transform. False, with
    // nothing drawn, when the transform turns or shears the picture or exact pictures are off;
    // the caller then draws a quad.
    bool drawUpright(Texture* texture, const Rect& source, const AffineTransform& transform,
                     const Rect& local, Color4B color, BlendMode blend, bool flipX, bool flipY);
    // A translucent fill of an upright rectangle (local, design units, through the transform) at
    // whole pixels, drawn as a picture of its colour: SDL's software renderer copies a picture
    // with blending at about half the cost of blending a fill. False, with nothing drawn, under a
    // transform that turns it or with exact pictures off.
    bool fillUpright(const AffineTransform& transform, const Rect& local, Color4B color);
    // A picture one to one, upright, its centre at a point of the current view (design units)
    // rounded to whole pixels: particle frames.
    void drawCentred(Texture* picture, const Point2& centre, Color4B color, BlendMode blend);
    // Pixels per design unit of the current view.
    float pixelScale() const { return scale_; }
    void setExactPictures(bool on) { exactPictures_ = on; }
    // The pixels a software renderer draws into (a window's surface, or the headless surface):
    // with exact pictures, particle frames are blended straight into them, colour and opacity
    // applied on the way, which costs about a third of SDL's modulated copy. Null: through SDL.
    void setSoftwareOutput(SDL_Window* window, SDL_Surface* surface) {
        outputWindow_ = window;
        outputSurface_ = surface;
    }
    bool exactPictures() const { return exactPictures_; }
    // Whether drawUpright takes a picture under this transform.
    bool isUpright(const AffineTransform& t) const {
        return exactPictures_ && t.b == 0.0f && t.c == 0.0f;
    }

    // Render targets: draw into the texture with its own view until popTarget. createTarget
    // hands back a texture with one reference owned by the caller (null when it cannot be made).
    Texture* createTarget(int widthPx, int heightPx);
    void pushTarget(Texture* target, float unitsToPixels, float viewHeightUnits);
    void popTarget();
    // Reads the top-left widthPx x heightPx pixels of the current target as RGBA, top row first;
    // false when that is larger than the target.
    bool readPixels(int widthPx, int heightPx, std::vector<uint8_t>& rgba);
    // Size of the current target (or the window) in pixels.
    void getOutputSize(int& widthPx, int& heightPx) const;

    // Shows the frame. After presentOnly, a window drawn by the software renderer is sent only
    // those rectangles (viewport pixels) of it, the rest of the window holding the last frame:
    // what goes to the display server each frame is the damage, not the whole window. Once.
    void presentOnly(const std::vector<PixelRect>& rects);
    void present();

    // Counters for tests and benchmarks.
    uint64_t trianglesDrawn() const { return triangles_; }
    uint64_t drawCalls() const { return drawCalls_; }
    void resetCounters() { triangles_ = drawCalls_ = 0; }

private:
    struct View {
        Texture* target;
        float scale;
        float height;
        bool culling;
    };

    // A quad at whole pixels (xy: its corners in pixels) over a part of a picture that has one
    // colour throughout, drawn as a fill of that colour; false, with nothing drawn, for any
    // other quad.
    bool fillsSolid(Texture* texture, const float xy[8], const Point2 uvs[4], Color4B color,
                    BlendMode blend);
    // An upright rectangle of output pixels (the viewport's) blended with a colour, tinted as
    // a picture of that colour would be; false when it cannot be (nothing drawn).
    bool fillPixels(int left, int top, int right, int bottom, Color4B color, Color4B tint);
    // xy: the vertices' positions already in pixels.
    bool submit(Texture* texture, const float* xy, const Vertex2* vertices, int vertexCount,
                const int* indices, int indexCount, BlendMode blend);

    // The picture's columns sx .. sx + sw and rows sy .. sy + sh (all of it when sw is 0) drawn
    // with its top-left at (left, top) of the viewport straight into the software output; false
    // when it cannot be (then SDL draws it). solid: every pixel of the picture has one colour.
    bool blendDirect(Texture* picture, int left, int top, Color4B color, BlendMode blend,
                     int sx = 0, int sy = 0, int sw = 0, int sh = 0, bool solid = false);
    // An opaque picture's pixels (sx, sy, sw x sh) copied to (dx, dy) of the view straight into
    // the software output; false when it cannot (then SDL draws it).
    bool copyDirect(Texture* picture, int sx, int sy, int sw, int sh, int dx, int dy, Color4B color,
                    BlendMode blend);
    // The software output's pixels when drawing can go straight into them, with the view's
    // rectangle and the part of it drawing may touch now (within the clip rectangle; empty when
    // none), in output pixels; null when it cannot. What SDL has queued is drawn first.
    SDL_Surface* directOutput(SDL_Rect& view, SDL_Rect& area);

    SDL_Renderer* renderer_;
    // How untinted pictures are blended straight into an output of plainFormat_ (asked of SDL
    // once per format; 0: they are left to SDL).
    uint32_t plainFormat_ = 0;
    int plainLikeSdl_ = 0;
    SDL_Window* outputWindow_ = nullptr;
    SDL_Surface* outputSurface_ = nullptr;
    float scale_ = 1.0f;
    float viewHeight_ = 1280.0f;
    Texture* target_ = nullptr;  // null: the window (or the headless surface)
    std::vector<View> targets_;  // the views to return to, innermost last
    std::vector<float> xy_;      // pixel positions, reused from draw to draw
    uint64_t triangles_ = 0;
    uint64_t drawCalls_ = 0;
    // Strips of one colour for fillUpright, the last used first.
    struct Strip {
        Color4B color;
        Texture* texture;
    };
    std::vector<Strip> strips_;
    PixelRect cull_;
    bool culling_ = false;
    bool exactPictures_ = false;
    // The kept frame: for an accelerated renderer a texture the size of the window.
    SDL_Texture* backBuffer_ = nullptr;
    SDL_Texture* frameTarget_ = nullptr;  // the back buffer between beginFrame and endFrame
    int keptW_ = 0, keptH_ = 0;
    bool kept_ = false;
    bool windowKeeps_ = false;
    std::vector<PixelRect> presentRects_;
    int presentViewX_ = 0, presentViewY_ = 0;  // where the viewport of presentRects_ began
    bool presentPart_ = false;
};

// Writes RGBA pixels (top row first) as a JPEG or PNG file; false when the file cannot be written.
// The picture goes to a temporary file in the same folder that is then renamed over the path, so
// a reader never sees half of it.
bool saveImageJPEG(const std::string& path, const std::vector<uint8_t>& rgba, int widthPx,
                   int heightPx, int quality = 90);
bool saveImagePNG(const std::string& path, const std::vector<uint8_t>& rgba, int widthPx,
                  int heightPx);

}  // namespace kovrat
