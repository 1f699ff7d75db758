// A headless copy of the game that plays a script on a given data folder, for the tests that need
// real processes: two copies at once, and a copy killed in the middle of a save.
//
//   store_child play DIR SEED READY STOP      plays moves until the file STOP exists (READY is made
//                                             once the game is on screen), then prints its store
//   store_child script DIR SNAPSHOTS KILL     the player's changes one after another; every save
//                                             is copied to SNAPSHOTS/N before it syncs, and the
//                                             KILLth save (from 1; 0 for none) kills the process
//                                             at its sync
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "engine/base/Variant.h"
#include "engine/runtime/AtomicFile.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "json/JSONUtils.h"
#include "play/LineCell.h"
#include "screens/ConfirmPanel.h"
#include "screens/PlayScreen.h"
#include "services/AppUtil.h"
#include "support/Bot.h"
#include "support/Harness.h"
#include "support/PlayProbe.h"
#include "support/ScreenDriver.h"

using namespace kovrat;

namespace {

bool fileExists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

PlayScreen* playScreen() {
    Scene* s = Director::getInstance()->getRunningScene();
    if (!s) return nullptr;
    for (Node* child : s->getChildren()) {
        if (auto* p = dynamic_cast<PlayScreen*>(child)) return p;
    }
    return nullptr;
}

class Game {
public:
    explicit Game(const std::string& dir, uint32_t seed) : h_(720, 1280, seed, dir) {
        app_ = std::make_unique<GameApp>();
        if (!app_->launch()) die("the game did not launch");
        h_.frames(1);
    }
    ~Game() {
        app_.reset();
        Director::getInstance()->reset();
    }

    [[noreturn]] static void die(const char* why) {
        std::fprintf(stderr, "store_child: %s\n", why);
        std::exit(2);
    }

    void tap(const char* picture) {
        Button* b = ktest::findButton(Director::getInstance()->getRunningScene(), picture);
        if (!b) die(picture);
        h_.tapNode(b);
    }
    // Yes to the question on the screen (a new game over the game in play).
    void answerYes() {
        ConfirmPanel* q = ktest::findUnder<ConfirmPanel>(Director::getInstance()->getRunningScene());
        Button* yes = q ? ktest::findButton(q, "res/btn_newgame.png") : nullptr;
        if (!yes) die("no question with a yes");
        h_.tapNode(yes);
    }
    void tapSoundSwitch() {
        CheckBox* c = ktest::findCheckBox(Director::getInstance()->getRunningScene());
        if (!c) die("no sound switch");
        h_.tapNode(c);
    }
    void tapCell(int index) {
        PlayScreen* p = playScreen();
        LineCell* cell = ktest::PlayProbe(p).cell(index);
        Point2 world = cell->getParent()->convertToWorldSpace(cell->getPosition());
        h_.tap(world.x, world.y);
    }
    // One move of the bot, played to its end; false when there is none.
    bool move(ktest::Bot& bot) {
        PlayScreen* p = playScreen();
        if (!p || p->isBoardFull()) return false;
        ktest::BotMove m = bot.pick(p->game());
        if (m.steps == 0) return false;
        tapCell(m.from);
        tapCell(m.to);
        h_.advance(m.steps * LineCell::stepSeconds() + 0.7);
        return true;
    }
    ktest::Harness& harness() { return h_; }

private:
    ktest::Harness h_;
    std::unique_ptr<GameApp> app_;
};

void printStore(const ktest::Harness& h) {
    SettingsStore* store = SettingsStore::getInstance();
    std::printf("KEY_LOAD %s\n", store->getStringForKey("KEY_LOAD", "").c_str());
    std::printf("KEY_CURSCORE %d\n", AppUtil::getInstance()->getHighScore("KEY_CURSCORE", -1));
    std::printf("problem %d\n", static_cast<int>(store->getSaveState().problem));
    for (const std::string& line : h.log()) std::printf("log %s\n", line.c_str());
}

int play(const std::string& dir, uint32_t seed, const std::string& ready, const std::string& stop) {
    Game game(dir, seed);
    game.tap("res/btn_newgame.png");
    game.harness().advance(0.25);
    // The new game's save is written by the store's own thread: ready means it is on disk, so a
    // reader started now finds the file (the copy that may not save has nothing to wait for).
    SettingsStore::getInstance()->waitForFlush();
    std::ofstream(ready) << "ready\n";
    ktest::Bot bot(seed);
    int moves = 0;
    while (!fileExists(stop) && moves < 2000) {
        if (!game.move(bot)) {  // the game is over: another one
            game.harness().advance(1.0);
            game.tap("res/btn_newgame.png");
            game.harness().advance(0.25);
        }
        ++moves;
    }
    std::printf("moves %d\n", moves);
    printStore(game.harness());
    return 0;
}

// 78 balls and 3 preview balls without a run; one move fills the board.
void storeNearlyFullGame() {
    VariantVector record;
    for (int i = 0; i < 81; ++i) {
        int r = i / 9, c = i % 9;
        int type = (i == 1 || i == 40 || i == 80) ? 1 : 2;
        record.push_back(
            Variant(VariantMap{{"TYPE", Variant(type)}, {"NUM", Variant((r + 2 * c) % 8)}}));
    }
    SettingsStore::Batch batch;
    SettingsStore* store = SettingsStore::getInstance();
    store->setStringForKey("KEY_LOAD", JSONUtils::gI()->JSONStringFromArray(record));
    store->setIntegerForKey("KEY_LOAD_TIME", 100);
    AppUtil::getInstance()->saveScore(40, "KEY_CURSCORE");
    AppUtil::getInstance()->saveScore(30, "KEY_HIGHSCORE");
}

std::atomic<int> saves{0};

// Each step is one change of the player's; "step NAME SAVES" says how many saves of the settings
// were asked for up to its end (the game history's own write at game over is not one of them).
int script(const std::string& dir, const std::string& snapshots, int kill) {
    AtomicFile::setStepHook(
        [snapshots, kill](const char* step, const std::string& path, const std::string& data) {
            if (std::string(step) != "sync") return 0;
            if (path.size() < std::strlen(SettingsStore::kFileName) ||
                path.compare(path.size() - std::strlen(SettingsStore::kFileName),
                             std::string::npos, SettingsStore::kFileName) != 0) {
                return 0;
            }
            const int n = ++saves;
            std::ofstream(snapshots + "/" + std::to_string(n), std::ios::binary) << data;
            if (n == kill) raise(SIGKILL);
            return 0;
        });
    auto step = [](const char* name) {
        SettingsStore::getInstance()->waitForFlush();
        std::printf("step %s %d\n", name, saves.load());
        std::fflush(stdout);
    };
    {
        Game game(dir, 5);
        step("launch");
        game.tap("res/btn_newgame.png");
        game.harness().advance(0.25);
        step("new game");
        ktest::Bot bot(5);
        game.harness().advance(1.5);  // the clock moves on, so the move has something to store
        if (!game.move(bot)) Game::die("no move");
        step("move");
        game.tap("res/btn_undo.png");
        step("undo");
        game.tap("res/btn_menu1.png");
        game.tapSoundSwitch();
        step("sound switch");
        game.tap("res/btn_newgame.png");
        game.answerYes();
        game.harness().advance(0.25);
        step("new game from the pause panel");
        game.tap("res/btn_menu1.png");
        game.tap("res/btn_back.png");
        game.harness().advance(0.25);
        storeNearlyFullGame();
        step("a nearly full game stored");
        game.tap("res/btn_resume.png");
        game.harness().advance(1.5);
        game.tapCell(0);
        game.tapCell(1);
        game.harness().advance(1.0);
        if (!playScreen() || !playScreen()->isBoardFull()) Game::die("the game did not end");
        step("the last move and game over");
    }
    SettingsStore::destroyInstance();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "play" && argc == 6) {
        return play(argv[2], static_cast<uint32_t>(std::atoi(argv[3])), argv[4], argv[5]);
    }
    if (mode == "script" && argc == 5) return script(argv[2], argv[3], std::atoi(argv[4]));
    std::fprintf(stderr,
                 "usage: store_child play DIR SEED READY STOP | script DIR SNAPSHOTS KILL\n");
    return 2;
}
