// The shared picture cache: a name is resolved once; a missing one is remembered so a sprite that
// asks every frame does not fill the log.
#include "engine/backend/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>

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

std::string TextureCache::denseName(const std::string& name) {
    const size_t dot = name.rfind('.');
    const size_t slash = name.rfind('/');
    if (dot == std::string::npos || dot == 0 || (slash != std::string::npos && dot < slash))
        return std::string();
    return name.substr(0, dot) + "@2x" + name.substr(dot);
}

Texture* TextureCache::addImage(const std::string& name) {
    if (pixelsPerUnit_ > kDenseFrom) {
        const std::string dense = denseName(name);
        if (!dense.empty()) {
            if (Texture* texture = load(dense, true)) {
                texture->setContentScale(2.0f);
                return texture;
            }
        }
    }
    return load(name, false);
}

Texture* TextureCache::load(const std::string& name, bool quietWhenMissing) {
    auto named = byName_.find(name);
    if (named != byName_.end()) return named->second;
    if (missing_.count(name)) return nullptr;

    std::string fullPath;
    if (resolver_) {
        fullPath = resolver_(name);
    } else {
        struct stat info;
        if (!quietWhenMissing || stat(name.c_str(), &info) == 0) fullPath = name;
    }
    if (fullPath.empty()) {
        if (!quietWhenMissing) klogWarning("Texture: cannot load %s", name.c_str());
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
            if (!texture) klogWarning("Texture: cannot load %s", fullPath.c_str());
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
#ifdef KOVRAT_NO_THREADS
    // Nothing decodes ahead without threads: each picture is decoded when it is first asked for.
    (void)fullPaths;
#else
    // Set up here, once, so that the workers' loads find the decoder ready.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    struct Batch {
        std::vector<std::pair<std::string, std::promise<SDL_Surface*>>> pictures;
        std::atomic<size_t> next{0};
    };
    auto batch = std::make_shared<Batch>();
    for (const std::string& path : fullPaths) {
        if (path.empty() || textures_.count(path) || decoding_.count(path)) continue;
        batch->pictures.emplace_back(path, std::promise<SDL_Surface*>());
        decoding_.emplace(path, batch->pictures.back().second.get_future());
    }
    const size_t workers = std::min(kDecoders, batch->pictures.size());
    for (size_t i = 0; i < workers; ++i) {
        decoders_.emplace_back([batch] {
            for (size_t k = batch->next++; k < batch->pictures.size(); k = batch->next++) {
                auto& [path, done] = batch->pictures[k];
                done.set_value(Texture::toRGBA32(PictureFile::load(path)));
            }
            // A failed load left an error text in this thread's SDL storage, which is not freed
            // with a thread SDL did not start.
            SDL_TLSCleanup();
        });
    }
#endif
}

void TextureCache::removeAll() {
    for (auto& entry : decoding_) {
        if (SDL_Surface* surface = entry.second.get()) SDL_FreeSurface(surface);
    }
    decoding_.clear();
    for (std::thread& decoder : decoders_) decoder.join();
    decoders_.clear();
    for (auto& entry : textures_) entry.second->release();
    textures_.clear();
    byName_.clear();
    missing_.clear();
}

}  // namespace kovrat
