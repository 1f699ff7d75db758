// The shared drawing path: design-unit triangles become pixel triangles for SDL_RenderGeometryRaw,
// and pictures are written out through a temporary file.
#include "engine/backend/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/backend/Texture.h"
#include "engine/base/Log.h"
#include "engine/runtime/AtomicFile.h"

namespace kovrat {

static_assert(sizeof(Vertex2) == sizeof(SDL_Vertex), "Vertex2 must match SDL_Vertex");
static_assert(offsetof(Vertex2, color) == offsetof(SDL_Vertex, color), "colour offset");
static_assert(offsetof(Vertex2, uv) == offsetof(SDL_Vertex, tex_coord), "uv offset");
static_assert(sizeof(Color4B) == sizeof(SDL_Color), "Color4B must match SDL_Color");

namespace {

SDL_BlendMode sdlBlend(BlendMode blend) {
    return blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

}  // namespace

Renderer::Renderer(SDL_Renderer* renderer) : renderer_(renderer) {}

Renderer::~Renderer() {
    while (!targets_.empty()) popTarget();
    if (backBuffer_) SDL_DestroyTexture(backBuffer_);
    for (Strip& strip : strips_) strip.texture->release();
    Texture::forgetRenderer(renderer_);
}

void Renderer::setView(float unitsToPixels, float viewHeightUnits) {
    scale_ = unitsToPixels;
    viewHeight_ = viewHeightUnits;
}

void Renderer::setViewport(int x, int y, int widthPx, int heightPx) {
    const SDL_Rect rect{x, y, widthPx, heightPx};
    SDL_RenderSetViewport(renderer_, &rect);
}

void Renderer::resetViewport() {
    SDL_RenderSetViewport(renderer_, nullptr);
}

void Renderer::clear(Color4B color) {
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    SDL_RenderClear(renderer_);
}

bool Renderer::beginFrame(bool keep) {
    int w = 0, h = 0;
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    bool still = kept_ && keep && w == keptW_ && h == keptH_;
    keptW_ = w;
    keptH_ = h;
    kept_ = keep;
    SDL_RendererInfo info{};
    const bool direct = windowKeeps_ || (SDL_GetRendererInfo(renderer_, &info) == 0 &&
                                         (info.flags & SDL_RENDERER_SOFTWARE) != 0);
    if (!keep || direct) {
        if (backBuffer_) SDL_DestroyTexture(backBuffer_);
        backBuffer_ = nullptr;
        return still;
    }
    int bw = 0, bh = 0;
    if (backBuffer_) SDL_QueryTexture(backBuffer_, nullptr, nullptr, &bw, &bh);
    if (!backBuffer_ || bw != w || bh != h) {
        if (backBuffer_) SDL_DestroyTexture(backBuffer_);
        backBuffer_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!backBuffer_) {
            klog("Renderer: no kept frame (%s); every frame is drawn whole", SDL_GetError());
            kept_ = false;
            return false;
        }
        SDL_SetTextureBlendMode(backBuffer_, SDL_BLENDMODE_NONE);
        still = false;
    }
    SDL_SetRenderTarget(renderer_, backBuffer_);
    frameTarget_ = backBuffer_;
    return still;
}

void Renderer::endFrame() {
    setCullRect(nullptr);
    setClipRect(nullptr);
    frameTarget_ = nullptr;
    if (backBuffer_) SDL_SetRenderTarget(renderer_, nullptr);
    // The whole window again: SDL maps each finger's place into the renderer's viewport, and a
    // layout's framed viewport left set would move every touch by the frame's width.
    SDL_RenderSetViewport(renderer_, nullptr);
    if (backBuffer_) SDL_RenderCopy(renderer_, backBuffer_, nullptr, nullptr);
}

void Renderer::setClipRect(const PixelRect* rect) {
    if (!rect) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const SDL_Rect r{rect->x0, rect->y0, rect->x1 - rect->x0, rect->y1 - rect->y0};
    SDL_RenderSetClipRect(renderer_, &r);
}

void Renderer::fillRect(const PixelRect& rect, Color4B color) {
    const SDL_Rect r{rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0};
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    SDL_RenderFillRect(renderer_, &r);
}

bool Renderer::submit(Texture* texture, const float* xy, const Vertex2* vertices, int vertexCount,
                      const int* indices, int indexCount, BlendMode blend) {
    SDL_Texture* sdlTexture = nullptr;
    if (texture) {
        sdlTexture = texture->textureFor(renderer_);
        if (!sdlTexture) return false;
        // An opaque picture drawn opaque covers what is under it: copying it is the same
        // picture as blending it, at a tenth of the cost in software.
        bool copy = exactPictures_ && blend == BlendMode::Alpha && texture->isOpaque();
        for (int i = 0; copy && i < vertexCount; ++i) copy = vertices[i].color.a == 255;
        SDL_SetTextureBlendMode(sdlTexture, copy ? SDL_BLENDMODE_NONE : sdlBlend(blend));
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, sdlBlend(blend));
    }
    // Colours and texture coordinates are read in place from the caller's vertices.
    const auto* base = reinterpret_cast<const unsigned char*>(vertices);
    const int stride = static_cast<int>(sizeof(Vertex2));
    int rc = SDL_RenderGeometryRaw(
        renderer_, sdlTexture, xy, 2 * static_cast<int>(sizeof(float)),
        reinterpret_cast<const SDL_Color*>(base + offsetof(Vertex2, color)), stride,
        reinterpret_cast<const float*>(base + offsetof(Vertex2, uv)), stride, vertexCount, indices,
        indices ? indexCount : 0, indices ? static_cast<int>(sizeof(int)) : 0);
    if (rc != 0) return false;
    triangles_ += static_cast<uint64_t>((indices ? indexCount : vertexCount) / 3);
    ++drawCalls_;
    return true;
}

void Renderer::drawTriangles(Texture* texture, const Vertex2* vertices, int vertexCount,
                             const int* indices, int indexCount, BlendMode blend) {
    if (!vertices || vertexCount < 3) return;
    if (indices) {
        indexCount -= indexCount % 3;
        if (indexCount <= 0) return;
    } else {
        vertexCount -= vertexCount % 3;
    }
    const size_t needed = static_cast<size_t>(vertexCount) * 2;
    if (xy_.size() < needed) xy_.resize(needed);
    float* xy = xy_.data();
    for (int i = 0; i < vertexCount; ++i) {
        xy[2 * i] = vertices[i].pos.x * scale_;
        xy[2 * i + 1] = (viewHeight_ - vertices[i].pos.y) * scale_;
    }
    submit(texture, xy, vertices, vertexCount, indices, indexCount, blend);
}

void Renderer::drawQuad(Texture* texture, const Point2 corners[4], const Point2 uvs[4],
                        Color4B color, BlendMode blend, bool wholePixels) {
    Vertex2 v[4];
    float xy[8];
    for (int i = 0; i < 4; ++i) {
        v[i].color = color;
        v[i].uv = uvs[i];
        xy[2 * i] = corners[i].x * scale_;
        xy[2 * i + 1] = (viewHeight_ - corners[i].y) * scale_;
    }
    if (wholePixels) {
        for (float& c : xy) c = std::round(c);
        if (fillsSolid(texture, xy, uvs, color, blend)) return;
    }
    // SDL's software renderer blits an upright quad as one rectangle, many times faster than
    // rasterising two triangles, when the triangles share its top-left/bottom-right diagonal.
    // That blit fills untextured rectangles with alpha blending whatever the mode, so additive
    // fills share the other diagonal, which keeps them on the triangle path.
    int topLeft = 0;
    for (int i = 1; i < 4; ++i) {
        if (xy[2 * i] + xy[2 * i + 1] < xy[2 * topLeft] + xy[2 * topLeft + 1]) topLeft = i;
    }
    const bool blitOk = texture || blend == BlendMode::Alpha;
    const int a = blitOk ? topLeft : (topLeft + 1) % 4;  // one end of the shared diagonal
    const int indices[6] = {a, (a + 1) % 4, (a + 2) % 4, a, (a + 2) % 4, (a + 3) % 4};
    submit(texture, xy, v, 4, indices, 6, blend);
}

bool Renderer::fillsSolid(Texture* texture, const float xy[8], const Point2 uvs[4], Color4B color,
                          BlendMode blend) {
    if (!texture || !exactPictures_ || blend != BlendMode::Alpha) return false;
    // Upright: every corner shares its column with one neighbour and its row with the other, and
    // so do the picture's coordinates.
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        const bool sameColumn = xy[2 * i] == xy[2 * j] && uvs[i].x == uvs[j].x;
        const bool sameRow = xy[2 * i + 1] == xy[2 * j + 1] && uvs[i].y == uvs[j].y;
        if (sameColumn == sameRow) return false;
    }
    const float left = std::min({xy[0], xy[2], xy[4], xy[6]});
    const float right = std::max({xy[0], xy[2], xy[4], xy[6]});
    const float top = std::min({xy[1], xy[3], xy[5], xy[7]});
    const float bottom = std::max({xy[1], xy[3], xy[5], xy[7]});
    if (right <= left || bottom <= top) return false;
    // Every picture pixel that stretching the quad could sample.
    const float tw = static_cast<float>(texture->getPixelsWide());
    const float th = static_cast<float>(texture->getPixelsHigh());
    const float u0 = std::min({uvs[0].x, uvs[1].x, uvs[2].x, uvs[3].x}) * tw;
    const float u1 = std::max({uvs[0].x, uvs[1].x, uvs[2].x, uvs[3].x}) * tw;
    const float v0 = std::min({uvs[0].y, uvs[1].y, uvs[2].y, uvs[3].y}) * th;
    const float v1 = std::max({uvs[0].y, uvs[1].y, uvs[2].y, uvs[3].y}) * th;
    const int px0 = std::max(0, static_cast<int>(std::floor(u0 + 1e-3f)));
    const int py0 = std::max(0, static_cast<int>(std::floor(v0 + 1e-3f)));
    const int px1 = std::min(texture->getPixelsWide(), static_cast<int>(std::ceil(u1 - 1e-3f)));
    const int py1 = std::min(texture->getPixelsHigh(), static_cast<int>(std::ceil(v1 - 1e-3f)));
    // A quad drawn one to one is cheap to copy; only a stretched one is worth the look.
    if (px1 - px0 == static_cast<int>(right - left) && py1 - py0 == static_cast<int>(bottom - top))
        return false;
    Color4B solid;
    if (!texture->solidIn(px0, py0, px1, py1, solid)) return false;
    // Filled: stretching it would have SDL make a copy the size of the quad on every frame (a
    // panel's middle: most of the screen).
    const int l = static_cast<int>(left), r = static_cast<int>(right);
    const int t = static_cast<int>(top), b = static_cast<int>(bottom);
    if (solid.a == 255 && color.a == 255) {
        // Opaque: the colour tinted as SDL tints it.
        const auto tint = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a * b / 255); };
        fillRect(PixelRect{l, t, r, b}, Color4B(tint(solid.r, color.r), tint(solid.g, color.g),
                                                tint(solid.b, color.b), 255));
    } else if (solid.a != 0 && color.a != 0 && !fillPixels(l, t, r, b, solid, color)) {
        return false;
    }
    ++drawCalls_;
    return true;
}

bool Renderer::drawUpright(Texture* texture, const Rect& units, const AffineTransform& t,
                           const Rect& local, Color4B color, BlendMode blend, bool flipX,
                           bool flipY) {
    if (!texture || !isUpright(t) || units.size.width <= 0 || units.size.height <= 0) {
        return false;
    }
    const float k = texture->getContentScale();
    const Rect source(units.getMinX() * k, units.getMinY() * k, units.size.width * k,
                      units.size.height * k);
    // The picture's corners in pixels (y down); a negative scale mirrors it.
    const float x0 = (t.a * local.getMinX() + t.tx) * scale_;
    const float x1 = (t.a * local.getMaxX() + t.tx) * scale_;
    const float y0 = (viewHeight_ - (t.d * local.getMaxY() + t.ty)) * scale_;
    const float y1 = (viewHeight_ - (t.d * local.getMinY() + t.ty)) * scale_;
    if (x1 < x0) flipX = !flipX;
    if (y1 < y0) flipY = !flipY;
    const float w = std::fabs(x1 - x0), h = std::fabs(y1 - y0);
    const int dx = static_cast<int>(std::lround(std::min(x0, x1)));
    const int dy = static_cast<int>(std::lround(std::min(y0, y1)));
    int sw = static_cast<int>(std::lround(w)), sh = static_cast<int>(std::lround(h));
    if (sw <= 0 || sh <= 0) return true;  // smaller than a pixel: nothing to draw
    Texture* picture = texture;
    int sx = static_cast<int>(std::lround(source.getMinX()));
    int sy = static_cast<int>(std::lround(source.getMinY()));
    const int tw = texture->getPixelsWide(), th = texture->getPixelsHigh();
    if (sw != static_cast<int>(std::lround(source.size.width)) ||
        sh != static_cast<int>(std::lround(source.size.height))) {
        const float fx = w / source.size.width, fy = h / source.size.height;
        const int vw = std::max(1, static_cast<int>(std::lround(static_cast<float>(tw) * fx)));
        const int vh = std::max(1, static_cast<int>(std::lround(static_cast<float>(th) * fy)));
        sx = static_cast<int>(std::lround(source.getMinX() * fx));
        sy = static_cast<int>(std::lround(source.getMinY() * fy));
        if (sx == 0 && sy == 0 && sw >= vw && sh >= vh) {
            picture = texture->scaledTo(vw, vh);
        } else {
            // A part (a glyph of a font page): only its own pixels are scaled.
            sx = std::clamp(sx, 0, vw - 1);
            sy = std::clamp(sy, 0, vh - 1);
            sw = std::min(sw, vw - sx);
            sh = std::min(sh, vh - sy);
            picture = texture->scaledPart(vw, vh, sx, sy, sw, sh);
            sx = sy = 0;
        }
        if (!picture) return false;
    } else {
        // Shown at its own size again (a ball grown, a pulse over): the copies made for the
        // sizes it passed through would seldom be asked for again.
        texture->letGoOfScaledCopies();
    }
    const int pw = picture->getPixelsWide(), ph = picture->getPixelsHigh();
    sx = std::clamp(sx, 0, pw);
    sy = std::clamp(sy, 0, ph);
    sw = std::min(sw, pw - sx);
    sh = std::min(sh, ph - sy);
    if (sw <= 0 || sh <= 0) return true;
    // Unmirrored, straight into a software renderer's pixels: an opaque picture drawn as it is
    // is copied (no copy of it is made for SDL, and it lands as SDL's copy would have put it);
    // a tinted or translucent one is blended, at a fraction of the cost of SDL's modulated copy.
    if (!flipX && !flipY &&
        (copyDirect(picture, sx, sy, sw, sh, dx, dy, color, blend) ||
         blendDirect(picture, dx, dy, color, blend, sx, sy, sw, sh))) {
        return true;
    }
    float u0 = static_cast<float>(sx) / static_cast<float>(pw);
    float u1 = static_cast<float>(sx + sw) / static_cast<float>(pw);
    float v0 = static_cast<float>(sy) / static_cast<float>(ph);
    float v1 = static_cast<float>(sy + sh) / static_cast<float>(ph);
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    const float l = static_cast<float>(dx), r = static_cast<float>(dx + sw);
    const float top = static_cast<float>(dy), bottom = static_cast<float>(dy + sh);
    // Bottom-left, bottom-right, top-right, top-left; the triangles share the top-left to
    // bottom-right diagonal, which SDL's software renderer blits as one rectangle.
    const float xy[8] = {l, bottom, r, bottom, r, top, l, top};
    Vertex2 v[4];
    const Point2 uvs[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
    for (int i = 0; i < 4; ++i) {
        v[i].color = color;
        v[i].uv = uvs[i];
    }
    const int indices[6] = {3, 0, 1, 3, 1, 2};
    submit(picture, xy, v, 4, indices, 6, blend);
    return true;
}

namespace {

// Rows of an opaque RGBA32 picture written over 32-bit output pixels as they are: what
// SDL's copy without blending makes of them (the alpha, where the output has one, is 255; an unused
// byte, which nothing shows, is 0).
void copyRows(const SDL_Surface* src, int sx, int sy, SDL_Surface* dst, int dx, int dy, int w,
              int h) {
    const SDL_PixelFormat* f = dst->format;
    const uint32_t alpha = f->Amask ? (255u << f->Ashift) : 0u;
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    const auto* from = static_cast<const uint8_t*>(src->pixels) + sy * src->pitch + sx * 4;
    auto* to = static_cast<uint8_t*>(dst->pixels) + dy * dst->pitch + dx * 4;
    if (f->format == SDL_PIXELFORMAT_RGBA32) {
        for (int y = 0; y < h; ++y, from += src->pitch, to += dst->pitch) {
            std::memcpy(to, from, rowBytes);
        }
        return;
    }
    if (f->Rshift == 16 && f->Gshift == 8 && f->Bshift == 0) {
        // ARGB or XRGB, the X11 window's own: red and blue change places, a loop the compiler
        // does several pixels at a time.
        for (int y = 0; y < h; ++y, from += src->pitch, to += dst->pitch) {
            const auto* s = reinterpret_cast<const uint32_t*>(from);
            auto* d = reinterpret_cast<uint32_t*>(to);
            for (int x = 0; x < w; ++x) {
                const uint32_t p = s[x];
                d[x] = ((p & 0xffu) << 16) | (p & 0xff00u) | ((p >> 16) & 0xffu) | alpha;
            }
        }
        return;
    }
    const int rs = f->Rshift, gs = f->Gshift, bs = f->Bshift;
    for (int y = 0; y < h; ++y, from += src->pitch, to += dst->pitch) {
        const uint8_t* s = from;
        auto* d = reinterpret_cast<uint32_t*>(to);
        for (int x = 0; x < w; ++x, s += 4) {
            d[x] = uint32_t{s[0]} << rs | uint32_t{s[1]} << gs | uint32_t{s[2]} << bs | alpha;
        }
    }
}

}  // namespace

SDL_Surface* Renderer::directOutput(SDL_Rect& view, SDL_Rect& area) {
    if (!exactPictures_ || target_ || frameTarget_ || (!outputWindow_ && !outputSurface_)) {
        return nullptr;
    }
    // What SDL has queued lands first, so the order of drawing holds.
    SDL_RenderFlush(renderer_);
    SDL_Surface* dst = outputWindow_ ? SDL_GetWindowSurface(outputWindow_) : outputSurface_;
    if (!dst || dst->format->BytesPerPixel != 4 || SDL_MUSTLOCK(dst)) return nullptr;
    float scaleX = 1.0f, scaleY = 1.0f;
    SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
    if (scaleX != 1.0f || scaleY != 1.0f) return nullptr;
    // Within the viewport, and within the clip rectangle (relative to the viewport) if one is set.
    SDL_RenderGetViewport(renderer_, &view);
    area = SDL_Rect{view.x, view.y, view.w, view.h};
    const SDL_Rect whole{0, 0, dst->w, dst->h};
    SDL_Rect clip{};
    if (SDL_RenderIsClipEnabled(renderer_)) {
        SDL_RenderGetClipRect(renderer_, &clip);
        clip.x += view.x;
        clip.y += view.y;
    } else {
        clip = whole;
    }
    if (!SDL_IntersectRect(&area, &clip, &area) || !SDL_IntersectRect(&area, &whole, &area)) {
        area = SDL_Rect{0, 0, 0, 0};
    }
    return dst;
}

bool Renderer::copyDirect(Texture* picture, int sx, int sy, int sw, int sh, int dx, int dy,
                          Color4B color, BlendMode blend) {
    if (blend != BlendMode::Alpha || !(color == Color4B(255, 255, 255, 255)) ||
        !picture->isOpaque() || !picture->holdsPixels()) {
        return false;
    }
    const SDL_Surface* src = picture->surface();
    if (!src || src->format->format != SDL_PIXELFORMAT_RGBA32) return false;
    SDL_Rect view{}, area{};
    SDL_Surface* dst = directOutput(view, area);
    if (!dst) return false;
    const SDL_Rect at{view.x + dx, view.y + dy, sw, sh};
    SDL_Rect out{};
    if (area.w > 0 && SDL_IntersectRect(&at, &area, &out)) {
        copyRows(src, sx + out.x - at.x, sy + out.y - at.y, dst, out.x, out.y, out.w, out.h);
    }
    ++drawCalls_;
    return true;
}

bool Renderer::fillUpright(const AffineTransform& t, const Rect& local, Color4B color) {
    if (!isUpright(t)) return false;
    if (color.a == 0) return true;
    const float x0 = (t.a * local.getMinX() + t.tx) * scale_;
    const float x1 = (t.a * local.getMaxX() + t.tx) * scale_;
    const float y0 = (viewHeight_ - (t.d * local.getMaxY() + t.ty)) * scale_;
    const float y1 = (viewHeight_ - (t.d * local.getMinY() + t.ty)) * scale_;
    const int left = static_cast<int>(std::lround(std::min(x0, x1)));
    const int right = static_cast<int>(std::lround(std::max(x0, x1)));
    const int top = static_cast<int>(std::lround(std::min(y0, y1)));
    const int bottom = static_cast<int>(std::lround(std::max(y0, y1)));
    if (right <= left || bottom <= top) return true;
    return fillPixels(left, top, right, bottom, color, Color4B(255, 255, 255, 255));
}

bool Renderer::fillPixels(int left, int top, int right, int bottom, Color4B color, Color4B tint) {
    // A strip as wide as the output, copied as often as the rectangle is high (a few rows: a
    // strip of each of the last colours is kept, and straight into a software output a fill is
    // blended whole from its first pixel).
    constexpr int kStripRows = 16;
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const int stripW = std::max(outW, right - left);
    size_t found = strips_.size();
    for (size_t i = 0; i < strips_.size(); ++i) {
        const Strip& s = strips_[i];
        if (s.color == color && s.texture->getPixelsWide() >= right - left) found = i;
    }
    if (found == strips_.size()) {
        SDL_Surface* pixels =
            SDL_CreateRGBSurfaceWithFormat(0, stripW, kStripRows, 32, SDL_PIXELFORMAT_RGBA32);
        if (!pixels) return false;
        SDL_FillRect(pixels, nullptr,
                     SDL_MapRGBA(pixels->format, color.r, color.g, color.b, color.a));
        Texture* texture = Texture::createFromSurface(pixels, "<fill>");
        if (!texture) return false;
        constexpr size_t kMostStrips = 4;
        if (strips_.size() >= kMostStrips) {
            strips_.back().texture->release();
            strips_.pop_back();
        }
        strips_.insert(strips_.begin(), Strip{color, texture});
        found = 0;
    } else if (found != 0) {
        std::rotate(strips_.begin(), strips_.begin() + static_cast<std::ptrdiff_t>(found),
                    strips_.begin() + static_cast<std::ptrdiff_t>(found) + 1);
        found = 0;
    }
    Texture* strip = strips_[found].texture;
    const float tw = static_cast<float>(strip->getPixelsWide());
    const float u1 = static_cast<float>(right - left) / tw;
    if (blendDirect(strip, left, top, tint, BlendMode::Alpha, 0, 0, right - left, bottom - top,
                    true)) {
        return true;
    }
    for (int y = top; y < bottom; y += kStripRows) {
        const int rows = std::min(kStripRows, bottom - y);
        if (blendDirect(strip, left, y, tint, BlendMode::Alpha, 0, 0, right - left, rows, true)) {
            continue;
        }
        const float v1 = static_cast<float>(rows) / kStripRows;
        const auto l = static_cast<float>(left), r = static_cast<float>(right);
        const auto yt = static_cast<float>(y), yb = static_cast<float>(y + rows);
        const float xy[8] = {l, yb, r, yb, r, yt, l, yt};
        Vertex2 v[4];
        const Point2 uvs[4] = {{0, v1}, {u1, v1}, {u1, 0}, {0, 0}};
        for (int i = 0; i < 4; ++i) {
            v[i].color = tint;
            v[i].uv = uvs[i];
        }
        const int indices[6] = {3, 0, 1, 3, 1, 2};
        submit(strip, xy, v, 4, indices, 6, BlendMode::Alpha);
    }
    return true;
}

void Renderer::drawCentred(Texture* picture, const Point2& centre, Color4B color, BlendMode blend) {
    if (!picture) return;
    const int w = picture->getPixelsWide(), h = picture->getPixelsHigh();
    const auto l = static_cast<float>(std::lround(centre.x * scale_ - w * 0.5f));
    const auto top = static_cast<float>(std::lround((viewHeight_ - centre.y) * scale_ - h * 0.5f));
    if (blendDirect(picture, static_cast<int>(l), static_cast<int>(top), color, blend)) return;
    const float r = l + static_cast<float>(w), bottom = top + static_cast<float>(h);
    const float xy[8] = {l, bottom, r, bottom, r, top, l, top};
    Vertex2 v[4];
    const Point2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        v[i].color = color;
        v[i].uv = uvs[i];
    }
    const int indices[6] = {3, 0, 1, 3, 1, 2};
    submit(picture, xy, v, 4, indices, 6, blend);
}

namespace {

// One picture's pixels (RGBA32) blended over 32-bit output pixels, with the same arithmetic as
// SDL's own modulated blitters: colour and opacity applied to the source, the colour then
// weighted by its alpha, and either blended over or added to what is there. Every division is
// by 255, rounded down. A pixel whose alpha comes out 0 is left as it is.
struct OutputLayout {
    int rs, gs, bs, as;
    bool alpha;
};

template <bool kAdd>
void blendPixels(const uint8_t* s, uint32_t* d, int n, const OutputLayout& f, Color4B mod) {
    const unsigned mr = mod.r, mg = mod.g, mb = mod.b, ma = mod.a;
    for (int x = 0; x < n; ++x, s += 4, ++d) {
        unsigned a = s[3] * ma / 255u;
        if (a == 0) continue;
        unsigned r = s[0] * mr / 255u, g = s[1] * mg / 255u, b = s[2] * mb / 255u;
        if (a < 255) {
            r = r * a / 255u;
            g = g * a / 255u;
            b = b * a / 255u;
        }
        const uint32_t p = *d;
        unsigned dr = (p >> f.rs) & 0xff, dg = (p >> f.gs) & 0xff, db = (p >> f.bs) & 0xff;
        unsigned da = f.alpha ? (p >> f.as) & 0xff : 0;
        if (kAdd) {
            dr = std::min(255u, dr + r);
            dg = std::min(255u, dg + g);
            db = std::min(255u, db + b);
        } else {
            dr = r + (255u - a) * dr / 255u;
            dg = g + (255u - a) * dg / 255u;
            db = b + (255u - a) * db / 255u;
            da = a + (255u - a) * da / 255u;
        }
        uint32_t out = dr << f.rs | dg << f.gs | db << f.bs;
        if (f.alpha) out |= da << f.as;
        *d = out;
    }
}

#if defined(__SSE2__)

// x / 255 rounded down in each 16-bit lane, exact for every x up to 65535.
inline __m128i div255(__m128i x) {
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}

// The same, four pixels at a time (SSE2, which every x86-64 has), for outputs whose bytes are
// those of the picture (R G B A) or have red and blue swapped (B G R A), the alpha (or unused)
// byte last. The picture's channels are put in the output's order, and the tint with them; the
// last pixels of a row, fewer than four, go through blendPixels. The unused byte of an output
// without alpha is left 0.
template <bool kAdd, bool kSwap>
void blendPixelsSse2(const uint8_t* s, uint32_t* d, int n, const OutputLayout& f, Color4B mod) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i tint =
        kSwap ? _mm_setr_epi16(mod.b, mod.g, mod.r, mod.a, mod.b, mod.g, mod.r, mod.a)
              : _mm_setr_epi16(mod.r, mod.g, mod.b, mod.a, mod.r, mod.g, mod.b, mod.a);
    const __m128i alphaLanes = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    const __m128i sourceAlpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128i kept = f.alpha ? _mm_set1_epi32(-1) : _mm_set1_epi32(0x00ffffff);
    const __m128i full = _mm_set1_epi16(255);
    const auto blend2 = [&](__m128i src, __m128i dst) {
        if (kSwap) {
            src = _mm_shufflelo_epi16(src, _MM_SHUFFLE(3, 0, 1, 2));
            src = _mm_shufflehi_epi16(src, _MM_SHUFFLE(3, 0, 1, 2));
        }
        const __m128i t = div255(_mm_mullo_epi16(src, tint));
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(t, _MM_SHUFFLE(3, 3, 3, 3)),
                                              _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i p = _mm_andnot_si128(alphaLanes, div255(_mm_mullo_epi16(t, a)));
        if (kAdd) return _mm_add_epi16(dst, p);  // the pack below stops at 255
        const __m128i over = _mm_or_si128(p, _mm_and_si128(alphaLanes, a));
        return _mm_add_epi16(over, div255(_mm_mullo_epi16(_mm_sub_epi16(full, a), dst)));
    };
    int x = 0;
    for (; x + 4 <= n; x += 4, s += 16, d += 4) {
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(src, sourceAlpha), zero)) == 0xffff) {
            continue;  // four clear pixels
        }
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        const __m128i lo = blend2(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(dst, zero));
        const __m128i hi = blend2(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(dst, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                         _mm_and_si128(_mm_packus_epi16(lo, hi), kept));
    }
    blendPixels<kAdd>(s, d, n - x, f, mod);
}

#endif

// A picture without tint or opacity blended over as one of SDL's blitters does it: clear pixels
// leave the output as it is, opaque ones replace it, and the rest, channel by channel, are
// Plain::Shares: (source x alpha) / 256 + (output x (255 - alpha)) / 256, each rounded down (the
// alpha's share of the source taken as 255), SDL's fast blitter for pictures in the output's own
// channel order; Plain::Steps: output + (source - output) x alpha / 256 rounded down, what SDL
// does when it converts the channel order (checked on colour channels only). Which of them SDL
// uses for an output, if either, is asked of SDL once (plainBlendLikeSdl) before they are used.
enum class Plain { Shares, Steps };

template <Plain kPlain>
void blendPlainPixels(const uint8_t* s, uint32_t* d, int n, const OutputLayout& f) {
    for (int x = 0; x < n; ++x, s += 4, ++d) {
        const unsigned a = s[3];
        if (a == 0) continue;
        uint32_t out = 0;
        if (a == 255) {
            out = unsigned{s[0]} << f.rs | unsigned{s[1]} << f.gs | unsigned{s[2]} << f.bs;
            if (f.alpha) out |= 255u << f.as;
        } else {
            const uint32_t p = *d;
            const auto mix = [&](unsigned from, int shift) -> unsigned {
                const unsigned under = (p >> shift) & 0xff;
                if (kPlain == Plain::Shares) return ((from * a) >> 8) + ((under * (255u - a)) >> 8);
                // (source - output) x alpha / 256 rounded down, kept to non-negative division.
                const int step =
                    (static_cast<int>(from) - static_cast<int>(under)) * static_cast<int>(a);
                return static_cast<unsigned>(static_cast<int>(under) + (step + 65280) / 256 - 255);
            };
            out = mix(s[0], f.rs) << f.rs | mix(s[1], f.gs) << f.gs | mix(s[2], f.bs) << f.bs;
            if (f.alpha) out |= mix(kPlain == Plain::Shares ? 255u : a, f.as) << f.as;
        }
        *d = out;
    }
}

#if defined(__SSE2__)

// The same, four pixels at a time, for the outputs blendPixelsSse2 takes.
template <Plain kPlain, bool kSwap>
void blendPlainPixelsSse2(const uint8_t* s, uint32_t* d, int n, const OutputLayout& f, Color4B) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128i alphaLanes = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
    const __m128i full = _mm_set1_epi16(255);
    const __m128i kept = f.alpha ? _mm_set1_epi32(-1) : _mm_set1_epi32(0x00ffffff);
    const __m128i lowBytes = _mm_set1_epi16(0xff);
    const auto blend2 = [&](__m128i src, __m128i dst) {
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, _MM_SHUFFLE(3, 3, 3, 3)),
                                              _MM_SHUFFLE(3, 3, 3, 3));
        if (kPlain == Plain::Steps) {
            // The product's bits 8..15 are the step rounded down, modulo 256, and so is the sum.
            const __m128i step = _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(src, dst), a), 8);
            return _mm_and_si128(_mm_add_epi16(dst, step), lowBytes);
        }
        const __m128i from = _mm_srli_epi16(_mm_mullo_epi16(src, _mm_or_si128(a, alphaLanes)), 8);
        const __m128i under = _mm_srli_epi16(_mm_mullo_epi16(dst, _mm_sub_epi16(full, a)), 8);
        return _mm_add_epi16(from, under);
    };
    int x = 0;
    for (; x + 4 <= n; x += 4, s += 16, d += 4) {
        __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i alpha = _mm_and_si128(src, alphaBytes);
        const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
        if (_mm_movemask_epi8(clear) == 0xffff) continue;  // four clear pixels
        if (kSwap) {
            const __m128i low = _mm_set1_epi32(0xff), high = _mm_set1_epi32(0xff0000);
            src = _mm_or_si128(_mm_andnot_si128(_mm_or_si128(low, high), src),
                               _mm_or_si128(_mm_slli_epi32(_mm_and_si128(src, low), 16),
                                            _mm_and_si128(_mm_srli_epi32(src, 16), low)));
        }
        const __m128i opaque = _mm_cmpeq_epi32(alpha, alphaBytes);
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        __m128i out = src;
        if (_mm_movemask_epi8(opaque) != 0xffff) {
            const __m128i lo = blend2(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(dst, zero));
            const __m128i hi = blend2(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(dst, zero));
            const __m128i mixed = _mm_packus_epi16(lo, hi);
            out = _mm_or_si128(_mm_and_si128(opaque, src), _mm_andnot_si128(opaque, mixed));
        }
        out = _mm_or_si128(_mm_andnot_si128(clear, _mm_and_si128(out, kept)),
                           _mm_and_si128(clear, dst));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), out);
    }
    blendPlainPixels<kPlain>(s, d, n - x, f);
}

#endif

// A picture of one colour c (R G B A) blended as blendPlainPixels blends it, row by row.
template <Plain kPlain>
void fillPlainPixels(const uint8_t* c, uint32_t* d, int n, const OutputLayout& f) {
    for (int x = 0; x < n; ++x) blendPlainPixels<kPlain>(c, d + x, 1, f);
}

#if defined(__SSE2__)

template <Plain kPlain, bool kSwap>
void fillPlainPixelsSse2(const uint8_t* c, uint32_t* d, int n, const OutputLayout& f) {
    const unsigned a = c[3];
    if (a == 0 || a == 255) {
        fillPlainPixels<kPlain>(c, d, n, f);
        return;
    }
    const short r = c[kSwap ? 2 : 0], g = c[1], b = c[kSwap ? 0 : 2];
    const auto sa = static_cast<short>(a);
    const __m128i zero = _mm_setzero_si128();
    const __m128i kept = f.alpha ? _mm_set1_epi32(-1) : _mm_set1_epi32(0x00ffffff);
    // Shares: the picture's share, and the output's factor; Steps: the colour and the alpha.
    const __m128i from =
        kPlain == Plain::Shares
            ? _mm_setr_epi16(static_cast<short>((r * sa) >> 8), static_cast<short>((g * sa) >> 8),
                             static_cast<short>((b * sa) >> 8), static_cast<short>((255 * sa) >> 8),
                             static_cast<short>((r * sa) >> 8), static_cast<short>((g * sa) >> 8),
                             static_cast<short>((b * sa) >> 8), static_cast<short>((255 * sa) >> 8))
            : _mm_setr_epi16(r, g, b, sa, r, g, b, sa);
    const __m128i factor =
        _mm_set1_epi16(kPlain == Plain::Shares ? static_cast<short>(255 - sa) : sa);
    const __m128i lowBytes = _mm_set1_epi16(0xff);
    const auto blend2 = [&](__m128i dst) {
        if (kPlain == Plain::Steps) {
            const __m128i step =
                _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(from, dst), factor), 8);
            return _mm_and_si128(_mm_add_epi16(dst, step), lowBytes);
        }
        return _mm_add_epi16(from, _mm_srli_epi16(_mm_mullo_epi16(dst, factor), 8));
    };
    int x = 0;
    for (; x + 4 <= n; x += 4, d += 4) {
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        const __m128i lo = blend2(_mm_unpacklo_epi8(dst, zero));
        const __m128i hi = blend2(_mm_unpackhi_epi8(dst, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                         _mm_and_si128(_mm_packus_epi16(lo, hi), kept));
    }
    fillPlainPixels<kPlain>(c, d, n - x, f);
}

#endif

// The rectangle (dx, dy, w, h) of the output blended with one colour c (R G B A).
template <Plain kPlain>
void fillRows(const uint8_t* c, SDL_Surface* dst, int dx, int dy, int w, int h) {
    const SDL_PixelFormat* pf = dst->format;
    const OutputLayout f{pf->Rshift, pf->Gshift, pf->Bshift, pf->Ashift, pf->Amask != 0};
    void (*run)(const uint8_t*, uint32_t*, int, const OutputLayout&) = fillPlainPixels<kPlain>;
#if defined(__SSE2__)
    if (f.gs == 8 && (!f.alpha || f.as == 24) && f.rs + f.bs == 16 && f.rs * f.bs == 0) {
        run = f.rs == 16 ? fillPlainPixelsSse2<kPlain, true> : fillPlainPixelsSse2<kPlain, false>;
    }
#endif
    for (int y = 0; y < h; ++y) {
        run(c,
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst->pixels) +
                                        (dy + y) * dst->pitch) +
                dx,
            w, f);
    }
}

enum class Mix { Over, Add, Shares, Steps };

template <Mix kMix>
void blendRows(const SDL_Surface* src, const std::vector<Texture::RowSpan>& spans, int sx, int sy,
               SDL_Surface* dst, int dx, int dy, int w, int h, Color4B mod) {
    const SDL_PixelFormat* pf = dst->format;
    const OutputLayout f{pf->Rshift, pf->Gshift, pf->Bshift, pf->Ashift, pf->Amask != 0};
    using Run = void (*)(const uint8_t*, uint32_t*, int, const OutputLayout&, Color4B);
    Run run = nullptr;
    if (kMix == Mix::Over) run = blendPixels<false>;
    if (kMix == Mix::Add) run = blendPixels<true>;
    if (kMix == Mix::Shares) {
        run = [](const uint8_t* s, uint32_t* d, int n, const OutputLayout& f, Color4B) {
            blendPlainPixels<Plain::Shares>(s, d, n, f);
        };
    }
    if (kMix == Mix::Steps) {
        run = [](const uint8_t* s, uint32_t* d, int n, const OutputLayout& f, Color4B) {
            blendPlainPixels<Plain::Steps>(s, d, n, f);
        };
    }
#if defined(__SSE2__)
    if (f.gs == 8 && (!f.alpha || f.as == 24) && f.rs + f.bs == 16 && f.rs * f.bs == 0) {
        const bool swap = f.rs == 16;
        if (kMix == Mix::Over)
            run = swap ? blendPixelsSse2<false, true> : blendPixelsSse2<false, false>;
        if (kMix == Mix::Add)
            run = swap ? blendPixelsSse2<true, true> : blendPixelsSse2<true, false>;
        if (kMix == Mix::Shares) {
            run = swap ? blendPlainPixelsSse2<Plain::Shares, true>
                       : blendPlainPixelsSse2<Plain::Shares, false>;
        }
        if (kMix == Mix::Steps) {
            run = swap ? blendPlainPixelsSse2<Plain::Steps, true>
                       : blendPlainPixelsSse2<Plain::Steps, false>;
        }
    }
#endif
    const bool spanned = spans.size() == static_cast<size_t>(src->h);
    for (int y = 0; y < h; ++y) {
        int first = sx, end = sx + w;  // in the picture's columns
        if (spanned) {
            const Texture::RowSpan& span = spans[static_cast<size_t>(sy + y)];
            first = std::max(first, span.first);
            end = std::min(end, span.end);
            if (first >= end) continue;
        }
        const auto* s =
            static_cast<const uint8_t*>(src->pixels) + (sy + y) * src->pitch + first * 4;
        auto* d = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst->pixels) +
                                              (dy + y) * dst->pitch) +
                  dx + (first - sx);
        run(s, d, end - first, f, mod);
    }
}

// How SDL's software renderer blends an untinted picture over an output of this format: the
// Plain arithmetic that gives its picture to the last level of every channel (1 + the Plain), or
// 0 for neither. A picture of every alpha and many colours is copied by SDL and by
// blendPlainPixels over the same background, and compared. SDL picks its blitter by the two
// formats and the processor, so this is asked of SDL itself.
int plainBlendLikeSdl(Uint32 format) {
    // Every level of colour along a row; the 256 alphas over the rows, four to a row.
    constexpr int kW = 256, kH = 64;
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* bySdl = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, format);
    SDL_Surface* byUs = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, format);
    SDL_Renderer* sdl = bySdl ? SDL_CreateSoftwareRenderer(bySdl) : nullptr;
    bool same = picture && byUs && sdl && bySdl->format->BytesPerPixel == 4;
    SDL_Texture* texture = nullptr;
    if (same) {
        for (int y = 0; y < kH; ++y) {
            auto* row = static_cast<uint8_t*>(picture->pixels) + y * picture->pitch;
            auto* under = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(bySdl->pixels) +
                                                      y * bySdl->pitch);
            for (int x = 0; x < kW; ++x) {
                row[x * 4 + 0] = static_cast<uint8_t>(x);
                row[x * 4 + 1] = static_cast<uint8_t>(255 - x);
                row[x * 4 + 2] = static_cast<uint8_t>(x * 7 + y);
                row[x * 4 + 3] = static_cast<uint8_t>(y * 4 + (x & 3));
                const SDL_PixelFormat* pf = bySdl->format;
                under[x] = static_cast<uint32_t>((x * 3 + y * 5) & 0xff) << pf->Rshift |
                           static_cast<uint32_t>(255 - x) << pf->Gshift |
                           static_cast<uint32_t>((x + y * 11) & 0xff) << pf->Bshift |
                           (static_cast<uint32_t>((x * 13 + y) & 0xff) << pf->Ashift & pf->Amask);
            }
        }
        for (int y = 0; y < kH; ++y) {  // the same background
            std::memcpy(static_cast<uint8_t*>(byUs->pixels) + y * byUs->pitch,
                        static_cast<const uint8_t*>(bySdl->pixels) + y * bySdl->pitch, kW * 4);
        }
        texture = SDL_CreateTextureFromSurface(sdl, picture);
        same = texture && SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND) == 0 &&
               SDL_RenderCopy(sdl, texture, nullptr, nullptr) == 0;
        SDL_RenderFlush(sdl);
    }
    int found = 0;
    std::vector<uint32_t> row(kW);
    for (const Plain kind : {Plain::Shares, Plain::Steps}) {
        if (!same || found) break;
        const SDL_PixelFormat* pf = byUs->format;
        const OutputLayout f{pf->Rshift, pf->Gshift, pf->Bshift, pf->Ashift, pf->Amask != 0};
        const uint32_t channels = pf->Rmask | pf->Gmask | pf->Bmask | pf->Amask;
        bool alike = true;
        for (int y = 0; y < kH && alike; ++y) {
            const auto* under = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(byUs->pixels) + y * byUs->pitch);
            std::copy(under, under + kW, row.begin());
            const auto* from = static_cast<const uint8_t*>(picture->pixels) + y * picture->pitch;
            if (kind == Plain::Shares) blendPlainPixels<Plain::Shares>(from, row.data(), kW, f);
            if (kind == Plain::Steps) blendPlainPixels<Plain::Steps>(from, row.data(), kW, f);
            const auto* e = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(bySdl->pixels) + y * bySdl->pitch);
            for (int x = 0; x < kW && alike; ++x) alike = ((row[x] ^ e[x]) & channels) == 0;
        }
        if (alike) found = 1 + static_cast<int>(kind);
    }
    if (texture) SDL_DestroyTexture(texture);
    if (sdl) SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(byUs);
    SDL_FreeSurface(bySdl);
    SDL_FreeSurface(picture);
    return same ? found : 0;
}

}  // namespace

bool Renderer::blendDirect(Texture* picture, int left, int top, Color4B color, BlendMode blend,
                           int sx, int sy, int sw, int sh, bool solid) {
    if (!exactPictures_ || target_ || frameTarget_ || (!outputWindow_ && !outputSurface_)) {
        return false;
    }
    // Untinted and opaque, SDL takes a fast blend of its own with other rounding.
    const bool plain = blend == BlendMode::Alpha && color.r == 255 && color.g == 255 &&
                       color.b == 255 && color.a == 255;
    // An opaque picture drawn opaque is copied by SDL, which costs less. A picture whose pixels
    // were let go after upload is left to SDL too, rather than decoded again and kept.
    if ((plain && picture->isOpaque()) || !picture->holdsPixels()) return false;
    const SDL_Surface* src = picture->surface();
    if (!src || src->format->format != SDL_PIXELFORMAT_RGBA32) return false;
    if (sw <= 0 || sh <= 0) {
        sx = sy = 0;
        sw = src->w;
        sh = src->h;
    }
    // A solid picture drawn plain is read at its first pixel only: it may be drawn taller.
    if (sx < 0 || sy < 0 || sx + sw > src->w || (sy + sh > src->h && !(solid && plain)))
        return false;
    SDL_Rect view{}, area{};
    SDL_Surface* dst = directOutput(view, area);
    if (!dst) return false;
    if (plain) {
        if (plainFormat_ != dst->format->format) {
            plainFormat_ = dst->format->format;
            plainLikeSdl_ = plainBlendLikeSdl(plainFormat_);
        }
        if (plainLikeSdl_ == 0) return false;
    }
    if (color.a == 0 || area.w <= 0) return true;
    const SDL_Rect at{view.x + left, view.y + top, sw, sh};
    SDL_Rect out{};
    if (!SDL_IntersectRect(&at, &area, &out)) return true;
    const int fromX = sx + out.x - at.x, fromY = sy + out.y - at.y;
    if (plain && solid) {
        const auto* c = static_cast<const uint8_t*>(src->pixels);
        if (plainLikeSdl_ == 1 + static_cast<int>(Plain::Shares)) {
            fillRows<Plain::Shares>(c, dst, out.x, out.y, out.w, out.h);
        } else {
            fillRows<Plain::Steps>(c, dst, out.x, out.y, out.w, out.h);
        }
        ++drawCalls_;
        return true;
    }
    const std::vector<Texture::RowSpan>& spans = picture->visibleSpans();
    if (plain && plainLikeSdl_ == 1 + static_cast<int>(Plain::Shares)) {
        blendRows<Mix::Shares>(src, spans, fromX, fromY, dst, out.x, out.y, out.w, out.h, color);
    } else if (plain) {
        blendRows<Mix::Steps>(src, spans, fromX, fromY, dst, out.x, out.y, out.w, out.h, color);
    } else if (blend == BlendMode::Additive) {
        blendRows<Mix::Add>(src, spans, fromX, fromY, dst, out.x, out.y, out.w, out.h, color);
    } else {
        blendRows<Mix::Over>(src, spans, fromX, fromY, dst, out.x, out.y, out.w, out.h, color);
    }
    ++drawCalls_;
    return true;
}

Texture* Renderer::createTarget(int widthPx, int heightPx) {
    return Texture::createTarget(renderer_, widthPx, heightPx);
}

void Renderer::pushTarget(Texture* target, float unitsToPixels, float viewHeightUnits) {
    targets_.push_back(View{target_, scale_, viewHeight_, culling_});
    culling_ = false;
    SDL_Texture* sdlTexture =
        target && target->isTarget() ? target->textureFor(renderer_) : nullptr;
    if (target && !sdlTexture) {
        klog("Renderer: %s is not a render target of this renderer", target->getName().c_str());
    }
    // A target that cannot be drawn into still takes a level so the caller's pop stays paired;
    // its drawing lands on the window, which the next frame draws over.
    target_ = sdlTexture ? target : nullptr;
    if (target_) target_->retain();
    SDL_SetRenderTarget(renderer_, sdlTexture);
    setView(unitsToPixels, viewHeightUnits);
}

void Renderer::popTarget() {
    if (targets_.empty()) return;
    View previous = targets_.back();
    targets_.pop_back();
    if (target_) target_->release();
    target_ = previous.target;
    culling_ = previous.culling;
    SDL_SetRenderTarget(renderer_, target_ ? target_->textureFor(renderer_) : frameTarget_);
    setView(previous.scale, previous.height);
}

void Renderer::getOutputSize(int& widthPx, int& heightPx) const {
    widthPx = heightPx = 0;
    if (SDL_Texture* current = SDL_GetRenderTarget(renderer_)) {
        SDL_QueryTexture(current, nullptr, nullptr, &widthPx, &heightPx);
    } else {
        SDL_GetRendererOutputSize(renderer_, &widthPx, &heightPx);
    }
}

bool Renderer::readPixels(int widthPx, int heightPx, std::vector<uint8_t>& rgba) {
    int outW = 0, outH = 0;
    getOutputSize(outW, outH);
    if (widthPx <= 0 || heightPx <= 0 || widthPx > outW || heightPx > outH) return false;
    rgba.resize(static_cast<size_t>(widthPx) * static_cast<size_t>(heightPx) * 4);
    SDL_Rect rect{0, 0, widthPx, heightPx};
    return SDL_RenderReadPixels(renderer_, &rect, SDL_PIXELFORMAT_RGBA32, rgba.data(),
                                widthPx * 4) == 0;
}

void Renderer::presentOnly(const std::vector<PixelRect>& rects) {
    presentRects_ = rects;
    presentPart_ = true;
    // Where those viewport pixels are on the window: endFrame gives the whole window back.
    SDL_Rect view{};
    SDL_RenderGetViewport(renderer_, &view);
    presentViewX_ = view.x;
    presentViewY_ = view.y;
}

void Renderer::present() {
    const bool part = presentPart_;
    presentPart_ = false;
    SDL_Surface* surface = part && outputWindow_ && !frameTarget_ && !target_
                               ? SDL_GetWindowSurface(outputWindow_)
                               : nullptr;
    if (!surface) {
        SDL_RenderPresent(renderer_);
        return;
    }
    // What SDL_RenderPresent does for a software window, less the whole-window update.
    SDL_RenderFlush(renderer_);
    const SDL_Rect window{0, 0, surface->w, surface->h};
    std::vector<SDL_Rect> rects;
    rects.reserve(presentRects_.size());
    for (const PixelRect& r : presentRects_) {
        const SDL_Rect moved{r.x0 + presentViewX_, r.y0 + presentViewY_, r.x1 - r.x0, r.y1 - r.y0};
        SDL_Rect shown{};
        if (SDL_IntersectRect(&moved, &window, &shown)) rects.push_back(shown);
    }
    if (rects.empty()) return;
    if (SDL_UpdateWindowSurfaceRects(outputWindow_, rects.data(), static_cast<int>(rects.size())) !=
        0) {
        SDL_RenderPresent(renderer_);
    }
}

namespace {

enum class ImageKind { Jpeg, Png };

// An SDL stream that grows a text: the encoders write (and may seek back over) what they made.
SDL_RWops* memoryWriter(std::string& bytes) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &bytes;
    rw->hidden.unknown.data2 = nullptr;  // the position, as a number of bytes
    rw->size = [](SDL_RWops* self) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(self->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops* self, Sint64 offset, int whence) -> Sint64 {
        const auto* text = static_cast<std::string*>(self->hidden.unknown.data1);
        const Sint64 at =
            static_cast<Sint64>(reinterpret_cast<uintptr_t>(self->hidden.unknown.data2));
        const Sint64 base = whence == RW_SEEK_SET   ? 0
                            : whence == RW_SEEK_CUR ? at
                                                    : static_cast<Sint64>(text->size());
        const Sint64 to = base + offset;
        if (to < 0) return SDL_SetError("seek before the start");
        self->hidden.unknown.data2 = reinterpret_cast<void*>(static_cast<uintptr_t>(to));
        return to;
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
        auto* text = static_cast<std::string*>(self->hidden.unknown.data1);
        const size_t at = reinterpret_cast<uintptr_t>(self->hidden.unknown.data2);
        const size_t n = size * count;
        if (text->size() < at + n) text->resize(at + n);
        std::memcpy(&(*text)[at], data, n);
        self->hidden.unknown.data2 = reinterpret_cast<void*>(static_cast<uintptr_t>(at + n));
        return count;
    };
    rw->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    return rw;
}

bool saveImage(ImageKind kind, const std::string& path, const std::vector<uint8_t>& rgba,
               int widthPx, int heightPx, int quality) {
    if (path.empty() || widthPx <= 0 || heightPx <= 0 ||
        rgba.size() < static_cast<size_t>(widthPx) * static_cast<size_t>(heightPx) * 4) {
        return false;
    }
    // SDL only reads the pixels; its signature asks for a mutable pointer.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), widthPx, heightPx, 32,
                                           widthPx * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;

    // Encoded in memory, then written as the settings are: a private temporary file of a name
    // no one can guess, created exclusively and never through a link, renamed over the picture.
    // Not synced: a picture is saved on the main thread when the player shares one, and the
    // next share makes it again; whole is what it must be, not lasting through a power cut.
    std::string bytes;
    SDL_RWops* out = memoryWriter(bytes);
    const int rc = !out                      ? -1
                   : kind == ImageKind::Jpeg ? IMG_SaveJPG_RW(surface, out, 1, quality)
                                             : IMG_SavePNG_RW(surface, out, 1);
    SDL_FreeSurface(surface);
    const char* step = "encode";
    const int error = rc != 0 ? EIO : AtomicFile::replace(path, bytes, step, AtomicFile::Sync::No);
    if (error != 0) {
        klogWarning("Renderer: cannot write %s (%s failed: %s)", path.c_str(), step,
                    rc != 0 ? SDL_GetError() : std::strerror(error));
        return false;
    }
    return true;
}

}  // namespace

bool saveImageJPEG(const std::string& path, const std::vector<uint8_t>& rgba, int widthPx,
                   int heightPx, int quality) {
    return saveImage(ImageKind::Jpeg, path, rgba, widthPx, heightPx, quality);
}

bool saveImagePNG(const std::string& path, const std::vector<uint8_t>& rgba, int widthPx,
                  int heightPx) {
    return saveImage(ImageKind::Png, path, rgba, widthPx, heightPx, 0);
}

}  // namespace kovrat
