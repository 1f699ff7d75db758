// The shared picture cache: a name is resolved once; a missing one is remembered so a sprite that
// asks every frame does not fill the log.
#include "engine/backend/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/backend/PictureFile.h"
#include "engine/backend/Texture.h"
#include "engine/base/Log.h"

namespace kovrat {

TextureCache& TextureCache::getInstance() {
    static TextureCache cache;
    return cache;
}

TextureCache::~TextureCache() {
    removeAll();
}

void TextureCache::setResolver(Resolver resolver) {
    resolver_ = std::move(resolver);
}

Texture* TextureCache::addImage(const std::string& name) {
    auto named = byName_.find(name);
    if (named != byName_.end()) return named->second;
    if (missing_.count(name)) return nullptr;

    std::string fullPath = resolver_ ? resolver_(name) : name;
    if (fullPath.empty()) {
        klog("Texture: cannot load %s", name.c_str());
        missing_.insert(name);
        return nullptr;
    }
    Texture* texture = nullptr;
    auto loaded = textures_.find(fullPath);
    if (loaded != textures_.end()) {
        texture = loaded->second;
    } else {
        auto decoding = decoding_.find(fullPath);
        if (decoding != decoding_.end()) {
            SDL_Surface* surface = decoding->second.get();
            decoding_.erase(decoding);
            texture = Texture::createFromSurface(surface, fullPath, true);
            if (!texture) klog("Texture: cannot load %s", fullPath.c_str());
        } else {
            texture = Texture::createFromFile(fullPath);
        }
        if (!texture) {
            missing_.insert(name);
            return nullptr;
        }
        textures_.emplace(fullPath, texture);
    }
    byName_.emplace(name, texture);
    return texture;
}

void TextureCache::preload(const std::vector<std::string>& fullPaths) {
    // Set up here, once, so that the workers' loads find the decoder ready.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    for (const std::string& path : fullPaths) {
        if (path.empty() || textures_.count(path) || decoding_.count(path)) continue;
        decoding_.emplace(path, std::async(std::launch::async, [path] {
                              SDL_Surface* surface = PictureFile::load(path);
                              // A failed load left an error text in this thread's SDL storage,
                              // which is not freed with a thread SDL did not start.
                              SDL_TLSCleanup();
                              return surface;
                          }));
    }
}

void TextureCache::removeAll() {
    for (auto& entry : decoding_) {
        if (SDL_Surface* surface = entry.second.get()) SDL_FreeSurface(surface);
    }
    decoding_.clear();
    for (auto& entry : textures_) entry.second->release();
    textures_.clear();
    byName_.clear();
    missing_.clear();
}

}  // namespace kovrat
