// A picture loaded from a file (or a render target). The pixels stay in a surface until the first
// draw creates the renderer's texture, so sizes are known before any window exists.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Ref.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace kovrat {

class Texture : public Ref {
public:
    // Loads a PNG or JPEG file; null (and one log line naming the file) when it cannot be read.
    static Texture* createFromFile(const std::string& fullPath);
    // Takes ownership of the surface (converted to RGBA32); null when the surface is null.
    // fromFile: the pixels are those of the file `name`, so that they can be let go once the
    // renderer has its own copy and decoded again should they be needed.
    static Texture* createFromSurface(SDL_Surface* surface, const std::string& name,
                                      bool fromFile = false);
    // The surface in RGBA32, the form every picture is kept in: itself when it is already, else a
    // converted copy (the surface is freed); null when null or it cannot be converted.
    static SDL_Surface* toRGBA32(SDL_Surface* surface);
    // A texture that a renderer draws into; created by Renderer::createTarget.
    static Texture* createTarget(SDL_Renderer* renderer, int widthPx, int heightPx);

    // Destroys every texture made for a renderer that is about to be destroyed (SDL frees them
    // with it, so keeping the pointers would leave them dangling). Pictures are made again on the
    // next draw; render targets of that renderer become unusable.
    static void forgetRenderer(SDL_Renderer* renderer);

    ~Texture() override;

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // Picture pixels per design unit: 2 for a copy drawn for high-density screens, else 1. The
    // scene measures pictures in units, so both copies of a picture have the same size there.
    float getContentScale() const { return contentScale_; }
    void setContentScale(float scale) {
        contentScale_ = scale > 0.0f ? scale : 1.0f;
        unitsWide_ = static_cast<float>(width_) / contentScale_;
        unitsHigh_ = static_cast<float>(height_) / contentScale_;
    }
    // Pixels scaled once to another density: the picture keeps its size in units (which the
    // rounded pixel size alone would not quite give back), and a picture from a file is scaled so
    // again when it is decoded anew.
    void setDensity(float pixelsPerUnit, float unitsWide, float unitsHigh);
    float getUnitsWide() const { return unitsWide_; }
    float getUnitsHigh() const { return unitsHigh_; }
    // The picture scaled to a density (pixels per design unit) from pixels drawn at fileScale (2
    // for a double-size copy): unchanged when they match; else a new surface (the given one is
    // freed) in RGBA32. Null when null or it cannot be made.
    static SDL_Surface* toDensity(SDL_Surface* surface, float fileScale, float pixelsPerUnit);
    const std::string& getName() const { return name_; }
    bool isTarget() const { return isTarget_; }

    // The renderer's texture, made on first use for that renderer; null when it cannot be made
    // (or for a render target asked by another renderer).
    SDL_Texture* textureFor(SDL_Renderer* renderer);
    // The pixels as loaded, decoded again if they were let go (null for render targets).
    SDL_Surface* surface() const { return pixels(); }
    // Whether every pixel is fully opaque: such a picture, drawn without translucency, is copied
    // rather than blended.
    bool isOpaque() const { return opaque_; }
    // For each row of the pixels, the columns [first, end) outside which every pixel is fully
    // transparent (first == end: the whole row is); found once, so that blending skips what
    // cannot show. Empty when there are no pixels.
    struct RowSpan {
        int first, end;
    };
    const std::vector<RowSpan>& visibleSpans() const;
    // Whether the decoded pixels are held now (they are let go after upload).
    bool holdsPixels() const { return surface_ != nullptr; }

    // The picture smoothly scaled to widthPx x heightPx once, for drawing without stretching it
    // on every frame; the picture itself at its own size, null when it cannot be made. Owned by
    // this texture, which keeps the two sizes asked for last (the renderer lets them go once the
    // picture is drawn at its own size again).
    Texture* scaledTo(int widthPx, int heightPx);

    // A part of the picture as it would be scaled whole to widthPx x heightPx: the columns
    // [x, x + w) and rows [y, y + h) of that scaled copy, made alone (a glyph of a font page drawn
    // at another size needs its own few pixels, not the whole page scaled). Kept like the particle
    // frames, those used last up to kFrameBytes; the picture itself when the part is all of it at
    // its own size; null when it cannot be made.
    Texture* scaledPart(int widthPx, int heightPx, int x, int y, int w, int h);

    // Particle frames: the picture scaled to widthPx x heightPx and turned counter-clockwise about
    // its centre by `step` of kTurnSteps to a full turn, in a box that holds it turned. Made once
    // and kept (those used last, up to kFrameBytes of pixels for each picture at one pixel a
    // unit, that times the square of its density for a denser one), so a particle is
    // copied upright at whole pixels instead of being drawn as two turned triangles. A picture
    // that looks the same at any turn (a round spot) gives the unturned frame for every step.
    // Null when it cannot be made.
    static constexpr int kTurnSteps = 24;
    static constexpr size_t kFrameBytes = size_t{1536} * 1024;
    Texture* frame(int widthPx, int heightPx, int step);
    // Whether turning the picture leaves it as it is, to the eye.
    bool looksRound();
    // Whether every pixel of the columns [x0, x1) and rows [y0, y1) has one colour, and which:
    // such a part stretched over the screen is a fill, not a picture to scale. The answers for the
    // last few parts asked about are kept, and so are the pixels once asked (a nine-slice panel
    // asks the same few parts every frame).
    bool solidIn(int x0, int y0, int x1, int y1, Color4B& colour);
    // Lets go of the scaled copies, scaled parts and particle frames; the next draw that needs
    // one makes it again.
    void letGoOfCopies();
    // Lets go of the copies scaledTo made.
    void letGoOfScaledCopies() {
        for (Texture*& t : scaled_) safeRelease(t);
    }
    // The bytes of pixels held now: the picture's own, its scaled copies', parts' and frames'.
    size_t pixelBytes() const;

private:
    Texture();
    SDL_Surface* pixels() const;
    // The pixels, kept from now on: pictures drawn scaled or as particle frames need them often.
    bool keepPixels();
    // The frame made anew (not kept).
    SDL_Surface* makeFrame(int widthPx, int heightPx, int step) const;
    struct Frame;
    // A made copy kept in a cache bounded by `bound` bytes: the copies used longest ago make
    // room.
    static void keepMade(std::unordered_map<uint64_t, Frame>& made, size_t& bytes, size_t bound,
                         uint64_t key, Texture* copy, uint64_t now);
    // kFrameBytes for a picture of one pixel a unit, more for a denser one.
    size_t madeBytesBound() const;

    std::string name_;
    int width_ = 0;
    int height_ = 0;
    float contentScale_ = 1.0f;
    float unitsWide_ = 0.0f, unitsHigh_ = 0.0f;
    bool isTarget_ = false;
    bool uploadFailed_ = false;  // logged once, not on every frame
    mutable SDL_Surface* surface_ = nullptr;
    mutable bool reloadFailed_ = false;
    bool fromFile_ = false;
    bool opaque_ = false;
    bool keepPixels_ = false;
    SDL_Texture* texture_ = nullptr;
    SDL_Renderer* owner_ = nullptr;
    Texture* scaled_[2] = {nullptr, nullptr};  // the last used first
    struct Frame {
        Texture* picture;
        uint64_t used;  // frameClock_ when last asked for
    };
    std::unordered_map<uint64_t, Frame> frames_;  // by size and turn
    std::unordered_map<uint64_t, Frame> parts_;   // by size and place
    size_t frameBytes_ = 0, partBytes_ = 0;
    uint64_t frameClock_ = 0;
    int round_ = -1;  // looksRound: -1 not yet known
    struct SolidPart {
        int x0, y0, x1, y1;
        bool solid;
        Color4B colour;
    };
    std::vector<SolidPart> solidParts_;  // solidIn's answers, the latest last
    mutable std::vector<RowSpan> spans_;
    mutable bool spansKnown_ = false;
};

}  // namespace kovrat
