// The shared picture cache: a name is resolved once; a missing one is remembered so a sprite that
// asks every frame does not fill the log.
#include "engine/backend/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <utility>

#include "engine/backend/PictureFile.h"
#include "engine/backend/Texture.h"
#include "engine/base/Log.h"

namespace kovrat {

// Turns picture names into shared textures. A request goes from addImage to load, which looks
// among the names already answered, then among the known missing ones, and only then resolves a
// full path; there it takes a texture already held, a decoding begun by preload, or a fresh load.
// The workers touch only their shared batch and hand surfaces back through futures, so the maps
// need no lock against them.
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

std::string TextureCache::resolve(const std::string& name, bool quietWhenMissing) const {
    if (resolver_) return resolver_(name);
    struct stat info;
    if (!quietWhenMissing || stat(name.c_str(), &info) == 0) return name;
    return std::string();
}

std::string TextureCache::chooseFile(const std::string& name, float& fileScale) const {
    fileScale = 1.0f;
    if (pixelsPerUnit_ > kDenseFrom) {
        const std::string dense = denseName(name);
        if (!dense.empty() && !missing_.count(dense)) {
            std::string path = resolve(dense, true);
            if (!path.empty()) {
                fileScale = 2.0f;
                return path;
            }
        }
    }
    return resolve(name, true);
}

TextureCache::Decoded TextureCache::decode(const std::string& fullPath, float fileScale,
                                           float pixelsPerUnit) {
    Decoded d;
    SDL_Surface* file = Texture::toRGBA32(PictureFile::load(fullPath));
    if (!file) return d;
    d.unitsWide = static_cast<float>(file->w) / fileScale;
    d.unitsHigh = static_cast<float>(file->h) / fileScale;
    // The copy that was read goes once it is scaled: one copy of each picture, at the density
    // the window draws it at.
    d.surface = Texture::toDensity(file, fileScale, pixelsPerUnit);
    d.density = d.surface && d.surface != file ? pixelsPerUnit : fileScale;
    return d;
}

Texture* TextureCache::addImage(const std::string& name) {
    if (pixelsPerUnit_ > kDenseFrom) {
        const std::string dense = denseName(name);
        if (!dense.empty()) {
            if (Texture* texture = load(dense, 2.0f, true)) return texture;
        }
    }
    return load(name, 1.0f, false);
}

Texture* TextureCache::load(const std::string& name, float fileScale, bool quietWhenMissing) {
    auto named = byName_.find(name);
    if (named != byName_.end()) return named->second;
    if (missing_.count(name)) return nullptr;

    const std::string fullPath = resolve(name, quietWhenMissing);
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
        Decoded d;
        bool tried = false;  // a picture that did not decode ahead is not tried again
        auto decoding = decoding_.find(fullPath);
        if (decoding != decoding_.end()) {
            d = decoding->second.get();
            decoding_.erase(decoding);
            tried = true;
            // Decoded for another density than the window's now: scaled again.
            const float wanted =
                std::fabs(pixelsPerUnit_ - fileScale) < 1e-3f ? fileScale : pixelsPerUnit_;
            if (d.surface && d.density != wanted) {
                SDL_FreeSurface(d.surface);
                d = Decoded();
                tried = false;
            }
        }
        if (!tried) {
            d = decode(fullPath, fileScale, pixelsPerUnit_);
            ++decodedWhenAsked_;
        }
        texture = d.surface ? Texture::createFromSurface(d.surface, fullPath, true) : nullptr;
        if (!texture) {
            klogWarning("Texture: cannot load %s", fullPath.c_str());
            missing_.insert(name);
            return nullptr;
        }
        texture->setDensity(d.density, d.unitsWide, d.unitsHigh);
        textures_.emplace(fullPath, texture);
    }
    byName_.emplace(name, texture);
    return texture;
}

void TextureCache::preload(const std::vector<std::string>& names) {
#if defined(KOVRAT_NO_THREADS)
    // No worker to hand them to: each is decoded where it is first asked for.
    (void)names;
#else
    struct Batch {
        struct Picture {
            std::string path;
            float fileScale;
            std::promise<Decoded> done;
        };
        std::vector<Picture> pictures;
        float pixelsPerUnit = 1.0f;
        std::atomic<size_t> next{0};
    };
    auto batch = std::make_shared<Batch>();
    batch->pixelsPerUnit = pixelsPerUnit_;
    for (const std::string& name : names) {
        if (name.empty() || byName_.count(name)) continue;
        float fileScale = 1.0f;
        const std::string path = chooseFile(name, fileScale);
        if (path.empty() || textures_.count(path) || decoding_.count(path)) continue;
        batch->pictures.push_back({path, fileScale, std::promise<Decoded>()});
        decoding_.emplace(path, batch->pictures.back().done.get_future());
    }
    if (batch->pictures.empty()) return;
    // Workers of earlier batches that are done are joined: a finished thread keeps its stack
    // until then.
    for (auto it = decoders_.begin(); it != decoders_.end();) {
        if (!*it->finished) {
            ++it;
            continue;
        }
        it->thread.join();
        it = decoders_.erase(it);
    }
    // Set up here, once, so that the workers' loads find the decoder ready.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    // SDL learns what the processor can do on its first question and keeps the answer, with no
    // lock: two workers asking first at once may leave it believing there is no SSE2, and then
    // no sound can ever be converted to the device's format. Asked here, before any worker.
    (void)SDL_SIMDGetAlignment();
    const size_t workers = std::min(kDecoders, batch->pictures.size());
    for (size_t i = 0; i < workers; ++i) {
        auto finished = std::make_shared<std::atomic<bool> >(false);
        std::thread thread([batch, finished] {
            for (size_t k = batch->next++; k < batch->pictures.size(); k = batch->next++) {
                auto& picture = batch->pictures[k];
                picture.done.set_value(
                    decode(picture.path, picture.fileScale, batch->pixelsPerUnit));
            }
            // A failed load left an error text in this thread's SDL storage, which is not freed
            // with a thread SDL did not start.
            SDL_TLSCleanup();
            *finished = true;
        });
        decoders_.push_back({std::move(thread), std::move(finished)});
    }
#endif
}

void TextureCache::keepReady(const std::vector<std::string>& names) {
    std::unordered_set<std::string> wanted;
    for (const std::string& name : names) {
        float fileScale = 1.0f;
        const std::string path = chooseFile(name, fileScale);
        if (!path.empty()) wanted.insert(path);
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        Texture* texture = it->second;
        if (texture->getReferenceCount() > 1 || wanted.count(it->first)) {
            ++it;
            continue;
        }
        for (auto n = byName_.begin(); n != byName_.end();) {
            n = n->second == texture ? byName_.erase(n) : std::next(n);
        }
        texture->release();
        it = textures_.erase(it);
    }
    for (auto it = decoding_.begin(); it != decoding_.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        if (SDL_Surface* surface = it->second.get().surface) SDL_FreeSurface(surface);
        it = decoding_.erase(it);
    }
    queued_ = names;
}

void TextureCache::startQueued() {
    if (queued_.empty()) return;
    std::vector<std::string> names;
    names.swap(queued_);
    preload(names);
}

void TextureCache::letGoOfCopies() {
    for (auto& entry : textures_) entry.second->letGoOfCopies();
}

size_t TextureCache::pixelBytes() const {
    size_t n = 0;
    for (const auto& entry : textures_) n += entry.second->pixelBytes();
    return n;
}

void TextureCache::removeAll() {
    for (auto& entry : decoding_) {
        if (SDL_Surface* surface = entry.second.get().surface) SDL_FreeSurface(surface);
    }
    decoding_.clear();
    queued_.clear();
    for (Decoder& decoder : decoders_) decoder.thread.join();
    decoders_.clear();
    for (auto& entry : textures_) entry.second->release();
    textures_.clear();
    byName_.clear();
    missing_.clear();
}

}  // namespace kovrat
