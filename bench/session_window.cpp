// A scripted session of the game in a window of the display, for the peak memory that
// bench/window_bench.py compares with a bare SDL window's: the menu, the options panel, the scores
// screen, the keys overlay, a new game sliding in, then a hundred moves played by a bot, with the
// pause panel, the skin button and every game over on the way (a new game follows each), and back
// to the menu. Prints the peak resident set of the process and the heap in use at the end; with
// --verbose, the resident set after each step and at the end by what holds it.
//
// session_window [--verbose] [WIDTHxHEIGHT [MOVES]]   (720x1280 and 100 by default)
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "PlayBench.h"
#include "app/DesktopRunner.h"
#include "app/GameApp.h"
#include "services/GameServices.h"
#include "support/Bot.h"
#include "support/ScreenDriver.h"

using namespace kovrat;

namespace {

class Session {
public:
    Session(int width, int height) {
        Log::setSink([](const std::string&) {});
        char pattern[] = "/tmp/kovrat-session-XXXXXX";
        dataDir_ = std::string(mkdtemp(pattern)) + "/";
        window_ = std::make_unique<kbench::WindowEngine>(width, height, dataDir_,
                                                         KOVRAT_SOURCE_RESOURCES);
        if (!window_->ok) {
            std::fprintf(stderr, "session_window: cannot open a window (is DISPLAY set?)\n");
            std::exit(1);
        }
        services_ = std::make_unique<GameServices>();
        app_ = std::make_unique<GameApp>();
        if (!app_->launch()) {
            std::fprintf(stderr, "session_window: the game did not start\n");
            std::exit(1);
        }
        settle();
    }
    ~Session() {
        app_.reset();
        services_.reset();
        window_.reset();
        Log::setSink(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }

    // Frames until nothing moves (at most a few seconds of game time).
    void settle() {
        Director* d = Director::getInstance();
        window_->frames(2);
        for (int i = 0; i < 600 && d->needsFrames(); ++i) window_->frames(1);
    }
    // Taps the visible button showing the picture; false when there is none.
    bool tap(const std::string& picture) {
        Button* b = ktest::findButton(Director::getInstance()->getRunningScene(), picture);
        if (!b) return false;
        window_->tap(kbench::centreOf(b));
        settle();
        return true;
    }
    void key(Key k) {
        window_->pressKey(k);
        settle();
    }
    void tapCell(int index) {
        LineCell* c = ktest::PlayProbe(PlayScreen::gI()).cell(index);
        window_->tap(c->convertToWorldSpace(Point2(LineCell::kSize / 2, LineCell::kSize / 2)));
    }
    // A move of the bot's, played to its end; false when none can be made.
    bool move(ktest::Bot& bot) {
        PlayScreen* play = PlayScreen::gI();
        if (!play) return false;
        ktest::PlayProbe probe(play);
        ktest::BotMove m = bot.pick(probe.game());
        if (m.steps == 0) return false;
        tapCell(m.from);
        tapCell(m.to);
        settle();
        return true;
    }

private:
    std::string dataDir_;
    std::unique_ptr<kbench::WindowEngine> window_;
    std::unique_ptr<GameServices> services_;  // this run's, as the desktop runner builds them
    std::unique_ptr<GameApp> app_;
};

long residentKiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long heapInUseKiB() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

bool g_verbose = false;
// With --verbose, the resident set and the heap after each step, on standard error.
void step(const char* what) {
    if (g_verbose)
        std::fprintf(stderr, "%-28s resident %6ld KiB, heap %6ld KiB\n", what, residentKiB(),
                     heapInUseKiB());
}

// With --verbose, the resident set at the end by what holds it (/proc/self/smaps): each file
// mapped, the heap, other anonymous memory, shared memory; the largest first.
void printMappings() {
    std::FILE* f = std::fopen("/proc/self/smaps", "r");
    if (!f) return;
    std::map<std::string, long> byName;
    std::string name;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        unsigned long lo = 0, hi = 0;
        char path[400] = "";
        long kib = 0;
        if (std::sscanf(line, "%lx-%lx %*s %*s %*s %*s %399[^\n]", &lo, &hi, path) >= 2) {
            name = path[0] ? path : "[anonymous]";
        } else if (std::sscanf(line, "Rss: %ld kB", &kib) == 1) {
            byName[name] += kib;
        }
    }
    std::fclose(f);
    std::vector<std::pair<long, std::string>> sorted;
    for (const auto& [n, k] : byName) sorted.emplace_back(k, n);
    std::sort(sorted.rbegin(), sorted.rend());
    for (const auto& [k, n] : sorted) {
        if (k >= 64) std::fprintf(stderr, "%8ld KiB  %s\n", k, n.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    int width = 720, height = 1280, moves = 100;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--verbose") == 0) {
            g_verbose = true;
        } else {
            words.emplace_back(argv[i]);
        }
    }
    if (!words.empty() && std::sscanf(words[0].c_str(), "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "usage: %s [--verbose] [WIDTHxHEIGHT [MOVES]]\n", argv[0]);
        return 2;
    }
    if (words.size() > 1) moves = std::max(0, std::atoi(words[1].c_str()));
    setUpDesktopHeap();  // as the desktop program's main does
    Random::seed(11);
    Session s(width, height);
    step("menu");
    bool ok = s.tap("res/btn_options.png");
    step("options");
    ok = ok && s.tap("res/btn_back.png") && s.tap("res/btn_scores.png");
    step("scores");
    ok = ok && s.tap("res/btn_back.png");
    s.key(Key::F1);
    step("keys");
    s.key(Key::Escape);
    ok = ok && s.tap("res/btn_newgame.png");
    step("new game");
    ktest::Bot bot(11);
    int played = 0, games = 1;
    while (ok && played < moves) {
        if (played % 25 == 10) {
            ok = s.tap("res/btn_menu1.png") && s.tap("res/btn_resume.png");
            ok = ok && s.tap("res/btn_skin1.png");
        }
        if (s.move(bot)) {
            ++played;
            if (played % 20 == 0) step(("move " + std::to_string(played)).c_str());
            continue;
        }
        step("game over");
        // Game over (or no move left): a new game from the panel.
        ok = s.tap("res/btn_newgame.png");
        ++games;
    }
    ok = ok && s.tap("res/btn_menu1.png") && s.tap("res/btn_back.png");
    step("menu again");
    if (!ok) {
        std::fprintf(stderr, "session_window: a button of the session was not on screen\n");
        return 1;
    }
    if (g_verbose) printMappings();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("session %dx%d: %d moves in %d games; peak resident %ld KiB, heap in use %ld KiB\n",
                width, height, played, games, usage.ru_maxrss, heapInUseKiB());
    return 0;
}
