// Engine start and stop for tests, and the input and clock helpers.
#include "support/Harness.h"

#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "services/GameServices.h"

using namespace kovrat;

namespace ktest {

// Returns the new directory with a trailing '/', or an empty string when it can't be created.
// mkdtemp overwrites the six X's in place, so it needs a writable, null-terminated copy of the
// pattern.
std::string Harness::makeTempDir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return std::string();
    return std::string(buf.data()) + "/";
}

Harness::Harness(int widthPx, int heightPx, uint32_t seed) : width_(widthPx), height_(heightPx) {
    // The sink and the seed are set before boot(), so lines logged during start-up are kept and
    // draws made there repeat for the same seed.
    Log::setSink([this](const std::string& line) { log_.push_back(line); });
    dataDir_ = makeTempDir("kovrat-test-");
    Random::seed(seed);
    boot();
}

Harness::Harness(int widthPx, int heightPx, uint32_t seed, const std::string& dataDir)
    : width_(widthPx), height_(heightPx), dataDir_(dataDir), ownsDataDir_(false) {
    Log::setSink([this](const std::string& line) { log_.push_back(line); });
    Random::seed(seed);
    boot();
}

// The sink stays until shutdown() is over, so teardown lines still reach log_; it must then go,
// because it holds this object's pointer.
Harness::~Harness() {
    shutdown();
    Log::setSink(nullptr);
    std::error_code ec;
    // Only a directory made here is deleted, after the engine has gone. The error_code form
    // reports a failed removal without throwing from the destructor.
    if (ownsDataDir_ && !dataDir_.empty()) std::filesystem::remove_all(dataDir_, ec);
}

void Harness::boot() {
    engine_ = std::make_unique<HeadlessEngine>(width_, height_, dataDir_, KOVRAT_SOURCE_RESOURCES);
    services_ = std::make_unique<GameServices>();
}

void Harness::shutdown() {
    // The screens hold on to the services: they go first, then the services, then the engine.
    if (engine_) Director::getInstance()->reset();
    services_.reset();
    engine_.reset();
}

// Keeps dataDir_ and the collected log, and doesn't seed Random again.
void Harness::restart() {
    shutdown();
    boot();
}

size_t Harness::countLog(const std::string& exact) const {
    size_t n = 0;
    for (const std::string& l : log_) n += (l == exact);
    return n;
}

bool Harness::logContains(const std::string& part) const {
    for (const std::string& l : log_) {
        if (l.find(part) != std::string::npos) return true;
    }
    return false;
}

std::vector<std::string> Harness::sounds() const {
    std::vector<std::string> out;
    std::string root = std::string(KOVRAT_SOURCE_RESOURCES) + "/";
    for (const std::string& path : engine_->platform().audio().playedEffects()) {
        // A path under the resource root loses that prefix, so root + "sound/click.wav" gives
        // "sound/click.wav"; any other path is returned whole.
        out.push_back(path.compare(0, root.size(), root) == 0 ? path.substr(root.size()) : path);
    }
    return out;
}

// The platform queue takes pixels, hence the conversion from design units. The event is only
// queued by the push; the frame after it lets the engine handle it.
void Harness::touch(InputEvent::Kind kind, float x, float y, int id) {
    float px, py;
    HeadlessEngine::designToPixels(Point2(x, y), px, py);
    platform().pushTouch(kind, px, py, id);
    frames(1);
}

void Harness::touchDown(float x, float y, int id) {
    touch(InputEvent::Kind::TouchBegan, x, y, id);
}

void Harness::touchMove(float x, float y, int id) {
    touch(InputEvent::Kind::TouchMoved, x, y, id);
}

void Harness::touchUp(float x, float y, int id) {
    touch(InputEvent::Kind::TouchEnded, x, y, id);
}

void Harness::tap(float x, float y) {
    engine_->tap(Point2(x, y));
}

// A null node is ignored without failing the test. The bounding box is in the parent's
// coordinates, so the parent converts its centre; without a parent the box already counts as world
// space.
void Harness::tapNode(const Node* node) {
    if (!node) return;
    Rect box = node->getBoundingBox();
    Point2 world =
        node->getParent()
            ? node->getParent()->convertToWorldSpace(Point2(box.getMidX(), box.getMidY()))
            : Point2(box.getMidX(), box.getMidY());
    tap(world.x, world.y);
}

void Harness::pressBack() {
    InputEvent back;
    back.kind = InputEvent::Kind::Back;
    platform().pushEvent(back);
    frames(1);
}

void Harness::pressKey(Key key, int mods) {
    platform().pushKey(key, mods);
    frames(1);
}

void Harness::pressKeys(std::initializer_list<Key> keys) {
    for (Key k : keys) pressKey(k);
}

void Harness::hover(float x, float y) {
    touch(InputEvent::Kind::MouseMoved, x, y, 0);
}

void Harness::rightClick(float x, float y) {
    touch(InputEvent::Kind::SecondaryClick, x, y, 0);
}

void Harness::frames(int count) {
    engine_->frames(count);
}

void Harness::advance(double seconds) {
    double dt = Director::getInstance()->getAnimationInterval();
    // Rounds to the nearest frame: at an interval of 1/60 s, 0.5 s runs 30 frames, and 0.005 s
    // (0.3 of a frame) runs none.
    frames(static_cast<int>(std::lround(seconds / dt)));
}

Scene* Harness::runningScene() const {
    return Director::getInstance()->getRunningScene();
}

void Harness::runScene(Scene* scene) {
    Director::getInstance()->runWithScene(scene);
    // A step of zero seconds runs the loop once without moving the scene's clock on.
    Director::getInstance()->mainLoop(0.0);
}

bool Harness::screenshot(const std::string& path) {
    return engine_->platform().saveScreenshot(path);
}

}  // namespace ktest
