// The shared picture cache: a name is resolved once; a missing one is remembered so a sprite that
// asks every frame does not fill the log.
#include "engine/backend/TextureCache.h"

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
        texture = Texture::createFromFile(fullPath);
        if (!texture) {
            missing_.insert(name);
            return nullptr;
        }
        textures_.emplace(fullPath, texture);
    }
    byName_.emplace(name, texture);
    return texture;
}

void TextureCache::removeAll() {
    for (auto& entry : textures_) entry.second->release();
    textures_.clear();
    byName_.clear();
    missing_.clear();
}

}  // namespace kovrat
