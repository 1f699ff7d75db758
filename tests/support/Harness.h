// The headless harness: boots the engine without a window at a chosen size, with a fresh
// writable directory and the game's services built for it (as the desktop runner builds them),
// a seeded or scripted random source, captured log lines and a record of the sounds played. Tests
// tap where a player would tap and advance the clock in whole frames.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessEngine.h"

namespace kovrat {
class Scene;
class Node;
}  // namespace kovrat

class GameServices;

namespace ktest {

class Harness {
public:
    explicit Harness(int widthPx = 720, int heightPx = 1280, uint32_t seed = 1);
    // On a data directory of the caller's, which stays when the harness goes.
    Harness(int widthPx, int heightPx, uint32_t seed, const std::string& dataDir);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    kovrat::HeadlessPlatform& platform() { return engine_->platform(); }
    kovrat::HeadlessAudio& audio() { return engine_->platform().audio(); }
    // The writable directory of this run, ending with '/'.
    const std::string& dataDir() const { return dataDir_; }

    // Log lines written since the start (or the last clearLog).
    const std::vector<std::string>& log() const { return log_; }
    void clearLog() { log_.clear(); }
    size_t countLog(const std::string& exact) const;
    bool logContains(const std::string& part) const;

    // Sounds played, as resource names ("sound/click.wav"), since the last clearSounds.
    std::vector<std::string> sounds() const;
    void clearSounds() { audio().clearRecord(); }

    // A finger goes down and comes up at a point in design units (origin bottom-left).
    void tap(float x, float y);
    void touchDown(float x, float y, int id = 0);
    void touchMove(float x, float y, int id = 0);
    void touchUp(float x, float y, int id = 0);
    // Taps the centre of a node's bounding box as it is on screen.
    void tapNode(const kovrat::Node* node);
    // The phone's back key (Escape on a desktop) is pressed, and one frame passes.
    void pressBack();
    // A key is pressed (with the KEYMOD_* bits given), and one frame passes.
    void pressKey(kovrat::Key key, int mods = kovrat::KEYMOD_NONE);
    // Keys one after another, each with its frame: "press Down Down Return".
    void pressKeys(std::initializer_list<kovrat::Key> keys);
    // The mouse pointer moves there with no button held (design units), and one frame passes.
    void hover(float x, float y);
    // The right mouse button is pressed there, and one frame passes.
    void rightClick(float x, float y);

    // Runs frames at the animation interval for this much time (rounded to whole frames).
    void advance(double seconds);
    void frames(int count);

    kovrat::Scene* runningScene() const;
    // Runs the scene as the first one and lets one frame pass.
    void runScene(kovrat::Scene* scene);
    bool screenshot(const std::string& path);

    // As a restart of the program would: every scene goes, and the settings, the sound switches
    // and the history are read again from the same writable directory.
    void restart();

    static std::string makeTempDir(const std::string& prefix);

private:
    // One touch event at a point in design units, then a frame.
    void touch(kovrat::InputEvent::Kind kind, float x, float y, int id);
    void boot();
    void shutdown();

    std::unique_ptr<kovrat::HeadlessEngine> engine_;
    // The game's services of this run of the engine, as a runner builds them.
    std::unique_ptr<GameServices> services_;
    int width_, height_;
    std::string dataDir_;
    bool ownsDataDir_ = true;
    std::vector<std::string> log_;
};

}  // namespace ktest
