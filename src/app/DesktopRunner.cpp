// The desktop set-up: resource roots, the writable directory, a window, sound, and the loop.
#include "app/DesktopRunner.h"

#include <cstdio>

#include "app/GameApp.h"
#include "engine/backend/sdl/SdlPlatform.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/runtime/AudioOutput.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/FileUtils.h"
#include "engine/runtime/View.h"

namespace kovrat {

int runDesktop(const CommandLine& options, const std::string& programPath) {
    FileUtils* fu = FileUtils::getInstance();
    if (!options.resourceDir.empty()) {
        fu->setResourceRoots({options.resourceDir});
    } else {
        fu->setResourceRoots(FileUtils::defaultResourceRoots(programPath));
    }
    fu->setWritablePath(options.dataDir.empty() ? FileUtils::defaultWritablePath() : options.dataDir);
    if (fu->fullPathForFilename("res/bg.png").empty()) {
        std::fprintf(stderr, "kovrat: cannot find the game's resources (res/, sound/, ...); "
                             "give their folder with --resources\n");
        return 1;
    }
    Random::seedFromClock();

    SdlPlatform::Options sdl;
    sdl.widthPx = options.widthPx;
    sdl.heightPx = options.heightPx;
    SdlPlatform::parseRendererKind(options.renderer, sdl.renderer);
    SdlPlatform platform(sdl);
    if (!platform.createView("Kovrat", 720, 1280)) {
        std::fprintf(stderr,
                     "kovrat: cannot open a window. Is a display available (DISPLAY or "
                     "WAYLAND_DISPLAY)?\n");
        return 1;
    }
    Director* d = Director::getInstance();
    d->setPlatform(&platform);
    AudioOutput::getInstance()->setDevice(platform.getAudio());
    d->setView(View::create("Kovrat"));

    int status;
    {
        GameApp app;
        status = app.run();
    }
    AudioOutput::getInstance()->setDevice(nullptr);
    d->setPlatform(nullptr);
    return status;
}

}  // namespace kovrat
