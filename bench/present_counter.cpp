// Preloaded into a program by bench/window_bench.py: counts the frames it sends to its window
// (SDL_RenderPresent, and the window-surface updates of the software path) and keeps the count,
// as 8 bytes, at the start of the file named by KOVRAT_PRESENT_COUNT, so that an idle spell can
// be told to have drawn nothing whatever other threads (sound) spent.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {

std::atomic<uint64_t> g_presents{0};

void counted() {
    static const int fd = [] {
        const char* path = std::getenv("KOVRAT_PRESENT_COUNT");
        return path ? open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0600) : -1;
    }();
    const uint64_t n = ++g_presents;
    if (fd >= 0 && pwrite(fd, &n, sizeof n, 0) != static_cast<ssize_t>(sizeof n)) {
        // The count is only a measurement; a failed write leaves the last one.
    }
}

template <typename F>
F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static auto next = real<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
    counted();
    next(renderer);
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
    static auto next = real<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface");
    counted();
    return next(window);
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int numrects) {
    static auto next =
        real<int (*)(SDL_Window*, const SDL_Rect*, int)>("SDL_UpdateWindowSurfaceRects");
    counted();
    return next(window, rects, numrects);
}
}
