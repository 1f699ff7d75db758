// The child of the crash test: resumes the stored game of a data directory (or starts one), checks
// that the screen shows what the settings hold, reports that on stdout, then plays seeded moves,
// pauses and undos without end, until it is killed, saying "stored" each time a move is on disk.
// Asked to finish, it makes the move that fills the board of a stored game one move from its end
// (cell 0 onto the preview ball of cell 1), and may kill itself on the way: before the history is
// written, or after it and before the settings let the game go; or it takes the last move back
// under the game-over panel and leaves.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "engine/backend/headless/HeadlessEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/runtime/AtomicFile.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/SettingsStore.h"
#include "game/GameStore.h"
#include "screens/PlayScreen.h"
#include "support/Bot.h"
#include "support/PlayProbe.h"

using namespace kovrat;

namespace {

// What differs between the resumed screen and the stored game, as the rules read it; empty when
// nothing does.
std::string compareWithStore(const ktest::PlayProbe& probe, const SavedGame& stored) {
    GameModel expected;
    expected.load(stored.undoPoint.record, stored.undoPoint.score, stored.undoPoint.playTime);
    if (stored.hasLeft) {
        expected.resumeAt(stored.left.record, stored.left.previews, stored.left.score,
                          stored.left.playTime, stored.canUndo);
    }
    const Position& shown = probe.game().position();
    const Position& want = expected.position();
    for (size_t i = 0; i < want.cells.size(); ++i) {
        const Cell& a = shown.cells[i];
        const Cell& b = want.cells[i];
        if (a.type != b.type || (a.type != EMPTY && a.colour != b.colour)) {
            return "cell " + std::to_string(i) + " differs";
        }
    }
    if (probe.shownBoard() != ktest::textOf(shown.cells)) return "the cells show another board";
    if (shown.previews != want.previews) return "the preview order differs";
    if (shown.score != want.score) return "the score differs";
    if (shown.playTime != want.playTime) return "the clock differs";
    if (probe.canUndo() != expected.canUndo()) return "undo differs";
    if (probe.game().record().cells != expected.record().cells) return "the undo point differs";
    if (probe.game().record().score != expected.record().score) return "undo score differs";
    return "";
}

bool endsWith(const std::string& text, const char* end) {
    const size_t n = std::strlen(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

// Where a finishing child kills itself.
void killAt(const std::string& when) {
    static bool historyWritten = false;
    if (when == "before-history") {
        AtomicFile::setStepHook([](const char* step, const std::string& path, const std::string&) {
            if (endsWith(path, "games.txt") && std::strcmp(step, "rename") == 0) raise(SIGKILL);
            return 0;
        });
    } else if (when == "between") {
        AtomicFile::setStepHook([](const char* step, const std::string& path, const std::string&) {
            if (endsWith(path, "games.txt") && std::strcmp(step, "rename") == 0) {
                historyWritten = true;  // renamed once this returns
            } else if (historyWritten && endsWith(path, SettingsStore::kFileName)) {
                raise(SIGKILL);
            }
            return 0;
        });
    }
}

// The last move of the stored game; then, as asked, a kill on the way, or an undo under the
// game-over panel, after which the child leaves as a player would.
int finish(HeadlessEngine& engine, PlayScreen* screen, const ktest::PlayProbe& probe,
           const std::string& how) {
    killAt(how);
    screen->command(PlayScreen::Command::touch(0));
    screen->command(PlayScreen::Command::touch(1));
    engine.frames(120);
    if (!probe.boardFull() || !probe.gameOverShown()) {
        std::printf("bad: the game did not end\n");
        return 1;
    }
    if (how == "undo") {
        screen->clickUndo(nullptr);
        engine.frames(2);
    }
    SettingsStore::getInstance()->waitForFlush();
    std::printf("finished\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 6) {
        std::fprintf(stderr,
                     "usage: crash_player DATA_DIR RESOURCES SEED [finish none|before-history|"
                     "between|undo]\n");
        return 2;
    }
    Log::setSink([](const std::string&) {});
    const uint32_t seed = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
    Random::seed(seed);
    HeadlessEngine engine(360, 640, argv[1], argv[2]);

    SavedGame stored;
    const bool resume = GameStore::hasStoredGame() && GameStore::read(stored);
    Director::getInstance()->runWithScene(
        PlayScreen::createScene(resume ? PlaySetup::resumed() : PlaySetup()));
    Director::getInstance()->mainLoop(0.0);
    PlayScreen* screen = PlayScreen::gI();
    if (!screen) {
        std::printf("bad: no play screen\n");
        return 1;
    }
    const ktest::PlayProbe probe(screen);
    const std::string difference = resume ? compareWithStore(probe, stored) : "";
    std::printf("%s %s\n", difference.empty() ? "ok" : "bad:", difference.c_str());
    std::fflush(stdout);
    if (argc == 6) return finish(engine, screen, probe, argv[5]);

    ktest::Bot bot(seed);
    std::mt19937 rng(seed);
    for (;;) {
        if (probe.boardFull()) {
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
        const ktest::BotMove m = bot.pick(probe.game());
        if (m.steps == 0) {
            screen->clickNewGame(nullptr);
            continue;
        }
        screen->command(PlayScreen::Command::touch(m.from));
        screen->command(PlayScreen::Command::touch(m.to));
        // Until the ball has arrived; once the move is on disk that is told, so that the test
        // can time kills from it whatever the speed of the machine. Then sometimes a while
        // longer, so the clock ticks.
        engine.frames(2 + m.steps);
        if (probe.canUndo() && SettingsStore::getInstance()->waitForFlush()) {
            std::printf("stored\n");
            std::fflush(stdout);
        }
        engine.frames(static_cast<int>(rng() % 40));
    }
}
