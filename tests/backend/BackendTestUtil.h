// Helpers of the back-end tests: pictures made at run time and colour comparisons. Scratch
// folders and captured log lines come from runtime/TestFiles.h.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "runtime/TestFiles.h"

namespace backend_test {

// A picture whose four quadrants have the given colours (top-left, top-right, bottom-left,
// bottom-right); caller frees it.
inline SDL_Surface* makeQuadrants(int w, int h, kovrat::Color4B tl, kovrat::Color4B tr,
                                  kovrat::Color4B bl, kovrat::Color4B br) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < w; ++x) {
            kovrat::Color4B c = y < h / 2 ? (x < w / 2 ? tl : tr) : (x < w / 2 ? bl : br);
            uint8_t* p = row + x * 4;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    return s;
}

inline SDL_Surface* makeSolid(int w, int h, kovrat::Color4B c) {
    return makeQuadrants(w, h, c, c, c, c);
}

// Writes a picture as PNG and frees it; the path when it worked, else the empty text.
inline std::string writePng(SDL_Surface* surface, const std::string& path) {
    bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return ok ? path : std::string();
}

inline bool near(kovrat::Color4B a, kovrat::Color4B b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

inline std::string str(kovrat::Color4B c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

}  // namespace backend_test
