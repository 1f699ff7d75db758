// Start and stop of the engine without a window.
#include "engine/backend/headless/HeadlessEngine.h"

#include "engine/backend/TextureCache.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/FileUtils.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/runtime/View.h"
#include "engine/scene/BitmapFont.h"

namespace kovrat {

// Runs the engine on a platform object held as a member, with time moved by hand. The constructor
// clears the state of an earlier run before it hooks its platform and a view into the shared
// director; frames then steps clock and main loop together, and the destructor undoes the set-up
// through endRun. The director is shared, so two of these engines cannot run side by side.
void HeadlessEngine::prepareRun(const std::string& writableDir, const std::string& resourceDir) {
    FileUtils* fu = FileUtils::getInstance();
    fu->setWritablePath(writableDir);
    fu->setResourceRoots({resourceDir});
    SettingsStore::destroyInstance();
    Director::getInstance()->reset();
}

void HeadlessEngine::endRun() {
    Director* d = Director::getInstance();
    d->reset();
    AutoreleasePool::getInstance().drain();
    // Pictures belong to the back end's renderer, which goes with it.
    BitmapFont::purgeCache();
    // Comes after the reset and the drain, so that the cache gives up its references last.
    TextureCache::getInstance().removeAll();
    // The platform is a member destroyed right after this, and the director would keep a dangling
    // pointer.
    d->setPlatform(nullptr);
    SettingsStore::destroyInstance();
}

HeadlessEngine::HeadlessEngine(int widthPx, int heightPx, const std::string& writableDir,
                               const std::string& resourceDir) {
    prepareRun(writableDir, resourceDir);
    Director* d = Director::getInstance();
    platform_.createView("Kovrat", widthPx, heightPx);
    d->setPlatform(&platform_);
    d->setView(View::create("Kovrat"));
}

HeadlessEngine::~HeadlessEngine() {
    endRun();
}

void HeadlessEngine::frames(int count) {
    Director* d = Director::getInstance();
    const double dt = d->getAnimationInterval();
    for (int i = 0; i < count; ++i) {
        // The clock moves by the same step the loop is given, so both agree on the time passed.
        platform_.advanceClock(dt);
        d->mainLoop(dt);
    }
}

void HeadlessEngine::designToPixels(const Point2& p, float& x, float& y) {
    Director::getInstance()->designToPixels(p, x, y);
}

void HeadlessEngine::tap(const Point2& designPoint) {
    float x, y;
    designToPixels(designPoint, x, y);
    // Both events are queued before the single frame runs, so the press and the release fall
    // between the same two frames.
    platform_.pushTouch(InputEvent::Kind::TouchBegan, x, y, 0);
    platform_.pushTouch(InputEvent::Kind::TouchEnded, x, y, 0);
    frames(1);
}

}  // namespace kovrat
