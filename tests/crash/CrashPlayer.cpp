// The child of the crash test: resumes the stored game of a data directory (or starts one), checks
// that the screen shows what the settings hold, reports that on stdout, then plays seeded moves,
// pauses and undos without end, until it is killed.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "engine/backend/headless/HeadlessEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/runtime/Director.h"
#include "game/PlayScreen.h"
#include "game/StoredGame.h"
#include "support/Bot.h"

using namespace kovrat;

namespace {

// What differs between the resumed screen and the stored position; empty when nothing does.
std::string compareWithStore(const PlayScreen* screen, const StoredGame::Resume& stored) {
    const StoredPosition shown = screen->currentPosition();
    for (size_t i = 0; i < StoredGame::kCells; ++i) {
        int num, type, shownNum, shownType;
        StoredGame::readEntry(stored.position.record[i], num, type);
        StoredGame::readEntry(shown.record[i], shownNum, shownType);
        if (type != shownType || (type != EMPTY && num != shownNum)) {
            return "cell " + std::to_string(i) + " differs";
        }
    }
    if (shown.previews != stored.position.previews) return "the preview order differs";
    if (screen->score != stored.position.score) return "the score differs";
    if (screen->playTime != stored.position.playTime) return "the clock differs";
    if (screen->canUndo != stored.canUndo) return "undo differs";
    if (screen->undoScore != stored.undoPoint.score && stored.canUndo) return "undo score differs";
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: crash_player DATA_DIR RESOURCES SEED\n");
        return 2;
    }
    Log::setSink([](const std::string&) {});
    const uint32_t seed = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
    Random::seed(seed);
    HeadlessEngine engine(360, 640, argv[1], argv[2]);

    StoredGame::Resume stored;
    const bool resume = StoredGame::hasStoredGame() && StoredGame::read(stored);
    PlayScreen::isLoad = resume;
    Director::getInstance()->runWithScene(PlayScreen::createScene());
    Director::getInstance()->mainLoop(0.0);
    PlayScreen* screen = PlayScreen::gI();
    if (!screen) {
        std::printf("bad: no play screen\n");
        return 1;
    }
    const std::string difference = resume ? compareWithStore(screen, stored) : "";
    std::printf("%s %s\n", difference.empty() ? "ok" : "bad:", difference.c_str());
    std::fflush(stdout);

    ktest::Bot bot(seed);
    std::mt19937 rng(seed);
    for (;;) {
        if (screen->isBoardFull()) {
            screen->clickNewGame(nullptr);
            continue;
        }
        const unsigned roll = rng() % 16;
        if (roll == 0) {
            screen->clickMenu(nullptr);
            engine.frames(1 + static_cast<int>(rng() % 90));
            screen->clickResume(nullptr);
            continue;
        }
        if (roll == 1) {
            screen->clickUndo(nullptr);
            continue;
        }
        const ktest::BotMove m = bot.pick(screen);
        if (m.steps == 0) {
            screen->clickNewGame(nullptr);
            continue;
        }
        screen->touchCell(screen->cells[static_cast<size_t>(m.from)]);
        screen->touchCell(screen->cells[static_cast<size_t>(m.to)]);
        // Until the ball has arrived, and sometimes a while longer, so the clock ticks.
        engine.frames(2 + m.steps + static_cast<int>(rng() % 40));
    }
}
