// The desktop set-up: resource roots, the writable directory, a window, sound, and the loop.
#include "app/DesktopRunner.h"

#include <SDL.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/DesktopLog.h"
#include "app/GameApp.h"
#include "app/RunningCopy.h"
#include "engine/backend/TextureCache.h"
#include "engine/backend/sdl/SdlPlatform.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/FileUtils.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/runtime/View.h"
#include "engine/scene/BitmapFont.h"
#include "platform/DesktopPlatformHelper.h"
#include "screens/MenuScreen.h"
#include "screens/Notice.h"
#include "screens/ScreenPictures.h"
#include "services/GameOptions.h"
#include "services/GameServices.h"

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
bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

// SDL's own messages join the game's log, at their level.
void logFromSdl(void*, int, SDL_LogPriority priority, const char* message) {
    if (priority >= SDL_LOG_PRIORITY_ERROR) {
        klogError("SDL: %s", message);
    } else if (priority >= SDL_LOG_PRIORITY_WARN) {
        klogWarning("SDL: %s", message);
    } else {
        klog("SDL: %s", message);
    }
}
// The window as the player left it, under keys of the desktop program's own.
const char* const kWindowX = "KEY_WINDOW_X";
const char* const kWindowY = "KEY_WINDOW_Y";
const char* const kWindowWidth = "KEY_WINDOW_WIDTH";
const char* const kWindowHeight = "KEY_WINDOW_HEIGHT";
const char* const kWindowFullscreen = "KEY_WINDOW_FULLSCREEN";

// What the last run left, unless the player gave a size for this one.
void restorePlacement(const CommandLine& options, SdlPlatform::Options& sdl, int& width,
                      int& height) {
    width = 720;
    height = 1280;
    if (options.widthPx > 0) return;
    SettingsStore* store = SettingsStore::getInstance();
    const int w = store->getIntegerForKey(kWindowWidth, 0);
    const int h = store->getIntegerForKey(kWindowHeight, 0);
    if (w > 0 && h > 0 && w <= 16384 && h <= 16384) {
        width = w;
        height = h;
        sdl.hasPosition = true;
        sdl.x = store->getIntegerForKey(kWindowX, 0);
        sdl.y = store->getIntegerForKey(kWindowY, 0);
    }
    sdl.fullscreen = store->getBoolForKey(kWindowFullscreen, false);
}

void storePlacement(const SdlPlatform& platform) {
    SdlPlatform::Placement p = platform.placement();
    if (p.width <= 0 || p.height <= 0) return;
    SettingsStore* store = SettingsStore::getInstance();
    store->setIntegerForKey(kWindowX, p.x);
    store->setIntegerForKey(kWindowY, p.y);
    store->setIntegerForKey(kWindowWidth, p.width);
    store->setIntegerForKey(kWindowHeight, p.height);
    store->setBoolForKey(kWindowFullscreen, p.fullscreen);
    store->flush();
}

// Labels stay readable: the smallest window shows the layout at the scale of the narrowest window
// (its width over 720, the layout's height at that scale).
void limitWindowSize(SdlPlatform& platform) {
    int w = 0, h = 0;
    platform.getViewSize(w, h);
    if (w <= 0 || h <= 0) return;
    const float layoutHeight = GameApp::visibleHeightFor(720.0f * static_cast<float>(h) / w);
    const float scale = static_cast<float>(GameApp::kNarrowestWindow) / 720.0f;
    platform.setMinimumWindowSize(GameApp::kNarrowestWindow,
                                  static_cast<int>(layoutHeight * scale + 0.5f));
}
// Opening the window may fork a helper (libdbus starts its session bus launcher that way when no
// bus is named). glibc's allocator is ready for that in the child whatever other threads hold; the
// sanitizers' allocators are not: a child forked while a decoder holds one of their locks hangs on
// it before it can exec, leaving the game waiting on it for ever. There the decoding starts once
// the window is open.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kPreloadWhileOpening = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kPreloadWhileOpening = false;
#else
constexpr bool kPreloadWhileOpening = true;
#endif
#else
constexpr bool kPreloadWhileOpening = true;
#endif

void preloadMenuPictures(int windowWidth) {
    TextureCache& cache = TextureCache::getInstance();
    // The director installs the same lookup once it has the window; the decoding starts before.
    cache.setResolver([](const std::string& name) {
        return FileUtils::getInstance()->fullPathForFilename(name);
    });
    // The density the pictures are scaled to on the workers, as the window's width gives it (a
    // window of another shape, fitted later, has them scaled again when they are first shown).
    if (windowWidth > 0) cache.setPixelsPerUnit(static_cast<float>(windowWidth) / 720.0f);
    // All the menu's first frame shows, its focus ring too (decoded on the main thread else).
    cache.preload(ScreenPictures::menu());
}
}  // namespace

int runDesktop(const CommandLine& options, const std::string& programPath,
               std::chrono::steady_clock::time_point started) {
    if (!hasDisplay()) {
        // Said before anything else: the libraries' own complaints would come first otherwise.
        std::fprintf(stderr,
                     "kovrat: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are "
                     "unset): start it from your desktop session, or over ssh with 'ssh -X'\n");
        return 1;
    }
    DesktopLog log(options.verbose);
    SDL_LogSetOutputFunction(logFromSdl, nullptr);
    FileUtils* fu = FileUtils::getInstance();
    if (!options.resourceDir.empty()) {
        fu->setResourceRoots({options.resourceDir});
    } else {
        fu->setResourceRoots(FileUtils::defaultResourceRoots(programPath));
    }
    fu->setWritablePath(options.dataDir);  // empty: the user's data directory
    const std::string folder = fu->getWritablePath();
    // A copy already running on the folder is the one the player wants: it comes to the front,
    // and this one ends before it touches the folder (its settings and log included).
    if (!folder.empty() && RunningCopy::askToRaise(folder)) {
        std::printf("kovrat: the game already runs on %s; its window comes to the front\n",
                    folder.c_str());
        return 0;
    }
    std::unique_ptr<RunningCopy> runningCopy;
    if (!folder.empty()) {
        runningCopy = RunningCopy::listen(folder, [] { SdlPlatform::requestRaise(); });
    }
    // The services of this run, built once: the settings take the folder's lock first, and a copy
    // that does not hold it leaves the running copy's log where it is.
    auto services = std::make_unique<GameServices>();
    const SettingsStore* store = SettingsStore::getInstance();
    // The board chosen on the command line, kept as the options panel keeps a choice.
    if (!options.rules.empty()) GameOptions::setBoard(options.rules);
    log.open(folder, store->holdsFolder() ? std::string() : store->getSaveState().reason);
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
    sdl.iconPath = fu->fullPathForFilename("res/icon.png");
    sdl.typedText = false;  // the game is played with the pointer and keys, never by typing
    int width = 0, height = 0;
    restorePlacement(options, sdl, width, height);
    // The menu's pictures are decoded on other threads while the window opens: the background
    // alone takes about as long as the window's own set-up.
    if (kPreloadWhileOpening) preloadMenuPictures(sdl.widthPx > 0 ? sdl.widthPx : width);
    WatchedSdlPlatform platform(sdl);
    if (!platform.createView("Kovrat", width, height)) {
        std::fprintf(stderr,
                     "kovrat: cannot open a window. Is a display available (DISPLAY or "
                     "WAYLAND_DISPLAY)?\n");
        return 1;
    }
    limitWindowSize(platform);
    if (!kPreloadWhileOpening) preloadMenuPictures(sdl.widthPx > 0 ? sdl.widthPx : width);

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

    // What a share or the store page did, told on the screen.
    DesktopPlatformHelper::setNoticeSink([](const std::string& text) { Notice::post(text); });
    int status;
    {
        GameApp app(options.seed, options.demo);
        app.setRulesOnFirstStart(true);
        status = app.run();
    }
    DesktopPlatformHelper::setNoticeSink(nullptr);
    storePlacement(platform);
    // What the run read goes with it while its renderer is still there, as on the headless back
    // end: the fonts, then the pictures.
    BitmapFont::purgeCache();
    TextureCache::getInstance().removeAll();
    d->setPlatform(nullptr);
    // The last writes asked for reach the disk before the program ends, in the order they were
    // handed over: the game history's (with the services), a new device id's, the settings'.
    services.reset();
    DesktopPlatformHelper::finishWrites();
    SettingsStore::destroyInstance();
    return status;
}

void setUpDesktopHeap() {
#if defined(__GLIBC__) && defined(M_ARENA_MAX)
    // One heap for every thread: the pictures decoded on worker threads at start-up would
    // otherwise each leave a heap of their own behind, close to a megabyte of resident memory.
    mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace kovrat
