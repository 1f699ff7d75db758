// 300 sprite-sized textured quads per frame into a headless 720 x 1280 software renderer: through
// the engine's Renderer, and as plain SDL_RenderCopyEx calls (the bare-SDL baseline).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/backend/Renderer.h"
#include "engine/backend/Texture.h"

namespace {

constexpr int kViewW = 720;
constexpr int kViewH = 1280;
constexpr int kSprites = 300;
constexpr int kSpriteSize = 64;

// A ball-like sprite: an opaque disc with a soft edge on a transparent square.
SDL_Surface* makeSprite() {
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, kSpriteSize, kSpriteSize, 32, SDL_PIXELFORMAT_RGBA32);
    const float c = kSpriteSize / 2.0f;
    for (int y = 0; y < kSpriteSize; ++y) {
        auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < kSpriteSize; ++x) {
            float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
            float a = std::fmin(1.0f, std::fmax(0.0f, c - d));
            uint8_t* p = row + x * 4;
            p[0] = 230;
            p[1] = static_cast<uint8_t>(60 + y * 2);
            p[2] = static_cast<uint8_t>(40 + x * 2);
            p[3] = static_cast<uint8_t>(a * 255.0f);
        }
    }
    return s;
}

struct Sprite {
    float x, y;  // centre in pixels, y down
    float angleDegrees;
    float size;  // in pixels
};

enum Variant { kUpright = 0, kTurned = 1, kScaled = 2 };

// Positions spread over the view like a board full of balls; turned, or scaled as in a window
// smaller than the design (1080 pixels high for 1280 units), when asked.
std::vector<Sprite> layout(int variant) {
    std::vector<Sprite> sprites;
    for (int i = 0; i < kSprites; ++i) {
        const int col = i % 15, row = i / 15;
        sprites.push_back({24.0f + col * 45.5f + (row % 2) * 11.0f, 40.0f + row * 60.0f,
                           variant == kTurned ? static_cast<float>((i * 37) % 360) : 0.0f,
                           variant == kScaled ? kSpriteSize * 1080.0f / 1280.0f
                                              : static_cast<float>(kSpriteSize)});
    }
    return sprites;
}

struct Scene {
    explicit Scene(int variant) : sprites(layout(variant)) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kViewW, kViewH, 32, SDL_PIXELFORMAT_RGBA32);
        sdl = SDL_CreateSoftwareRenderer(surface);
        texture = kovrat::Texture::createFromSurface(makeSprite(), "sprite");
    }
    ~Scene() {
        texture->release();
        kovrat::Texture::forgetRenderer(sdl);
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    SDL_Surface* surface;
    SDL_Renderer* sdl;
    kovrat::Texture* texture;
    std::vector<Sprite> sprites;
};

void BM_RendererQuads(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    kovrat::Renderer renderer(scene.sdl);
    renderer.setView(1.0f, static_cast<float>(kViewH));
    const kovrat::Point2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const kovrat::Color4B white{255, 255, 255, 255};
    for (auto _ : state) {
        renderer.clear({30, 30, 40, 255});
        for (const Sprite& s : scene.sprites) {
            // What a sprite node does: its corners through its transform, in design units.
            const float a = s.angleDegrees * static_cast<float>(M_PI) / 180.0f;
            const float cs = std::cos(a), sn = std::sin(a);
            const float cx = s.x, cy = kViewH - s.y, half = s.size / 2.0f;
            kovrat::Point2 corners[4];
            const float dx[4] = {-half, half, half, -half}, dy[4] = {-half, -half, half, half};
            for (int k = 0; k < 4; ++k) {
                corners[k] = {cx + dx[k] * cs - dy[k] * sn, cy + dx[k] * sn + dy[k] * cs};
            }
            renderer.drawQuad(scene.texture, corners, uv, white);
        }
        SDL_RenderFlush(scene.sdl);
    }
    state.counters["quads/s"] = benchmark::Counter(static_cast<double>(kSprites),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SdlRenderCopyEx(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    SDL_Texture* texture = scene.texture->textureFor(scene.sdl);
    for (auto _ : state) {
        SDL_SetRenderDrawColor(scene.sdl, 30, 30, 40, 255);
        SDL_RenderClear(scene.sdl);
        for (const Sprite& s : scene.sprites) {
            const SDL_FRect dst{s.x - s.size / 2.0f, s.y - s.size / 2.0f, s.size, s.size};
            // SDL turns clockwise on screen; the engine's angle turns counter-clockwise.
            SDL_RenderCopyExF(scene.sdl, texture, nullptr, &dst, -s.angleDegrees, nullptr,
                              SDL_FLIP_NONE);
        }
        SDL_RenderFlush(scene.sdl);
    }
    state.counters["quads/s"] = benchmark::Counter(static_cast<double>(kSprites),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

// Argument 0: upright sprites at their size (the board); 1: every sprite turned; 2: upright and
// scaled down.
BENCHMARK(BM_RendererQuads)->DenseRange(kUpright, kScaled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlRenderCopyEx)->DenseRange(kUpright, kScaled)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
