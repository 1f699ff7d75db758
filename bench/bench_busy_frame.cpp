// The busiest frame of the play screen, headless at 720 x 1280: a ball walks across the board while
// nine balls burst, with every particle effect running, each frame drawn whole on the old drawing
// paths (--full-redraw: the engine's own cost against plain SDL calls; bench_frames compares the
// drawing paths). Against it, the very same pictures drawn
// with plain SDL_Renderer calls on the same kind of software renderer surface.
//
// What the engine drew is taken down by wrapping SDL_RenderGeometryRaw (the one call the engine
// draws with) and SDL_CreateTextureFromSurface (to know each texture's pixels) at link time; see
// bench/CMakeLists.txt. The plain side replays that list: single pictures as SDL_RenderCopyF (or
// SDL_RenderCopyExF when flipped or turned), filled rectangles as SDL_RenderFillRectF and particle
// batches as SDL_RenderGeometry, with textures of its own made from the same pixels.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "PlayBench.h"
#include "engine/backend/headless/HeadlessEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "screens/PlayScreen.h"
#include "services/AppUtil.h"
#include "services/SoundManager.h"
#include "support/PlayProbe.h"

using namespace kovrat;

// What one engine draw call asked SDL for.
struct DrawCall {
    SDL_Texture* texture;  // the engine's; null for a fill
    SDL_BlendMode blend;
    std::vector<float> xy;
    std::vector<SDL_Color> color;
    std::vector<float> uv;
    std::vector<int> indices;
};

namespace {
std::vector<DrawCall>* g_record = nullptr;
std::unordered_map<SDL_Texture*, SDL_Surface*> g_pixels;
}  // namespace

extern "C" {
int __real_SDL_RenderGeometryRaw(SDL_Renderer*, SDL_Texture*, const float*, int, const SDL_Color*,
                                 int, const float*, int, int, const void*, int, int);
SDL_Texture* __real_SDL_CreateTextureFromSurface(SDL_Renderer*, SDL_Surface*);

int __wrap_SDL_RenderGeometryRaw(SDL_Renderer* renderer, SDL_Texture* texture, const float* xy,
                                 int xyStride, const SDL_Color* color, int colorStride,
                                 const float* uv, int uvStride, int vertices, const void* indices,
                                 int indexCount, int indexSize) {
    if (g_record) {
        DrawCall d;
        d.texture = texture;
        d.blend = SDL_BLENDMODE_BLEND;
        if (texture) {
            SDL_GetTextureBlendMode(texture, &d.blend);
        } else {
            SDL_GetRenderDrawBlendMode(renderer, &d.blend);
        }
        for (int i = 0; i < vertices; ++i) {
            const auto* p =
                reinterpret_cast<const float*>(reinterpret_cast<const char*>(xy) + i * xyStride);
            const auto* c = reinterpret_cast<const SDL_Color*>(
                reinterpret_cast<const char*>(color) + i * colorStride);
            const auto* t =
                reinterpret_cast<const float*>(reinterpret_cast<const char*>(uv) + i * uvStride);
            d.xy.insert(d.xy.end(), {p[0], p[1]});
            d.color.push_back(*c);
            d.uv.insert(d.uv.end(), {t[0], t[1]});
        }
        if (indices && indexSize == static_cast<int>(sizeof(int))) {
            const int* idx = static_cast<const int*>(indices);
            d.indices.assign(idx, idx + indexCount);
        } else {
            for (int i = 0; i < vertices; ++i) d.indices.push_back(i);
        }
        g_record->push_back(std::move(d));
    }
    return __real_SDL_RenderGeometryRaw(renderer, texture, xy, xyStride, color, colorStride, uv,
                                        uvStride, vertices, indices, indexCount, indexSize);
}

SDL_Texture* __wrap_SDL_CreateTextureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface) {
    SDL_Texture* t = __real_SDL_CreateTextureFromSurface(renderer, surface);
    if (t) {
        // A copy: the engine lets go of a picture's pixels once they are uploaded.
        SDL_Surface*& kept = g_pixels[t];
        if (kept) SDL_FreeSurface(kept);
        kept = SDL_DuplicateSurface(surface);
    }
    return t;
}
}  // extern "C"

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;
// After each restart a few frames run untimed so the bursts are in full swing; the next
// kTimedFrames are measured (the ball still walking in all of them), then the scenario starts
// over.
constexpr int kTimedFrames = 16;

using kbench::Game;

// The plain SDL program's view of the same frames.
struct PlainFrames {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unordered_map<SDL_Texture*, SDL_Texture*> textures;  // engine's → ours
    std::vector<std::vector<DrawCall>> frames;
    std::vector<std::vector<SDL_Vertex>> batches;  // per draw call of particles, made once

    PlainFrames() {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = SDL_CreateSoftwareRenderer(surface);
    }
    ~PlainFrames() {
        for (auto& t : textures) SDL_DestroyTexture(t.second);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }

    SDL_Texture* ours(SDL_Texture* engines) {
        if (!engines) return nullptr;
        auto it = textures.find(engines);
        if (it != textures.end()) return it->second;
        SDL_Texture* t = __real_SDL_CreateTextureFromSurface(renderer, g_pixels.at(engines));
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);  // as the engine's
        textures[engines] = t;
        return t;
    }

    void prepare() {
        for (auto& list : frames) {
            for (DrawCall& d : list) {
                ours(d.texture);
                if (d.indices.size() > 6) {
                    std::vector<SDL_Vertex> v;
                    for (int i : d.indices) {
                        size_t k = static_cast<size_t>(i);
                        v.push_back(SDL_Vertex{{d.xy[2 * k], d.xy[2 * k + 1]},
                                               d.color[k],
                                               {d.uv[2 * k], d.uv[2 * k + 1]}});
                    }
                    batches.push_back(std::move(v));
                }
            }
        }
    }

    // One picture: the quad's corners are bottom-left, bottom-right, top-right, top-left.
    void drawQuad(const DrawCall& d) {
        const float* p = d.xy.data();
        const float* t = d.uv.data();
        const SDL_Color c = d.color[0];
        float ex = p[2] - p[0], ey = p[3] - p[1];  // along the bottom edge
        float fx = p[6] - p[0], fy = p[7] - p[1];  // up the left edge
        float w = std::hypot(ex, ey), h = std::hypot(fx, fy);
        float cx = (p[0] + p[4]) * 0.5f, cy = (p[1] + p[5]) * 0.5f;
        SDL_FRect dst{cx - w * 0.5f, cy - h * 0.5f, w, h};
        if (!d.texture) {
            SDL_SetRenderDrawBlendMode(renderer, d.blend);
            SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
            SDL_RenderFillRectF(renderer, &dst);
            return;
        }
        SDL_Texture* tex = ours(d.texture);
        int tw = 0, th = 0;
        SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
        float u0 = std::min(t[0], t[2]), u1 = std::max(t[0], t[2]);
        float v0 = std::min(t[1], t[7]), v1 = std::max(t[1], t[7]);
        SDL_Rect src{static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(v0 * th)),
                     static_cast<int>(std::lround((u1 - u0) * tw)),
                     static_cast<int>(std::lround((v1 - v0) * th))};
        SDL_SetTextureBlendMode(tex, d.blend);
        SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(tex, c.a);
        int flip = (t[0] > t[2] ? SDL_FLIP_HORIZONTAL : 0) | (t[1] < t[7] ? SDL_FLIP_VERTICAL : 0);
        double angle = std::atan2(ey, ex) * 180.0 / M_PI;
        if (std::fabs(angle) < 1e-3 && flip == 0) {
            SDL_RenderCopyF(renderer, tex, &src, &dst);
        } else {
            SDL_RenderCopyExF(renderer, tex, &src, &dst, angle, nullptr,
                              static_cast<SDL_RendererFlip>(flip));
        }
    }

    void draw(size_t index, size_t& batch) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (const DrawCall& d : frames[index]) {
            if (d.indices.size() > 6) {
                SDL_Texture* tex = ours(d.texture);
                if (tex) SDL_SetTextureBlendMode(tex, d.blend);
                const std::vector<SDL_Vertex>& v = batches[batch++];
                SDL_RenderGeometry(renderer, tex, v.data(), static_cast<int>(v.size()), nullptr, 0);
            } else if (d.xy.size() == 8) {
                drawQuad(d);
            }
        }
        SDL_RenderPresent(renderer);
    }
};

// Records one cycle of engine frames; the plain side replays them.
std::vector<std::vector<DrawCall>> recordCycle(Game& g) {
    std::vector<std::vector<DrawCall>> frames(kTimedFrames);
    g.restart();
    for (int i = 0; i < kTimedFrames; ++i) {
        g_record = &frames[static_cast<size_t>(i)];
        g.frame();
        g_record = nullptr;
    }
    return frames;
}

// Share of pixels whose channels differ by more than a small amount between two surfaces.
double differingPixels(SDL_Surface* a, SDL_Surface* b) {
    long differ = 0;
    for (int y = 0; y < kHeight; ++y) {
        const auto* ra = static_cast<const uint8_t*>(a->pixels) + y * a->pitch;
        const auto* rb = static_cast<const uint8_t*>(b->pixels) + y * b->pitch;
        for (int x = 0; x < kWidth * 4; x += 4) {
            for (int k = 0; k < 3; ++k) {
                if (std::abs(ra[x + k] - rb[x + k]) > 24) {
                    ++differ;
                    break;
                }
            }
        }
    }
    return static_cast<double>(differ) / (kWidth * kHeight);
}

size_t countQuads(const std::vector<std::vector<DrawCall>>& frames, size_t& calls) {
    size_t quads = 0;
    calls = 0;
    for (const auto& f : frames) {
        calls += f.size();
        for (const DrawCall& d : f) quads += d.indices.size() / 6;
    }
    return quads;
}

}  // namespace

static void BM_EngineBusyFrame(benchmark::State& state) {
    Game g(kWidth, kHeight, true);
    auto recorded = recordCycle(g);
    size_t calls = 0;
    size_t quads = countQuads(recorded, calls);
    uint64_t drawnBefore = 0, framesRun = 0;
    int frame = 0;
    for (auto _ : state) {
        if (frame % kTimedFrames == 0) {
            state.PauseTiming();
            g.restart();
            drawnBefore = Director::getInstance()->getDrawnFrames();
            state.ResumeTiming();
        }
        g.frame();
        ++frame;
        ++framesRun;
        if (frame % kTimedFrames == 0 &&
            Director::getInstance()->getDrawnFrames() - drawnBefore != kTimedFrames) {
            state.SkipWithError("a frame of the busy scenario was not drawn");
            break;
        }
        if (frame % kTimedFrames == 0 && !ktest::PlayProbe(g.screen).moveEndPending()) {
            state.SkipWithError("the ball arrived before the last measured frame");
            break;
        }
    }
    state.counters["draw_calls"] = static_cast<double>(calls) / kTimedFrames;
    state.counters["quads"] = static_cast<double>(quads) / kTimedFrames;
}
BENCHMARK(BM_EngineBusyFrame)->Unit(benchmark::kMicrosecond);

static void BM_PlainSdlBusyFrame(benchmark::State& state) {
    PlainFrames plain;
    {
        Game g(kWidth, kHeight, true);
        plain.frames = recordCycle(g);
        plain.prepare();
        // The replay must show what the engine showed.
        size_t batch = 0;
        for (size_t i = 0; i < plain.frames.size(); ++i) plain.draw(i, batch);
        double differ = differingPixels(plain.surface, g.engine->platform().surface());
        state.counters["differing_pixels_pct"] = differ * 100.0;
        if (differ > 0.01) {
            state.SkipWithError("the plain SDL frame does not show what the engine drew");
            return;
        }
    }
    size_t calls = 0;
    size_t quads = countQuads(plain.frames, calls);
    size_t frame = 0, batch = 0;
    for (auto _ : state) {
        if (frame == plain.frames.size()) frame = batch = 0;
        plain.draw(frame++, batch);
    }
    state.counters["draw_calls"] = static_cast<double>(calls) / kTimedFrames;
    state.counters["quads"] = static_cast<double>(quads) / kTimedFrames;
}
BENCHMARK(BM_PlainSdlBusyFrame)->Unit(benchmark::kMicrosecond);

namespace {
double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}
}  // namespace

// Both sides in turn, one scenario cycle each per iteration, on this thread's CPU clock: on a
// shared machine the ratio of the two is steadier than that of two separate runs.
static void BM_BusyFrameEngineOverPlain(benchmark::State& state) {
    PlainFrames plain;
    Game g(kWidth, kHeight, true);
    plain.frames = recordCycle(g);
    plain.prepare();
    double engine = 0.0, bare = 0.0;
    int cycles = 0;
    for (auto _ : state) {
        g.restart();
        double t0 = threadSeconds();
        for (int i = 0; i < kTimedFrames; ++i) g.frame();
        double t1 = threadSeconds();
        size_t batch = 0;
        for (size_t i = 0; i < plain.frames.size(); ++i) plain.draw(i, batch);
        double t2 = threadSeconds();
        engine += t1 - t0;
        bare += t2 - t1;
        ++cycles;
    }
    const double frames = static_cast<double>(cycles) * kTimedFrames;
    state.counters["engine_us"] = engine / frames * 1e6;
    state.counters["plain_us"] = bare / frames * 1e6;
    state.counters["ratio"] = bare > 0.0 ? engine / bare : 0.0;
}
BENCHMARK(BM_BusyFrameEngineOverPlain)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
