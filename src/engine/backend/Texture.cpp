// Pictures decoded by SDL2_image into RGBA32 surfaces, uploaded lazily to whichever renderer draws
// them first.
#include "engine/backend/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <unordered_set>
#include <utility>

#include "engine/backend/PictureFile.h"
#include "engine/base/Log.h"

namespace kovrat {

namespace {

// Never destroyed: textures held by other singletons may outlive any static set at exit.
std::unordered_set<Texture*>& liveTextures() {
    static auto* textures = new std::unordered_set<Texture*>();
    return *textures;
}

SDL_Surface* toRGBA32(SDL_Surface* surface) {
    if (surface->format->format == SDL_PIXELFORMAT_RGBA32) return surface;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    return converted;
}

}  // namespace

Texture::Texture() {
    liveTextures().insert(this);
}

Texture::~Texture() {
    liveTextures().erase(this);
    for (Texture* t : scaled_) safeRelease(t);
    if (texture_) SDL_DestroyTexture(texture_);
    if (surface_) SDL_FreeSurface(surface_);
}

Texture* Texture::createFromFile(const std::string& fullPath) {
    SDL_Surface* loaded = PictureFile::load(fullPath);
    if (!loaded) {
        klog("Texture: cannot load %s", fullPath.c_str());
        return nullptr;
    }
    Texture* texture = createFromSurface(loaded, fullPath);
    if (!texture) klog("Texture: cannot load %s", fullPath.c_str());
    return texture;
}

Texture* Texture::createFromSurface(SDL_Surface* surface, const std::string& name) {
    if (!surface) return nullptr;
    surface = toRGBA32(surface);
    if (!surface) return nullptr;
    auto* texture = new Texture();
    texture->name_ = name;
    texture->width_ = surface->w;
    texture->height_ = surface->h;
    texture->surface_ = surface;
    return texture;
}

Texture* Texture::createTarget(SDL_Renderer* renderer, int widthPx, int heightPx) {
    if (!renderer || widthPx <= 0 || heightPx <= 0) return nullptr;
    SDL_Texture* sdlTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888,
                                                SDL_TEXTUREACCESS_TARGET, widthPx, heightPx);
    if (!sdlTexture) {
        klog("Texture: cannot make a %dx%d render target: %s", widthPx, heightPx, SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(sdlTexture, SDL_BLENDMODE_BLEND);
    auto* texture = new Texture();
    texture->name_ = "<render target>";
    texture->width_ = widthPx;
    texture->height_ = heightPx;
    texture->isTarget_ = true;
    texture->texture_ = sdlTexture;
    texture->owner_ = renderer;
    return texture;
}

void Texture::forgetRenderer(SDL_Renderer* renderer) {
    for (Texture* texture : liveTextures()) {
        if (texture->owner_ != renderer) continue;
        if (texture->texture_) SDL_DestroyTexture(texture->texture_);
        texture->texture_ = nullptr;
        texture->owner_ = nullptr;
    }
}

Texture* Texture::scaledTo(int widthPx, int heightPx) {
    if (widthPx == width_ && heightPx == height_) return this;
    if (!surface_ || widthPx <= 0 || heightPx <= 0 || widthPx > 8192 || heightPx > 8192) {
        return nullptr;
    }
    for (int i = 0; i < 2; ++i) {
        Texture* t = scaled_[i];
        if (t && t->width_ == widthPx && t->height_ == heightPx) {
            if (i == 1) std::swap(scaled_[0], scaled_[1]);
            return t;
        }
    }
    SDL_Surface* out =
        SDL_CreateRGBSurfaceWithFormat(0, widthPx, heightPx, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) return nullptr;
    if (SDL_SoftStretchLinear(surface_, nullptr, out, nullptr) != 0) {
        SDL_FreeSurface(out);
        return nullptr;
    }
    Texture* t = createFromSurface(out, name_);
    if (!t) return nullptr;
    safeRelease(scaled_[1]);
    scaled_[1] = scaled_[0];
    scaled_[0] = t;
    return t;
}

SDL_Texture* Texture::textureFor(SDL_Renderer* renderer) {
    if (owner_ == renderer && texture_) return texture_;
    if (isTarget_ || !surface_ || !renderer) return nullptr;
    // Only one renderer draws in a running game; a second one (a test, a tool) takes it over.
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTextureFromSurface(renderer, surface_);
    owner_ = texture_ ? renderer : nullptr;
    if (!texture_) {
        if (!uploadFailed_) klog("Texture: cannot upload %s: %s", name_.c_str(), SDL_GetError());
        uploadFailed_ = true;
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    return texture_;
}

}  // namespace kovrat
