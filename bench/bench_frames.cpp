// The frame table: main-thread CPU time of a frame in each situation of the game, headless with
// SDL's software renderer, at 720 x 1280 and 1080 x 1920, for the old drawing (--full-redraw:
// every frame whole, pictures stretched as they are drawn) and the retained one (only what
// changed, pictures drawn one to one). The two sides run in turn on the same game, several times
// each, on this thread's CPU clock; the medians and their ratio are printed. Also a whole move,
// from the tap until the screen is still.
//
// Not a Google Benchmark program of its own kind: it takes the usual flags and prints a table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "PlayBench.h"
#include "engine/runtime/TransitionSlideInR.h"
#include "screens/MenuScreen.h"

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

struct Situation {
    const char* name;
    // Brings the game to the situation (untimed).
    std::function<void(Game&)> setup;
    int frames;  // timed frames
};

struct Cost {
    double mean = 0, worst = 0;  // ms per frame
};

// A tap where a player's finger would touch a cell.
void tapCell(Game& g, int index) {
    LineCell* c = ktest::PlayProbe(g.screen).cell(index);
    g.engine->tap(c->convertToWorldSpace(Point2(39, 39)));
}

void toPlayScreen(Game& g) {
    Director* d = Director::getInstance();
    if (!PlayScreen::gI()) {
        d->runWithScene(PlayScreen::createScene(false));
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
         24},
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
         16},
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
                 TransitionSlideInR::create(0.2f, PlayScreen::createScene(false)));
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

// The sides measured: the old drawing (--full-redraw), the retained one, or both.
std::vector<bool> g_sides = {true, false};

// only: the one situation to measure (all when empty), for a profiler's run.
void table(int width, int height, int rounds, const std::string& only) {
    Game g(width, height);
    Director* d = Director::getInstance();
    std::printf("\n%d x %d, ms of main-thread CPU per frame, median of %d interleaved runs\n",
                width, height, rounds);
    std::printf("  %-12s %9s %9s %9s %9s %9s\n", "situation", "old mean", "old max", "new mean",
                "new max", "new/old");
    for (const Situation& s : situations()) {
        if (!only.empty() && only != s.name) continue;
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
        std::printf("  %-12s %9.2f %9.2f %9.2f %9.2f %9.2f\n", s.name, om, median(oldMax), nm,
                    median(newMax), om > 0 ? nm / om : 0.0);
    }
    if (!only.empty() && only != "whole move") return;
    std::vector<double> oldMove, newMove;
    for (int r = 0; r < rounds; ++r) {
        for (bool full : g_sides) {
            d->setFullRedraw(full);
            (full ? oldMove : newMove).push_back(measureMove(g));
        }
    }
    const double om = median(oldMove), nm = median(newMove);
    std::printf("  %-12s %9.1f %9s %9.1f %9s %9.2f   (ms in all, tap to still screen)\n",
                "whole move", om, "", nm, "", om > 0 ? nm / om : 0.0);
    std::fflush(stdout);
}

}  // namespace

// bench_frames [SITUATION [WIDTHxHEIGHT [ROUNDS [old|new]]]]: all situations at both sizes, or
// one of them (a name of the table, e.g. busy) at one size, on one side if asked, as a profiler
// wants it.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::printf("Frame table: old = --full-redraw, new = retained drawing (software renderer, "
                "headless)\n");
    if (argc > 1) {
        int w = 1080, h = 1920, rounds = 3;
        if (argc > 2 && std::sscanf(argv[2], "%dx%d", &w, &h) != 2) {
            std::fprintf(stderr, "usage: %s [SITUATION [WIDTHxHEIGHT [ROUNDS [old|new]]]]\n",
                         argv[0]);
            return 2;
        }
        if (argc > 3) rounds = std::max(1, std::atoi(argv[3]));
        if (argc > 4) g_sides = {std::string(argv[4]) == "old"};
        table(w, h, rounds, argv[1]);
        return 0;
    }
    table(720, 1280, 5, "");
    table(1080, 1920, 3, "");
    return 0;
}
