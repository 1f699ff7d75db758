// The start-up baseline: a bare SDL program that opens a window like the game's (720 x 1280 unless
// told otherwise, software renderer, no framebuffer acceleration), clears it, presents it once,
// says how long that took since main began, and leaves. With --loop SECONDS it goes on for that
// long as a plain 60 Hz loop would (the whole window cleared and presented every frame), the
// baseline of the cost of a frame that keeps changing.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    int w = 720, h = 1280;
    double loopSeconds = 0.0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--size") == 0 && std::sscanf(argv[i + 1], "%dx%d", &w, &h) != 2) {
            std::fprintf(stderr, "bare_window: --size wants WIDTHxHEIGHT\n");
            return 2;
        }
        if (std::strcmp(argv[i], "--loop") == 0) loopSeconds = std::atof(argv[i + 1]);
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("bare window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_PumpEvents();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - started;
    std::printf("first frame after %.1f ms\n", ms.count());
    std::fflush(stdout);
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 start = SDL_GetPerformanceCounter();
    Uint64 next = start;
    while (static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency < loopSeconds) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) loopSeconds = 0.0;
        }
        // A colour that changes, so every frame is a new picture.
        const Uint8 c = static_cast<Uint8>((SDL_GetPerformanceCounter() - start) * 64 / frequency);
        SDL_SetRenderDrawColor(renderer, c, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        next += frequency / 60;
        const Uint64 now = SDL_GetPerformanceCounter();
        if (next > now) SDL_Delay(static_cast<Uint32>((next - now) * 1000 / frequency));
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
