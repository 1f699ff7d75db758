// The browser program: the game on SDL's canvas, one frame per animation frame of the page, the
// data folder kept in the page's lasting storage (web/pre.js mounts and loads it before main).
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <string>
#include <vector>

#include "app/GameApp.h"
#include "engine/backend/Renderer.h"
#include "engine/backend/sdl/SdlPlatform.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/runtime/AtomicFile.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/FileUtils.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/runtime/View.h"
#include "platform/DesktopPlatformHelper.h"
#include "screens/Notice.h"
#include "services/GameServices.h"
#include "web/WebPlatformHelper.h"

using namespace kovrat;

namespace {

// Where the page puts things (web/pre.js and the packaged resources agree on these).
const char* const kResources = "/resources/";
const char* const kDataFolder = "/data/";
const char* const kOtherTab = "the game is open in another tab";

GameApp* gApp = nullptr;

// Info lines to the console's log, warnings and errors to its own levels: a page's console is
// where a player's bug report starts.
void logToConsole(LogLevel level, const std::string& line) {
    const int flags = level == LogLevel::Error     ? EM_LOG_CONSOLE | EM_LOG_ERROR
                      : level == LogLevel::Warning ? EM_LOG_CONSOLE | EM_LOG_WARN
                                                   : EM_LOG_CONSOLE;
    emscripten_log(flags, "%s", line.c_str());
}

void runFrame() {
    const double started = emscripten_get_now();
    const bool running = gApp && gApp->frame();
    // The main thread's time of each frame, for the page's bench (web/pre.js keeps the last ones).
    EM_ASM({ Module.kovratFrameDone($0, $1); }, started, emscripten_get_now() - started);
    if (!running) {
        // The exit button: a page cannot close itself, so it says the game has ended and offers
        // to start again.
        emscripten_cancel_main_loop();
        SettingsStore::getInstance()->flush();
        klog("The game has ended; reload the page to play again");
        EM_ASM(if (Module.kovratEnded) Module.kovratEnded(););
    }
}

// The canvas's size in CSS pixels: the window the game is laid out in.
void canvasSize(int& width, int& height) {
    double w = 0, h = 0;
    emscripten_get_element_css_size("#canvas", &w, &h);
    width = w >= 1 ? static_cast<int>(w) : 720;
    height = h >= 1 ? static_cast<int>(h) : 1280;
}

void sendAppEvent(Uint32 type) {
    SDL_Event event{};
    event.type = type;
    SDL_PushEvent(&event);
}

}  // namespace

// Called by the page (web/pre.js).
extern "C" {

// The page was hidden (another tab, the phone's home screen) or shown again. Hidden, a frame runs
// at once: a hidden page gets no animation frames, and the game must stop its clock and store
// it now, as it does when sent to the background on a phone.
EMSCRIPTEN_KEEPALIVE void kovrat_page_visibility(int hidden) {
    sendAppEvent(hidden ? SDL_APP_WILLENTERBACKGROUND : SDL_APP_DIDENTERFOREGROUND);
    if (hidden && gApp) gApp->frame();
}

// The page is going away (closed, reloaded, navigated from): what the game still holds is
// written now; the page then copies the folder to its lasting storage.
EMSCRIPTEN_KEEPALIVE void kovrat_page_hide() {
    kovrat_page_visibility(1);
    SettingsStore::getInstance()->flush();
}

// Another tab of the game takes the folder (web/pre.js): this one writes what it holds, stops as
// when hidden, and saves nothing more.
EMSCRIPTEN_KEEPALIVE void kovrat_hand_over() {
    kovrat_page_hide();
    SettingsStore::getInstance()->handOverFolder(kOtherTab);
}

}  // extern "C"

EM_JS(int, kovrat_storage_refused, (), { return Module.kovratStorageRefused ? 1 : 0; });
EM_JS(int, kovrat_canvas_keeps_pixels, (), {
    var gl = Module.canvas && Module.canvas.getContext('webgl');
    var attributes = gl && gl.getContextAttributes();
    return attributes && attributes.preserveDrawingBuffer ? 1 : 0;
});
EM_JS(int, kovrat_folder_taken, (), { return Module.kovratFolderTaken ? 1 : 0; });
EM_JS(void, kovrat_data_written, (const char* path), {
    if (Module.kovratDataWritten) Module.kovratDataWritten(UTF8ToString(path));
});

int main() {
    Log::setLevelSink(logToConsole);
    FileUtils* fu = FileUtils::getInstance();
    fu->setResourceRoots({kResources});
    fu->setWritablePath(kDataFolder);
    Random::seedFromClock();
    // Every completed write reaches the page's lasting storage: the settings and the games list
    // both go through AtomicFile.
    AtomicFile::setDoneHook([](const std::string& path) { kovrat_data_written(path.c_str()); });
    // Taken by a newer tab while this one was loading: it plays what it read, and saves nothing.
    if (kovrat_folder_taken()) SettingsStore::getInstance()->handOverFolder(kOtherTab);
    PlatformHelper::s_platformhelper = new WebPlatformHelper();
    DesktopPlatformHelper::setNoticeSink([](const std::string& text) { Notice::post(text); });

    SdlPlatform::Options sdl;
    canvasSize(sdl.widthPx, sdl.heightPx);
    // WebGL: SDL's test for a GPU device looks for one the page cannot see.
    sdl.renderer = SdlPlatform::RendererKind::Accelerated;
    sdl.vsync = false;  // the page's animation frames pace the loop
    sdl.typedText = false;
    static SdlPlatform platform(sdl);
    if (!platform.createView("Kovrat", sdl.widthPx, sdl.heightPx)) {
        klogError("Kovrat cannot draw in this browser: %s", SDL_GetError());
        return 1;
    }
    // The page made the canvas's context to keep its pixels (web/index.html), where it could.
    if (kovrat_canvas_keeps_pixels() && platform.getRenderer()) {
        platform.getRenderer()->setWindowKeepsPixels(true);
    }
    Director* d = Director::getInstance();
    d->setPlatform(&platform);
    d->setView(View::create("Kovrat"));

    // The game's services of the page's one run, as the desktop runner builds them.
    static GameServices services;
    gApp = new GameApp();
    if (!gApp->launch()) {
        klogError("Kovrat could not start");
        return 1;
    }
    if (kovrat_storage_refused()) {
        Notice::post("This browser keeps no data: the game will not be kept");
    }
    // 0: at the page's own frame rate; the stack is kept (main returns into the loop).
    emscripten_set_main_loop(runFrame, 0, 0);
    return 0;
}
