// Pictures decoded by SDL2_image into RGBA32 surfaces, uploaded lazily to whichever renderer draws
// them first.
#include "engine/backend/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/backend/PictureFile.h"
#include "engine/base/Log.h"

namespace kovrat {

namespace {

// Never destroyed: textures held by other singletons may outlive any static set at exit.
std::unordered_set<Texture*>& liveTextures() {
    static auto* textures = new std::unordered_set<Texture*>();
    return *textures;
}

// The colour that lands at (dx, dy) from the centre of a picture turned by the angle of cosine c
// and sine s, counter-clockwise on the screen: bilinear over premultiplied colours, so that edges
// do not darken; RGBA bytes.
void turnedPixel(const SDL_Surface* picture, double c, double s, double dx, double dy,
                 uint8_t* out) {
    // Rows go down, so the screen's counter-clockwise is clockwise in the rows; the source point
    // is the inverse turn of this one.
    const double sx = c * dx - s * dy + picture->w / 2.0 - 0.5;
    const double sy = s * dx + c * dy + picture->h / 2.0 - 0.5;
    const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
    const double fx = sx - x0, fy = sy - y0;
    double acc[4] = {0, 0, 0, 0};
    const auto* pixels = static_cast<const uint8_t*>(picture->pixels);
    auto texel = [&](int x, int y, double weight) {
        if (x < 0 || y < 0 || x >= picture->w || y >= picture->h || weight == 0.0) return;
        const uint8_t* q = pixels + y * picture->pitch + x * 4;
        const double a = q[3] * weight;
        acc[0] += q[0] * a;
        acc[1] += q[1] * a;
        acc[2] += q[2] * a;
        acc[3] += a;
    };
    texel(x0, y0, (1 - fx) * (1 - fy));
    texel(x0 + 1, y0, fx * (1 - fy));
    texel(x0, y0 + 1, (1 - fx) * fy);
    texel(x0 + 1, y0 + 1, fx * fy);
    if (acc[3] <= 0.0) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    for (int k = 0; k < 3; ++k) {
        out[k] = static_cast<uint8_t>(std::clamp(std::lround(acc[k] / acc[3]), 0L, 255L));
    }
    out[3] = static_cast<uint8_t>(std::clamp(std::lround(acc[3]), 0L, 255L));
}

// Whether every pixel of an RGBA32 surface is fully opaque (stops at the first row that is not).
// A row's pixels are and-ed whole, a loop the compiler does many pixels at a time: the opaque
// background is a million pixels, read once before the first frame.
bool allOpaque(const SDL_Surface* surface) {
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
        uint8_t alpha = 255;
        for (int x = 0; x < surface->w; ++x) alpha &= row[x * 4 + 3];
        if (alpha != 255) return false;
    }
    return true;
}

// Where pixel i of `to` pixels samples a row or column of `from` (pixel centres onto pixel
// centres, edges held): the whole source pixel and the weight, in 1/256, of the next one.
void place(int i, int from, int to, int& whole, unsigned& weight) {
    const long u = std::lround(((i + 0.5) * from / to - 0.5) * 256.0);
    whole = u <= 0 ? 0 : static_cast<int>(u >> 8);
    weight = u <= 0 ? 0u : static_cast<unsigned>(u & 255);
    if (whole >= from - 1) {
        whole = from - 1;
        weight = 0;
    }
}

}  // namespace

SDL_Surface* Texture::toRGBA32(SDL_Surface* surface) {
    if (!surface || surface->format->format == SDL_PIXELFORMAT_RGBA32) return surface;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    return converted;
}

SDL_Surface* Texture::toDensity(SDL_Surface* surface, float fileScale, float pixelsPerUnit) {
    if (!surface || !(pixelsPerUnit > 0.0f) || !(fileScale > 0.0f) ||
        std::fabs(pixelsPerUnit - fileScale) < 1e-3f) {
        return surface;
    }
    const float k = pixelsPerUnit / fileScale;
    const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(surface->w) * k)));
    const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(surface->h) * k)));
    if (w > 8192 || h > 8192) return surface;
    SDL_Surface* rgba = toRGBA32(surface);
    if (!rgba) return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (out && SDL_SoftStretchLinear(rgba, nullptr, out, nullptr) != 0) {
        SDL_FreeSurface(out);
        out = nullptr;
    }
    SDL_FreeSurface(rgba);
    return out;
}

void Texture::setDensity(float pixelsPerUnit, float unitsWide, float unitsHigh) {
    if (!(pixelsPerUnit > 0.0f) || !(unitsWide > 0.0f) || !(unitsHigh > 0.0f)) return;
    contentScale_ = pixelsPerUnit;
    unitsWide_ = unitsWide;
    unitsHigh_ = unitsHigh;
}

Texture::Texture() {
    liveTextures().insert(this);
}

Texture::~Texture() {
    liveTextures().erase(this);
    for (Texture* t : scaled_) safeRelease(t);
    for (auto& entry : frames_) entry.second.picture->release();
    for (auto& entry : parts_) entry.second.picture->release();
    if (texture_) SDL_DestroyTexture(texture_);
    if (surface_) SDL_FreeSurface(surface_);
}

Texture* Texture::createFromFile(const std::string& fullPath) {
    SDL_Surface* loaded = PictureFile::load(fullPath);
    if (!loaded) {
        klogWarning("Texture: cannot load %s", fullPath.c_str());
        return nullptr;
    }
    Texture* texture = createFromSurface(loaded, fullPath, true);
    if (!texture) klogWarning("Texture: cannot load %s", fullPath.c_str());
    return texture;
}

Texture* Texture::createFromSurface(SDL_Surface* surface, const std::string& name, bool fromFile) {
    if (!surface) return nullptr;
    surface = toRGBA32(surface);
    if (!surface) return nullptr;
    auto* texture = new Texture();
    texture->name_ = name;
    texture->width_ = surface->w;
    texture->height_ = surface->h;
    texture->unitsWide_ = static_cast<float>(surface->w);
    texture->unitsHigh_ = static_cast<float>(surface->h);
    texture->surface_ = surface;
    texture->fromFile_ = fromFile;
    texture->opaque_ = allOpaque(surface);
    return texture;
}

Texture* Texture::createTarget(SDL_Renderer* renderer, int widthPx, int heightPx) {
    if (!renderer || widthPx <= 0 || heightPx <= 0) return nullptr;
    SDL_Texture* sdlTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888,
                                                SDL_TEXTUREACCESS_TARGET, widthPx, heightPx);
    if (!sdlTexture) {
        klogWarning("Texture: cannot make a %dx%d render target: %s", widthPx, heightPx,
                    SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(sdlTexture, SDL_BLENDMODE_BLEND);
    auto* texture = new Texture();
    texture->name_ = "<render target>";
    texture->width_ = widthPx;
    texture->height_ = heightPx;
    texture->unitsWide_ = static_cast<float>(widthPx);
    texture->unitsHigh_ = static_cast<float>(heightPx);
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
    if (widthPx <= 0 || heightPx <= 0 || widthPx > 8192 || heightPx > 8192 || !keepPixels()) {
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

SDL_Surface* Texture::makeFrame(int widthPx, int heightPx, int step) const {
    SDL_Surface* scaled =
        SDL_CreateRGBSurfaceWithFormat(0, widthPx, heightPx, 32, SDL_PIXELFORMAT_RGBA32);
    if (!scaled) return nullptr;
    if (SDL_SoftStretchLinear(surface_, nullptr, scaled, nullptr) != 0) {
        SDL_FreeSurface(scaled);
        return nullptr;
    }
    step = ((step % kTurnSteps) + kTurnSteps) % kTurnSteps;
    if (step == 0) return scaled;
    // Turned with bilinear sampling of premultiplied colours, so that the edges do not darken.
    const double angle = 2.0 * M_PI * step / kTurnSteps;
    const double c = std::cos(angle), s = std::sin(angle);
    const int w =
        static_cast<int>(std::ceil(widthPx * std::fabs(c) + heightPx * std::fabs(s) - 1e-6));
    const int h =
        static_cast<int>(std::ceil(widthPx * std::fabs(s) + heightPx * std::fabs(c) - 1e-6));
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) {
        SDL_FreeSurface(scaled);
        return nullptr;
    }
    const double ox = w / 2.0, oy = h / 2.0;
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<uint8_t*>(out->pixels) + y * out->pitch;
        for (int x = 0; x < w; ++x)
            turnedPixel(scaled, c, s, x + 0.5 - ox, y + 0.5 - oy, row + x * 4);
    }
    SDL_FreeSurface(scaled);
    return out;
}

const std::vector<Texture::RowSpan>& Texture::visibleSpans() const {
    if (spansKnown_) return spans_;
    const SDL_Surface* s = pixels();
    if (!s) return spans_;
    spansKnown_ = true;
    spans_.resize(static_cast<size_t>(s->h));
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        int first = 0, end = s->w;
        while (first < end && row[first * 4 + 3] == 0) ++first;
        while (end > first && row[(end - 1) * 4 + 3] == 0) --end;
        spans_[static_cast<size_t>(y)] = RowSpan{first, end};
    }
    return spans_;
}

bool Texture::looksRound() {
    if (round_ >= 0) return round_ == 1;
    round_ = 0;
    if (width_ != height_ || width_ < 4 || !keepPixels()) return false;
    // Turned by an eighth of a turn, against the picture itself: a round spot differs only by
    // the rounding of the sampling.
    const double c = std::cos(M_PI / 4.0);
    double diff = 0.0, mass = 0.0;
    for (int y = 0; y < height_; ++y) {
        const auto* row = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch;
        for (int x = 0; x < width_; ++x) {
            const uint8_t* p = row + x * 4;
            uint8_t q[4];
            turnedPixel(surface_, c, c, x + 0.5 - width_ / 2.0, y + 0.5 - height_ / 2.0, q);
            for (int k = 0; k < 3; ++k) diff += std::abs(p[k] * p[3] - q[k] * q[3]) / 255.0;
            diff += std::abs(p[3] - q[3]);
            mass += p[3] * 4.0;
        }
    }
    round_ = mass > 0.0 && diff < 0.03 * mass ? 1 : 0;
    return round_ == 1;
}

bool Texture::solidIn(int x0, int y0, int x1, int y1, Color4B& colour) {
    for (const SolidPart& p : solidParts_) {
        if (p.x0 == x0 && p.y0 == y0 && p.x1 == x1 && p.y1 == y1) {
            colour = p.colour;
            return p.solid;
        }
    }
    if (x0 < 0 || y0 < 0 || x1 > width_ || y1 > height_ || x1 <= x0 || y1 <= y0 || isTarget_ ||
        !keepPixels() || surface_->format->format != SDL_PIXELFORMAT_RGBA32) {
        return false;
    }
    // RGBA32: the bytes of a pixel are red, green, blue and alpha in that order.
    const auto* pixels = static_cast<const uint8_t*>(surface_->pixels);
    const uint8_t* first = pixels + static_cast<size_t>(y0) * surface_->pitch + x0 * 4;
    bool solid = true;
    for (int y = y0; solid && y < y1; ++y) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * surface_->pitch;
        for (int x = x0; solid && x < x1; ++x) solid = std::memcmp(row + x * 4, first, 4) == 0;
    }
    constexpr size_t kMostParts = 16;
    if (solidParts_.size() >= kMostParts) solidParts_.erase(solidParts_.begin());
    colour = Color4B(first[0], first[1], first[2], first[3]);
    solidParts_.push_back(SolidPart{x0, y0, x1, y1, solid, colour});
    return solid;
}

Texture* Texture::frame(int widthPx, int heightPx, int step) {
    if (widthPx <= 0 || heightPx <= 0 || widthPx > 1024 || heightPx > 1024 || !keepPixels()) {
        return nullptr;
    }
    step = ((step % kTurnSteps) + kTurnSteps) % kTurnSteps;
    if (step != 0 && looksRound()) step = 0;
    const uint64_t key = static_cast<uint64_t>(widthPx) << 16 |
                         static_cast<uint64_t>(heightPx) << 5 | static_cast<uint64_t>(step);
    auto it = frames_.find(key);
    if (it != frames_.end()) {
        it->second.used = ++frameClock_;
        return it->second.picture;
    }
    SDL_Surface* pixels = makeFrame(widthPx, heightPx, step);
    Texture* t = pixels ? createFromSurface(pixels, name_) : nullptr;
    if (t) keepMade(frames_, frameBytes_, madeBytesBound(), key, t, ++frameClock_);
    return t;
}

size_t Texture::madeBytesBound() const {
    // The same frames take the square of the density more bytes on a denser window: a burst's
    // frames at 1080 x 1920 would not fit the bound of 720 x 1280, and be made again every frame.
    const double k = std::max(1.0f, contentScale_);
    return static_cast<size_t>(static_cast<double>(kFrameBytes) * k * k);
}

void Texture::keepMade(std::unordered_map<uint64_t, Frame>& made, size_t& bytes, size_t bound,
                       uint64_t key, Texture* copy, uint64_t now) {
    const auto size = [](const Texture* f) {
        return static_cast<size_t>(f->width_) * static_cast<size_t>(f->height_) * 4;
    };
    // The copies used longest ago make room: a burst's sizes and turns come round again within
    // a few frames, the last burst's seldom.
    bytes += size(copy);
    while (bytes > bound && !made.empty()) {
        auto oldest = made.begin();
        for (auto f = made.begin(); f != made.end(); ++f) {
            if (f->second.used < oldest->second.used) oldest = f;
        }
        bytes -= size(oldest->second.picture);
        oldest->second.picture->release();
        made.erase(oldest);
    }
    made.emplace(key, Frame{copy, now});
}

Texture* Texture::scaledPart(int widthPx, int heightPx, int x, int y, int w, int h) {
    if (widthPx == width_ && heightPx == height_ && x == 0 && y == 0 && w == width_ &&
        h == height_) {
        return this;
    }
    if (widthPx <= 0 || heightPx <= 0 || widthPx > 8191 || heightPx > 8191 || x < 0 || y < 0 ||
        w <= 0 || h <= 0 || x + w > widthPx || y + h > heightPx || !keepPixels()) {
        return nullptr;
    }
    // By scaled size and place (13 bits each); a part of another size there takes its slot.
    const uint64_t key = static_cast<uint64_t>(widthPx) << 39 |
                         static_cast<uint64_t>(heightPx) << 26 | static_cast<uint64_t>(x) << 13 |
                         static_cast<uint64_t>(y);
    auto it = parts_.find(key);
    if (it != parts_.end() && it->second.picture->width_ == w && it->second.picture->height_ == h) {
        it->second.used = ++frameClock_;
        return it->second.picture;
    }
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) return nullptr;
    // Bilinear, pixel centres onto pixel centres as for the whole picture scaled, edges held.
    const SDL_Surface* src = surface_;
    std::vector<int> column(static_cast<size_t>(w));
    std::vector<unsigned> columnWeight(static_cast<size_t>(w));
    for (int i = 0; i < w; ++i) place(x + i, src->w, widthPx, column[i], columnWeight[i]);
    const auto* pixels = static_cast<const uint8_t*>(src->pixels);
    for (int j = 0; j < h; ++j) {
        int y0 = 0;
        unsigned fy = 0;
        place(y + j, src->h, heightPx, y0, fy);
        const uint8_t* a = pixels + static_cast<size_t>(y0) * src->pitch;
        const uint8_t* b = fy ? a + src->pitch : a;
        auto* to = static_cast<uint8_t*>(out->pixels) + static_cast<size_t>(j) * out->pitch;
        for (int i = 0; i < w; ++i, to += 4) {
            const size_t c0 = static_cast<size_t>(column[i]) * 4;
            const size_t c1 = columnWeight[i] ? c0 + 4 : c0;
            const unsigned f = columnWeight[i], g = 256 - f;
            for (int k = 0; k < 4; ++k) {
                const unsigned top = a[c0 + k] * g + a[c1 + k] * f;
                const unsigned bottom = b[c0 + k] * g + b[c1 + k] * f;
                to[k] = static_cast<uint8_t>((top * (256 - fy) + bottom * fy + 32768) >> 16);
            }
        }
    }
    Texture* t = createFromSurface(out, name_);
    if (!t) return nullptr;
    if (it != parts_.end()) {
        partBytes_ -=
            static_cast<size_t>(it->second.picture->width_) * it->second.picture->height_ * 4;
        it->second.picture->release();
        parts_.erase(it);
    }
    keepMade(parts_, partBytes_, madeBytesBound(), key, t, ++frameClock_);
    return t;
}

void Texture::letGoOfCopies() {
    letGoOfScaledCopies();
    for (auto* made : {&frames_, &parts_}) {
        for (auto& entry : *made) entry.second.picture->release();
        made->clear();
    }
    frameBytes_ = partBytes_ = 0;
}

size_t Texture::pixelBytes() const {
    size_t n =
        surface_ ? static_cast<size_t>(surface_->pitch) * static_cast<size_t>(surface_->h) : 0;
    for (const Texture* t : scaled_) n += t ? t->pixelBytes() : 0;
    for (const auto* made : {&frames_, &parts_}) {
        for (const auto& entry : *made) n += entry.second.picture->pixelBytes();
    }
    return n;
}

SDL_Surface* Texture::pixels() const {
    if (surface_ || !fromFile_ || isTarget_) return surface_;
    SDL_Surface* loaded = toRGBA32(PictureFile::load(name_));
    if (loaded && (loaded->w != width_ || loaded->h != height_) && contentScale_ != 1.0f) {
        // Scaled to the window's density when it was first loaded: scaled so again.
        const float fileScale =
            std::max(1.0f, std::round(static_cast<float>(loaded->w) / unitsWide_));
        loaded = toDensity(loaded, fileScale, contentScale_);
    }
    surface_ = loaded;
    if (surface_ && (surface_->w != width_ || surface_->h != height_)) {
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
    }
    if (!surface_ && !reloadFailed_) {
        klogWarning("Texture: cannot load %s again", name_.c_str());
        reloadFailed_ = true;
    }
    return surface_;
}

bool Texture::keepPixels() {
    keepPixels_ = true;
    return pixels() != nullptr;
}

SDL_Texture* Texture::textureFor(SDL_Renderer* renderer) {
    if (owner_ == renderer && texture_) return texture_;
    if (isTarget_ || !renderer || !pixels()) return nullptr;
    // Only one renderer draws in a running game; a second one (a test, a tool) takes it over.
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTextureFromSurface(renderer, surface_);
    owner_ = texture_ ? renderer : nullptr;
    if (!texture_) {
        if (!uploadFailed_)
            klogWarning("Texture: cannot upload %s: %s", name_.c_str(), SDL_GetError());
        uploadFailed_ = true;
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    // The renderer holds its own copy now; a picture from a file is decoded again if ever needed.
    if (fromFile_ && !keepPixels_) {
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
    }
    return texture_;
}

}  // namespace kovrat
