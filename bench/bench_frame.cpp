// One frame of the engine (node tree visit of a few hundred sprites and the retained drawing of
// the one that changed, headless) against the same pictures all drawn with plain SDL_Renderer
// calls on the same kind of renderer.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/backend/Renderer.h"
#include "engine/backend/Texture.h"
#include "engine/backend/TextureCache.h"
#include "engine/backend/headless/HeadlessPlatform.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/FileUtils.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace kovrat;

namespace {
constexpr int kSprites = 300;
// The number is filled with i % 8, so pictures 0 to 7 are used. The bare SDL benchmark spells out
// the same path itself, so a change here must be made there too.
const char* const kPicture = "res/skin1/%d-hd.png";

struct Engine {
    // The Director is given this member's address, so an Engine must stay where it was built for
    // as long as it runs.
    HeadlessPlatform platform;
    Scene* scene = nullptr;
    std::vector<Sprite*> sprites;

    Engine() {
        Log::setSink([](const std::string&) {});
        FileUtils::getInstance()->setResourceRoots({KOVRAT_SOURCE_RESOURCES});
        platform.createView("bench", 720, 1280);
        Director* d = Director::getInstance();
        // The Director is a singleton and the benchmark function may be run more than once, so
        // state from an earlier run is dropped first.
        d->reset();
        d->setPlatform(&platform);
        scene = Scene::create();
        Layer* board = Layer::create();
        scene->addChild(board);
        for (int i = 0; i < kSprites; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, kPicture, i % 8);
            Sprite* s = Sprite::create(name);
            // Nine columns 78 apart and rows 38 apart: sprite 10 is in column 1, row 1, at (118,
            // 78).
            s->setPosition(40.0f + (i % 9) * 78.0f, 40.0f + (i / 9) * 38.0f);
            board->addChild(s, i % 3);
            sprites.push_back(s);
        }
        d->runWithScene(scene);
        // One frame runs here so that first-frame work stays out of the timed loop.
        d->mainLoop(0.0);
    }
    // The body runs before the members are destroyed, so the singletons let go of the scene,
    // textures and platform while the platform still exists.
    ~Engine() {
        Director::getInstance()->reset();
        TextureCache::getInstance().removeAll();
        Director::getInstance()->setPlatform(nullptr);
        Log::setSink(nullptr);
    }
};
}  // namespace

static void BM_EngineFrame(benchmark::State& state) {
    Engine e;
    Director* d = Director::getInstance();
    const uint64_t drawnBefore = d->getDrawnFrames();
    int frame = 0;
    for (auto _ : state) {
        // One sprite changes size every frame, as while a ball hops, so every frame is drawn (the
        // part of it that changed): each sprite grows on one round and shrinks back on the next.
        e.sprites[frame % kSprites]->setScale(
            1.0f + 0.1f * static_cast<float>((frame / kSprites) % 2 == 0));
        d->mainLoop(1.0 / 60);
        ++frame;
    }
    state.counters["sprites"] = kSprites;
    // Every frame must have drawn something, or the time measured is that of an idle loop.
    const uint64_t drawn = d->getDrawnFrames() - drawnBefore;
    state.counters["drawn"] =
        benchmark::Counter(static_cast<double>(drawn), benchmark::Counter::kAvgIterations);
    if (drawn < static_cast<uint64_t>(frame)) state.SkipWithError("frames went undrawn");
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

static void BM_BareSdlFrame(benchmark::State& state) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    std::vector<SDL_Texture*> textures;
    for (int c = 0; c < 8; ++c) {
        char name[256];
        std::snprintf(name, sizeof name, "%s/res/skin1/%d-hd.png", KOVRAT_SOURCE_RESOURCES, c);
        SDL_Surface* img = IMG_Load(name);
        textures.push_back(SDL_CreateTextureFromSurface(r, img));
        SDL_SetTextureBlendMode(textures.back(), SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(img);
    }
    int w = 0, h = 0;
    // The size of the first picture is used for all eight.
    SDL_QueryTexture(textures[0], nullptr, nullptr, &w, &h);
    int frame = 0;
    for (auto _ : state) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (int i = 0; i < kSprites; ++i) {
            float scale = (i == frame % kSprites && frame % 2) ? 1.1f : 1.0f;
            // SDL places a rectangle by its top left corner with y growing downwards, so the
            // centre is flipped in the 1280 height and half the scaled size taken off. Sprite 10
            // has its centre at (118, 1202).
            SDL_FRect dst{40.0f + (i % 9) * 78.0f - w * scale / 2,
                          1280 - (40.0f + (i / 9) * 38.0f) - h * scale / 2, w * scale, h * scale};
            SDL_RenderCopyExF(r, textures[i % 8], nullptr, &dst, 0.0, nullptr, SDL_FLIP_NONE);
        }
        // SDL may queue draw calls until the present, so it belongs inside the timing.
        SDL_RenderPresent(r);
        ++frame;
    }
    // Destroying the renderer also frees its textures, so they go first; the surface it draws into
    // goes last.
    for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_BareSdlFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
