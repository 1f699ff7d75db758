// The shared drawing path: design-unit triangles become pixel triangles for SDL_RenderGeometryRaw,
// and pictures are written out through a temporary file.
#include "engine/backend/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdio>

#include "engine/backend/Texture.h"
#include "engine/base/Log.h"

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

bool Renderer::submit(Texture* texture, const float* xy, const Vertex2* vertices, int vertexCount,
                      const int* indices, int indexCount, BlendMode blend) {
    SDL_Texture* sdlTexture = nullptr;
    if (texture) {
        sdlTexture = texture->textureFor(renderer_);
        if (!sdlTexture) return false;
        SDL_SetTextureBlendMode(sdlTexture, sdlBlend(blend));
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
                        Color4B color, BlendMode blend) {
    Vertex2 v[4];
    float xy[8];
    for (int i = 0; i < 4; ++i) {
        v[i].color = color;
        v[i].uv = uvs[i];
        xy[2 * i] = corners[i].x * scale_;
        xy[2 * i + 1] = (viewHeight_ - corners[i].y) * scale_;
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

Texture* Renderer::createTarget(int widthPx, int heightPx) {
    return Texture::createTarget(renderer_, widthPx, heightPx);
}

void Renderer::pushTarget(Texture* target, float unitsToPixels, float viewHeightUnits) {
    targets_.push_back(View{target_, scale_, viewHeight_});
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
    SDL_SetRenderTarget(renderer_, target_ ? target_->textureFor(renderer_) : nullptr);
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

void Renderer::present() {
    SDL_RenderPresent(renderer_);
}

namespace {

enum class ImageKind { Jpeg, Png };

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

    static std::atomic<unsigned> counter{0};
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".tmp-%ld-%u", static_cast<long>(getpid()),
                  counter.fetch_add(1));
    const std::string temporary = path + suffix;
    int rc = kind == ImageKind::Jpeg ? IMG_SaveJPG(surface, temporary.c_str(), quality)
                                     : IMG_SavePNG(surface, temporary.c_str());
    SDL_FreeSurface(surface);
    if (rc != 0 || std::rename(temporary.c_str(), path.c_str()) != 0) {
        klogWarning("Renderer: cannot write %s", path.c_str());
        std::remove(temporary.c_str());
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
