// The whole engine on the headless back end, set up and taken down in one place: the tests'
// harness, the benchmarks and the screenshot tool all run the game this way.
#pragma once

#include <string>

#include "engine/backend/headless/HeadlessPlatform.h"
#include "engine/base/Point2.h"

namespace kovrat {

class HeadlessEngine {
public:
    // Boots at the given view size in pixels, with the writable directory and the resource folder
    // given (the writable directory must exist).
    HeadlessEngine(int widthPx, int heightPx, const std::string& writableDir,
                   const std::string& resourceDir);
    ~HeadlessEngine();
    HeadlessEngine(const HeadlessEngine&) = delete;
    HeadlessEngine& operator=(const HeadlessEngine&) = delete;

    HeadlessPlatform& platform() { return platform_; }

    // The engine's shared state made ready for a run on some back end (the folders, a fresh
    // settings store, a fresh director) and taken down after it. This harness calls them around
    // its platform; one on another back end (the window benchmark) does the same.
    static void prepareRun(const std::string& writableDir, const std::string& resourceDir);
    static void endRun();

    // Frames at the animation interval, the virtual clock moving with them.
    void frames(int count);
    // A quick tap (down and up within one frame) at a point in design units.
    void tap(const Point2& designPoint);
    // Design units to view pixels, through the director's mapping.
    static void designToPixels(const Point2& designPoint, float& x, float& y);

private:
    HeadlessPlatform platform_;
};

}  // namespace kovrat
