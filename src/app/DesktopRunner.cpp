// The desktop set-up: resource roots, the writable directory, a window, sound, and the loop.
#include "app/DesktopRunner.h"

#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include "app/GameApp.h"
#include "engine/backend/TextureCache.h"
#include "engine/backend/sdl/SdlPlatform.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/FileUtils.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/runtime/View.h"
#include "engine/scene/BitmapFont.h"
#include "screens/MenuScreen.h"

namespace kovrat {

namespace {
// The window's back end, calling back once after the first frame has gone to the screen.
class WatchedSdlPlatform : public SdlPlatform {
public:
    using SdlPlatform::SdlPlatform;
    std::function<void()> onFirstPresent;

    void present() override {
        SdlPlatform::present();
        if (!onFirstPresent) return;
        std::function<void()> call = std::move(onFirstPresent);
        onFirstPresent = nullptr;
        call();
    }
};
}  // namespace

int runDesktop(const CommandLine& options, const std::string& programPath,
               std::chrono::steady_clock::time_point started) {
    FileUtils* fu = FileUtils::getInstance();
    if (!options.resourceDir.empty()) {
        fu->setResourceRoots({options.resourceDir});
    } else {
        fu->setResourceRoots(FileUtils::defaultResourceRoots(programPath));
    }
    fu->setWritablePath(options.dataDir);  // empty: the user's data directory
    if (fu->fullPathForFilename("res/bg.png").empty()) {
        std::fprintf(stderr,
                     "kovrat: cannot find the game's resources (res/, sound/, ...); "
                     "give their folder with --resources\n");
        return 1;
    }
    Random::seedFromClock();

    SdlPlatform::Options sdl;
    sdl.widthPx = options.widthPx;
    sdl.heightPx = options.heightPx;
    SdlPlatform::parseRendererKind(options.renderer, sdl.renderer);
    WatchedSdlPlatform platform(sdl);
    if (!platform.createView("Kovrat", 720, 1280)) {
        std::fprintf(stderr,
                     "kovrat: cannot open a window. Is a display available (DISPLAY or "
                     "WAYLAND_DISPLAY)?\n");
        return 1;
    }
    // The menu's pictures are decoded on other threads while the game sets itself up. Only once
    // the window is open: opening it may fork a helper (libdbus starts its session bus launcher
    // that way when no bus is named), and a child forked while a decoder holds an allocator lock
    // hangs on that lock before it can exec, leaving the game waiting on it for ever.
    std::vector<std::string> firstPictures;
    for (const std::string& name : MenuScreen::pictures()) {
        firstPictures.push_back(fu->fullPathForFilename(name));
    }
    TextureCache::getInstance().preload(firstPictures);

    Director* d = Director::getInstance();
    d->setPlatform(&platform);
    d->setView(View::create("Kovrat"));
    d->setFullRedraw(options.fullRedraw);
    if (options.quitAfterFirstFrame) {
        platform.onFirstPresent = [started, d] {
            std::chrono::duration<double, std::milli> ms =
                std::chrono::steady_clock::now() - started;
            std::printf("first frame after %.1f ms\n", ms.count());
            std::fflush(stdout);
            d->end();
        };
    }

    int status;
    {
        GameApp app(options.seed);
        status = app.run();
    }
    // What the run read goes with it while its renderer is still there, as on the headless back
    // end: the fonts, then the pictures.
    BitmapFont::purgeCache();
    TextureCache::getInstance().removeAll();
    d->setPlatform(nullptr);
    // The last save asked for reaches the disk before the program ends.
    SettingsStore::destroyInstance();
    return status;
}

}  // namespace kovrat
