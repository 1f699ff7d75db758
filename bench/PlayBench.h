// The play screen of the frame benchmarks, headless or in an SDL window at a chosen size: a
// crowded board on which a ball walks a long route while nine balls burst. Header-only, one copy
// for each benchmark.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessEngine.h"
#include "engine/backend/sdl/SdlPlatform.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "engine/ui/Button.h"
#include "engine/scene/Scene.h"
#include "screens/PlayScreen.h"
#include "services/AppUtil.h"
#include "services/GameServices.h"
#include "services/SoundManager.h"
#include "support/PlayProbe.h"

namespace kbench {

using namespace kovrat;

// Where a player's finger lands on a button, in design units.
inline Point2 centreOf(Button* b) {
    const Rect box = b->getBoundingBox();
    return b->getParent()->convertToWorldSpace(Point2(box.getMidX(), box.getMidY()));
}

// A crowded board: '.' empty, '0'..'7' balls, 'a'..'h' preview balls. Its free cells make a
// winding route of 48 steps (0.48 s) from the ball at the top-left to the bottom-right corner.
// Once the ball is on its way, the nine balls of kBursts burst.
const char* const kBoard[9] = {
    "0....a...",  //
    "12345670.",  //
    "......b..",  //
    ".76543210",  //
    "...c.....",  //
    "01234567.",  //
    ".........",  //
    ".12345670",  //
    ".........",  //
};
const int kBursts[9][2] = {{1, 1}, {1, 4}, {1, 7}, {3, 2}, {3, 5}, {5, 1}, {5, 4}, {5, 7}, {7, 3}};

VariantVector recordOfBoard() {
    VariantVector record;
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 9; ++c) {
            char ch = kBoard[r][c];
            VariantMap m;
            if (ch >= '0' && ch <= '7') {
                m["TYPE"] = static_cast<int>(BALL);
                m["NUM"] = ch - '0';
            } else if (ch >= 'a' && ch <= 'h') {
                m["TYPE"] = static_cast<int>(NEXT);
                m["NUM"] = ch - 'a';
            } else {
                m["TYPE"] = static_cast<int>(EMPTY);
                m["NUM"] = 0;
            }
            record.push_back(Variant(m));
        }
    }
    return record;
}

// The engine on the desktop's back end, as the desktop program sets it up: a window of the given
// size with SDL's software renderer (as --renderer software), each frame presented to it. Frames
// run back to back at the animation interval of game time, and taps are handed to the director
// as if they had come from the window.
class WindowEngine {
public:
    // Whether the window opened (a display is needed).
    bool ok = false;

    WindowEngine(int widthPx, int heightPx, const std::string& writableDir,
                 const std::string& resourceDir)
        : platform_(options(widthPx, heightPx)) {
        HeadlessEngine::prepareRun(writableDir, resourceDir);
        if (!platform_.createView("Kovrat", widthPx, heightPx)) return;
        Director* d = Director::getInstance();
        d->setPlatform(&platform_);
        d->setView(View::create("Kovrat"));
        ok = true;
    }
    ~WindowEngine() { HeadlessEngine::endRun(); }
    WindowEngine(const WindowEngine&) = delete;
    WindowEngine& operator=(const WindowEngine&) = delete;

    SdlPlatform& platform() { return platform_; }

    void frames(int count) {
        Director* d = Director::getInstance();
        const double dt = d->getAnimationInterval();
        for (int i = 0; i < count; ++i) d->mainLoop(dt);
    }
    void tap(const Point2& designPoint) {
        float x, y;
        Director::getInstance()->designToPixels(designPoint, x, y);
        platform_.push(InputEvent::Kind::TouchBegan, x, y);
        platform_.push(InputEvent::Kind::TouchEnded, x, y);
        frames(1);
    }
    void pressKey(Key key) {
        platform_.push(InputEvent::Kind::KeyDown, 0, 0, key);
        frames(1);
    }

private:
    // The window's own events, then the made-up touches.
    class TappedPlatform : public SdlPlatform {
    public:
        using SdlPlatform::SdlPlatform;
        void push(InputEvent::Kind kind, float x, float y, Key key = Key::None) {
            InputEvent e;
            e.kind = kind;
            e.x = x;
            e.y = y;
            e.key = key;
            touches_.push_back(e);
        }
        void pollEvents(std::vector<InputEvent>& out) override {
            SdlPlatform::pollEvents(out);
            out.insert(out.end(), touches_.begin(), touches_.end());
            touches_.clear();
        }

    private:
        std::vector<InputEvent> touches_;
    };
    static SdlPlatform::Options options(int widthPx, int heightPx) {
        SdlPlatform::Options o;
        o.widthPx = widthPx;
        o.heightPx = heightPx;
        o.renderer = SdlPlatform::RendererKind::Software;
        return o;
    }
    TappedPlatform platform_;
};

// The engine as the game runs it, on the headless back end, or in a window.
struct Game {
    std::string dataDir;
    std::unique_ptr<HeadlessEngine> engine;  // null in a window
    std::unique_ptr<WindowEngine> window;    // null headless
    std::unique_ptr<GameServices> services;  // this run's, as a runner builds them
    PlayScreen* screen = nullptr;
    int warmFrames = 8;

    // fullRedraw: every frame whole, on the old drawing paths. inWindow: on the SDL back end in a
    // window of the display (the program leaves when none can be opened).
    explicit Game(int width = 720, int height = 1280, bool fullRedraw = false,
                  bool inWindow = false) {
        Log::setSink([](const std::string&) {});
        char pattern[] = "/tmp/kovrat-bench-XXXXXX";
        dataDir = std::string(mkdtemp(pattern)) + "/";
        if (inWindow) {
            window =
                std::make_unique<WindowEngine>(width, height, dataDir, KOVRAT_SOURCE_RESOURCES);
            if (!window->ok) {
                std::fprintf(stderr, "bench: cannot open a window (is DISPLAY set?)\n");
                std::exit(1);
            }
        } else {
            engine =
                std::make_unique<HeadlessEngine>(width, height, dataDir, KOVRAT_SOURCE_RESOURCES);
        }
        services = std::make_unique<GameServices>();
        Director* d = Director::getInstance();
        d->setDesignResolutionSize(720, 1280, ResolutionPolicy::FIXED_WIDTH);
        d->setFullRedraw(fullRedraw);
        d->runWithScene(PlayScreen::createScene());
        d->mainLoop(0.0);
        screen = PlayScreen::gI();
        if (!screen || ktest::PlayProbe(screen).cellCount() != 81) {
            std::fprintf(stderr, "bench: the play screen did not start\n");
            std::exit(1);
        }
    }

    ~Game() {
        Director::getInstance()->reset();
        services.reset();
        engine.reset();
        window.reset();
        Log::setSink(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    LineCell* cell(int row, int column) const { return ktest::PlayProbe(screen).cell(row, column); }

    void frame() {
        if (engine) {
            engine->frames(1);
        } else {
            window->frames(1);
        }
    }
    // A quick tap at a point in design units.
    void tap(const Point2& designPoint) {
        if (engine) {
            engine->tap(designPoint);
        } else {
            window->tap(designPoint);
        }
    }

    // The board from kBoard and nothing moving.
    void setBoard() {
        Random::seed(7);
        ktest::PlayProbe(screen).setRecord(recordOfBoard());
        frame();
    }
    // The ball at the top-left is sent to the bottom-right corner.
    void walk() {
        ktest::PlayProbe probe(screen);
        screen->touchCell(probe.cell(0));
        screen->touchCell(probe.cell(80));
    }
    void burst() {
        for (const auto& b : kBursts) cell(b[0], b[1])->effectDestroy();
    }
    // The board from kBoard, the walking ball and the nine bursts, then the warm-up frames.
    void restart() {
        setBoard();
        walk();
        burst();
        if (engine) engine->platform().audio().clearRecord();
        for (int i = 0; i < warmFrames; ++i) frame();
    }
};

}  // namespace kbench
