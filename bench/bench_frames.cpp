// The frame table: main-thread CPU time of a frame in each situation of the game, headless with
// SDL's software renderer, at 720 x 1280 and 1080 x 1920, for the old drawing (--full-redraw:
// every frame whole, pictures stretched as they are drawn) and the retained one (only what
// changed, pictures drawn one to one). The two sides run in turn on the same game, several times
// each, on this thread's CPU clock; the medians are printed, with the targets of the rows that
// have one. The ratio is the median of each round's new/old: the machine's speed may change
// between rounds (on a shared machine it does, by half), and an old and a new run next to each
// other see the same speed. Also a whole move, from the tap until the screen is still.
//
// With --window the walk, the busy frame and the whole move are played on the desktop's back end
// instead, in a window of the display (720 x 1280, software renderer, every frame presented to
// the window as the game does): bench/window_bench.py runs it so on its own Xvfb.
//
// Not a Google Benchmark program of its own kind: it takes the usual flags and prints a table.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include <chrono>
#include <thread>

#include "PlayBench.h"
#include "app/GameApp.h"
#include "engine/backend/TextureCache.h"
#include "engine/runtime/FileUtils.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/runtime/TransitionSlideInR.h"
#include "engine/scene/BitmapFont.h"
#include "engine/scene/ParticleSystem.h"
#include "json/JSONUtils.h"
#include "screens/MenuScreen.h"
#include "support/ScreenDriver.h"
#include "services/GameServices.h"

using namespace kovrat;
using kbench::Game;

namespace {

double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The median of the rounds' new/old ratios.
double pairedRatio(const std::vector<double>& old, const std::vector<double>& now) {
    std::vector<double> ratios;
    for (size_t i = 0; i < old.size() && i < now.size(); ++i) {
        if (old[i] > 0) ratios.push_back(now[i] / old[i]);
    }
    return median(ratios);
}

struct Situation {
    const char* name;
    // Brings the game to the situation (untimed).
    std::function<void(Game&)> setup;
    int frames;  // timed frames
    // What the retained drawing must cost at 720 x 1280: mean ms a frame and new/old; 0 for none.
    double targetMs = 0, targetRatio = 0;
};

// At 1080 x 1920 every frame must fit in one of 60 a second.
constexpr double kLargeTargetMs = 16.7;
// A whole move against the old drawing.
constexpr double kMoveTargetRatio = 0.35;

struct Cost {
    double mean = 0, worst = 0;  // ms per frame
};

// A tap where a player's finger would touch a cell.
void tapCell(Game& g, int index) {
    LineCell* c = ktest::PlayProbe(g.screen).cell(index);
    g.tap(c->convertToWorldSpace(Point2(39, 39)));
}

void toPlayScreen(Game& g) {
    Director* d = Director::getInstance();
    if (!PlayScreen::gI()) {
        d->runWithScene(PlayScreen::createScene());
        g.frame();
        g.screen = PlayScreen::gI();
    }
    g.setBoard();
    for (int i = 0; i < 5; ++i) g.frame();
}

void toMenu(Game& g) {
    Director::getInstance()->runWithScene(MenuScreen::createScene());
    for (int i = 0; i < 5; ++i) g.frame();
    g.screen = nullptr;
}

const std::vector<Situation>& situations() {
    static const std::vector<Situation> list = {
        {"idle", [](Game& g) { toPlayScreen(g); }, 60},
        {"pulse",
         [](Game& g) {
             toPlayScreen(g);
             tapCell(g, 0);
             for (int i = 0; i < 40; ++i) g.frame();  // past the touch flash
         },
         30},
        {"walk",
         [](Game& g) {
             toPlayScreen(g);
             g.walk();
             for (int i = 0; i < 3; ++i) g.frame();
         },
         24, 8.0, 0.45},
        {"burst",
         [](Game& g) {
             toPlayScreen(g);
             g.burst();
             for (int i = 0; i < 3; ++i) g.frame();
         },
         16},
        {"busy",
         [](Game& g) {
             toPlayScreen(g);
             g.walk();
             g.burst();
             for (int i = 0; i < 8; ++i) g.frame();
         },
         16, 11.0, 0.45},
        {"pause panel",
         [](Game& g) {
             toPlayScreen(g);
             g.screen->clickMenu(nullptr);
         },
         20},
        {"slide-in",
         [](Game& g) {
             toMenu(g);
             Director::getInstance()->pushScene(
                 TransitionSlideInR::create(0.2f, PlayScreen::createScene()));
         },
         12},
        {"menu",
         [](Game& g) {
             toMenu(g);
             // Every menu frame drawn whole, as after an exposure of the window.
         },
         0},
    };
    return list;
}

Cost measure(Game& g, const Situation& s) {
    s.setup(g);
    Director* d = Director::getInstance();
    Cost c;
    int n = s.frames;
    if (n == 0) {  // whole frames of a still screen
        n = 10;
        for (int i = 0; i < n; ++i) {
            double t0 = threadSeconds();
            d->drawWholeFrame();
            double ms = (threadSeconds() - t0) * 1e3;
            c.mean += ms;
            c.worst = std::max(c.worst, ms);
        }
    } else {
        for (int i = 0; i < n; ++i) {
            double t0 = threadSeconds();
            g.frame();
            double ms = (threadSeconds() - t0) * 1e3;
            c.mean += ms;
            c.worst = std::max(c.worst, ms);
        }
    }
    c.mean /= n;
    if (!PlayScreen::gI()) toPlayScreen(g);
    return c;
}

// A whole move: the tap on a ball, the tap on the far corner, until nothing moves any more
// (the walk, the touch flash, the new balls); ms of CPU in all.
double measureMove(Game& g) {
    toPlayScreen(g);
    Director* d = Director::getInstance();
    double t0 = threadSeconds();
    tapCell(g, 0);
    tapCell(g, 80);
    for (int i = 0; i < 600 && d->needsFrames(); ++i) g.frame();
    return (threadSeconds() - t0) * 1e3;
}

void printLoad(const char* when) {
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3) {
        std::printf("  load average %s: %.2f %.2f %.2f (%ld cores)\n", when, load[0], load[1],
                    load[2], sysconf(_SC_NPROCESSORS_ONLN));
    }
}

// The target of a row and whether the measurement meets it; empty when the row has none.
std::string verdict(double targetMs, double targetRatio, double ms, double ratio) {
    if (targetMs <= 0 && targetRatio <= 0) return "";
    char text[96];
    const bool met =
        (targetMs <= 0 || ms <= targetMs) && (targetRatio <= 0 || ratio <= targetRatio);
    if (targetMs > 0 && targetRatio > 0) {
        std::snprintf(text, sizeof text, "<= %.1f ms, <= %.2fx: %s", targetMs, targetRatio,
                      met ? "met" : "NOT MET");
    } else if (targetMs > 0) {
        std::snprintf(text, sizeof text, "< %.1f ms: %s", targetMs, met ? "met" : "NOT MET");
    } else {
        std::snprintf(text, sizeof text, "<= %.2fx: %s", targetRatio, met ? "met" : "NOT MET");
    }
    return text;
}

// The first frame of each screen and panel, as a player meets them after a fresh start: every
// picture read anew, the menu's decoded while the window opens (as the desktop program does),
// and the player's pause before each tap long enough for what the game decodes ahead. Wall-clock
// ms of the frames that show it (the frame of the tap and the next two; the largest), since a
// first frame may wait for a picture decoded on another thread. Retained drawing only.
struct FirstFrame {
    const char* name;
    double ms;
};

double wallMs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

// A stored game that one move fills: 78 balls and 3 preview balls without a run; cell 1 holds a
// preview ball and cell 0 a ball beside it.
void storeNearlyFullGame() {
    VariantVector record;
    for (int i = 0; i < 81; ++i) {
        const int r = i / 9, c = i % 9;
        const int type = (i == 1 || i == 40 || i == 80) ? NEXT : BALL;
        record.push_back(Variant(
            VariantMap{{"TYPE", Variant(type)}, {"NUM", Variant((r + 2 * c) % 8)}}));
    }
    SettingsStore* store = SettingsStore::getInstance();
    store->setStringForKey("KEY_LOAD", JSONUtils::gI()->JSONStringFromArray(record));
    store->setIntegerForKey("KEY_LOAD_TIME", 10);
    store->flush();
}

std::vector<FirstFrame> firstFramesOnce(HeadlessEngine& engine) {
    Director* d = Director::getInstance();
    std::vector<FirstFrame> out;
    const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(250)); };
    // The largest of the frames that show what the action brought.
    const auto measure = [&](const char* name, const std::function<void()>& act) {
        pause();
        auto t0 = std::chrono::steady_clock::now();
        act();  // its own frame
        double worst = wallMs(t0);
        for (int i = 0; i < 2; ++i) {
            t0 = std::chrono::steady_clock::now();
            engine.frames(1);
            worst = std::max(worst, wallMs(t0));
        }
        out.push_back({name, worst});
        engine.frames(40);  // whatever it starts (a slide, a fade) runs out
    };
    const auto tapButton = [&](const char* picture) {
        Button* b = ktest::findButton(d->getRunningScene(), picture);
        if (!b) {
            std::fprintf(stderr, "bench: no button %s on screen\n", picture);
            std::exit(1);
        }
        engine.tap(kbench::centreOf(b));
    };
    const auto tapCell = [&](int index) {
        LineCell* c = ktest::PlayProbe(PlayScreen::gI()).cell(index);
        engine.tap(c->convertToWorldSpace(Point2(LineCell::kSize / 2, LineCell::kSize / 2)));
    };

    TextureCache::getInstance().removeAll();
    BitmapFont::purgeCache();
    ParticleSystem::purgeCache();
    storeNearlyFullGame();
    // The desktop program's start: the menu's pictures decoded while the window opens.
    std::vector<std::string> paths;
    for (const std::string& name : MenuScreen::pictures()) {
        paths.push_back(FileUtils::getInstance()->fullPathForFilename(name));
    }
    TextureCache::getInstance().preload(paths);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    auto t0 = std::chrono::steady_clock::now();
    d->runWithScene(MenuScreen::createScene());
    engine.frames(1);
    out.push_back({"menu (start)", wallMs(t0)});
    engine.frames(10);
    measure("options", [&] { tapButton("res/btn_options.png"); });
    tapButton("res/btn_back.png");
    measure("scores", [&] { tapButton("res/btn_scores.png"); });
    tapButton("res/btn_back.png");
    engine.frames(30);
    measure("keys (F1)", [&] {
        engine.platform().pushKey(Key::F1);
        engine.frames(1);
    });
    engine.platform().pushKey(Key::Escape);
    engine.frames(30);
    measure("slide-in", [&] { tapButton("res/btn_resume.png"); });
    measure("pause panel", [&] { tapButton("res/btn_menu1.png"); });
    tapButton("res/btn_resume.png");
    engine.frames(30);
    measure("skin", [&] { tapButton("res/btn_skin1.png"); });
    engine.frames(60);
    // The last move fills the board: the largest frame from the tap to the panel shown.
    pause();
    tapCell(0);
    double worst = 0;
    for (int i = 0; i < 90; ++i) {
        t0 = std::chrono::steady_clock::now();
        if (i == 0) {
            tapCell(1);
        } else {
            engine.frames(1);
        }
        worst = std::max(worst, wallMs(t0));
    }
    out.push_back({"game over", worst});
    measure("new game", [&] { tapButton("res/btn_newgame.png"); });
    return out;
}

void firstFrames(int width, int height, int rounds) {
    char pattern[] = "/tmp/kovrat-bench-XXXXXX";
    const std::string dataDir = std::string(mkdtemp(pattern)) + "/";
    std::vector<std::vector<FirstFrame>> runs;
    Log::setSink([](const std::string&) {});
    {
        HeadlessEngine engine(width, height, dataDir, KOVRAT_SOURCE_RESOURCES);
        GameServices services;
        GameApp::setUpDisplay(Director::getInstance());
        for (int r = 0; r < rounds; ++r) runs.push_back(firstFramesOnce(engine));
    }
    Log::setSink(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
    std::printf(
        "\n%d x %d, first frame of each screen and panel after a fresh start: wall-clock ms, "
        "median of %d runs (the largest of its first three frames)\n",
        width, height, rounds);
    printLoad("before");
    std::printf("  %-14s %9s %9s   %s\n", "first frame", "median", "max", "target");
    for (size_t i = 0; i < runs[0].size(); ++i) {
        std::vector<double> ms;
        for (const auto& run : runs) ms.push_back(run[i].ms);
        const double m = median(ms);
        const std::string target = width >= 1080 ? verdict(kLargeTargetMs, 0, m, 0) : "";
        std::printf("  %-14s %9.2f %9.2f   %s\n", runs[0][i].name, m,
                    *std::max_element(ms.begin(), ms.end()), target.c_str());
    }
    std::fflush(stdout);
}

// The sides measured: the old drawing (--full-redraw), the retained one, or both.
std::vector<bool> g_sides = {true, false};

// only: the situations measured (all when empty; "whole move" is one of them then).
void table(int width, int height, int rounds, bool inWindow,
           const std::vector<std::string>& only = {}) {
    Game g(width, height, false, inWindow);
    Director* d = Director::getInstance();
    const bool large = width >= 1080;
    std::printf(
        "\n%d x %d%s, ms of main-thread CPU per frame, median of %d interleaved runs; "
        "new/old: median of the runs' ratios\n",
        width, height, inWindow ? " in a window" : "", rounds);
    printLoad("before");
    std::printf("  %-12s %9s %9s %9s %9s %9s   %s\n", "situation", "old mean", "old max",
                "new mean", "new max", "new/old", "target");
    for (const Situation& s : situations()) {
        if (!only.empty() && std::find(only.begin(), only.end(), s.name) == only.end()) continue;
        std::vector<double> oldMean, oldMax, newMean, newMax;
        for (int r = 0; r < rounds; ++r) {
            for (bool full : g_sides) {
                d->setFullRedraw(full);
                Cost c = measure(g, s);
                (full ? oldMean : newMean).push_back(c.mean);
                (full ? oldMax : newMax).push_back(c.worst);
            }
        }
        const double om = median(oldMean), nm = median(newMean);
        const double ratio = pairedRatio(oldMean, newMean);
        const std::string target = large ? verdict(kLargeTargetMs, 0, nm, ratio)
                                         : verdict(s.targetMs, s.targetRatio, nm, ratio);
        std::printf("  %-12s %9.2f %9.2f %9.2f %9.2f %9.2f%s%s\n", s.name, om, median(oldMax), nm,
                    median(newMax), ratio, target.empty() ? "" : "   ", target.c_str());
    }
    if (!only.empty() && std::find(only.begin(), only.end(), "whole move") == only.end()) {
        printLoad("after");
        return;
    }
    std::vector<double> oldMove, newMove;
    for (int r = 0; r < rounds; ++r) {
        for (bool full : g_sides) {
            d->setFullRedraw(full);
            (full ? oldMove : newMove).push_back(measureMove(g));
        }
    }
    const double om = median(oldMove), nm = median(newMove);
    const double ratio = pairedRatio(oldMove, newMove);
    std::printf("  %-12s %9.1f %9s %9.1f %9s %9.2f   %s   (ms in all, tap to still screen)\n",
                "whole move", om, "", nm, "", ratio,
                verdict(0, kMoveTargetRatio, nm, ratio).c_str());
    printLoad("after");
    std::fflush(stdout);
}

}  // namespace

// bench_frames [--window] [SITUATION [WIDTHxHEIGHT [ROUNDS [old|new]]]]: every situation at both
// sizes (walk and busy in a window), or one situation (a name of the table, e.g. busy) at one
// size, on one side if asked, as a profiler wants it.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bool inWindow = false;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--window") == 0) {
            inWindow = true;
        } else {
            words.emplace_back(argv[i]);
        }
    }
    if (!words.empty() && words[0] == "first") {
        // bench_frames first [WIDTHxHEIGHT [ROUNDS]]: the first-frame table alone.
        int w = 1080, h = 1920, rounds = 5;
        if (words.size() > 1) std::sscanf(words[1].c_str(), "%dx%d", &w, &h);
        if (words.size() > 2) rounds = std::max(1, std::atoi(words[2].c_str()));
        firstFrames(w, h, rounds);
        return 0;
    }
    if (!words.empty()) {
        int w = 1080, h = 1920, rounds = 3;
        if (words.size() > 1 && std::sscanf(words[1].c_str(), "%dx%d", &w, &h) != 2) {
            std::fprintf(stderr,
                         "usage: %s [--window] [SITUATION [WIDTHxHEIGHT [ROUNDS [old|new]]]]\n",
                         argv[0]);
            return 2;
        }
        if (words.size() > 2) rounds = std::max(1, std::atoi(words[2].c_str()));
        if (words.size() > 3) g_sides = {words[3] == "old"};
        table(w, h, rounds, inWindow, {words[0]});
        return 0;
    }
    if (inWindow) {
        std::printf(
            "Frame table in a window: old = --full-redraw, new = retained drawing (SDL "
            "back end, software renderer, every frame presented)\n");
        table(720, 1280, 9, true, {"walk", "busy"});
        return 0;
    }
    std::printf(
        "Frame table: old = --full-redraw, new = retained drawing (software renderer, "
        "headless)\n");
    table(720, 1280, 5, false);
    table(1080, 1920, 3, false);
    firstFrames(720, 1280, 5);
    firstFrames(1080, 1920, 5);
    return 0;
}
