// A fresh copy whose first work with SDL is pictures decoded ahead, as the game's start does:
// the pictures named on the command line go to the cache's workers at once. Then it builds the
// conversion that a mono sound needs for a stereo device. Exits 0 when that could be built;
// otherwise prints SDL's reason and exits 1.
#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/backend/TextureCache.h"

using namespace kovrat;

int main(int argc, char** argv) {
    const std::vector<std::string> pictures(argv + 1, argv + argc);
    TextureCache& cache = TextureCache::getInstance();
    cache.preload(pictures);
    for (const std::string& picture : pictures) {
        if (!cache.addImage(picture)) {
            std::printf("could not decode %s\n", picture.c_str());
            return 2;
        }
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, 44100, AUDIO_S16SYS, 2, 44100) < 0) {
        std::printf("%s\n", SDL_GetError());
        return 1;
    }
    cache.removeAll();
    return 0;
}
