// What the game keeps of its pictures while it is played: every screen and panel finds its
// pictures decoded ahead, what no screen in view needs is let go, and a long session does not
// make the heap grow move after move.
#include <malloc.h>

#include <cmath>
#include <string>
#include <vector>

#include "ScreenFixture.h"
#include "engine/backend/Texture.h"
#include "engine/backend/TextureCache.h"
#include "engine/runtime/Keys.h"
#include "engine/runtime/SettingsStore.h"
#include "screens/ScreenPictures.h"
#include "services/GameHistory.h"
#include "support/Bot.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOVRAT_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(KOVRAT_TEST_ASAN)
// The sanitizer's own count (its runtime provides it; mallinfo2 does not see its allocator).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace kovrat;

namespace {

// Bytes the program's allocator has handed out and not had back.
size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__) || defined(KOVRAT_TEST_ASAN)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// What the game keeps apart from its pictures, in bytes: the heap in use once the files handed to
// the writer are on disk and the pictures decoded ahead, the ones only the cache holds and the
// scaled copies and particle frames are let go (all of them made again when asked for), less the
// pixels of the pictures that stay. Those depend on the moment (the colours on the board, the
// sizes a hopping ball was last drawn at, a decoding that a loaded machine has not finished yet);
// the tests above keep them to what the screens need.
size_t keptApartFromPictures() {
    SettingsStore::getInstance()->waitForFlush();
    GameHistory::getInstance()->waitWritten();
    TextureCache& cache = TextureCache::getInstance();
    cache.removeUnused();
    cache.letGoOfCopies();
    return heapInUse() - cache.pixelBytes();
}

// Whether the cache holds a picture of this resource name (in whichever density it chose).
bool cached(const std::string& name) {
    TextureCache& cache = TextureCache::getInstance();
    const size_t before = cache.decodedWhenAsked();
    // Asking for it again would load it: a picture that was let go reads as decoded here.
    Texture* t = cache.addImage(name);
    const bool wasThere = t && cache.decodedWhenAsked() == before;
    return wasThere;
}

class PictureMemory : public ScreenTest {
protected:
    // Plays one of the bot's moves on the running play screen, to the end of its animation;
    // false when there is none (the game is over).
    bool move(ktest::Bot& bot) {
        PlayScreen* p = play();
        if (!p) return false;
        ktest::BotMove m = bot.pick(probeOf(p).game());
        if (m.steps == 0) return false;
        tapCell(m.from);
        tapCell(m.to);
        h.advance(1.0);
        return true;
    }
};

}  // namespace

// A first frame never waits for a picture to be decoded: the menu has every screen's and panel's
// decoded ahead, and the play screen its panels and the skin the button turns to next.
TEST_F(PictureMemory, EveryScreenAndPanelFindsItsPicturesDecodedAhead) {
    launch();
    TextureCache& cache = TextureCache::getInstance();
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    const std::vector<Step> steps = {
        {"options", [&] { tapButton("res/btn_options.png"); }},
        {"options closed", [&] { tapButton("res/btn_back.png"); }},
        {"scores", [&] { tapButton("res/btn_scores.png"); }},
        {"back from the scores", [&] { tapButton("res/btn_back.png"); }},
        {"keys", [&] { h.pressKey(Key::F1); }},
        {"keys closed", [&] { h.pressKey(Key::Escape); }},
        {"new game", [&] { startNewGame(); }},
        {"pause panel", [&] { tapButton("res/btn_menu1.png"); }},
        {"resumed", [&] { tapButton("res/btn_resume.png"); }},
        {"skin 2", [&] { tapButton("res/btn_skin1.png"); }},
        {"skin 3", [&] { h.advance(1.0), tapButton("res/btn_skin1.png"); }},
        {"skin 1", [&] { h.advance(1.0), tapButton("res/btn_skin1.png"); }},
        {"keys while playing", [&] { h.pressKey(Key::F1); }},
        {"keys closed again", [&] { h.pressKey(Key::Escape); }},
        {"back to the menu",
         [&] {
             tapButton("res/btn_menu1.png");
             tapButton("res/btn_back.png");
         }},
        {"a new game again", [&] { startNewGame(); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const size_t before = cache.decodedWhenAsked();
        s.act();
        h.advance(0.5);
        EXPECT_EQ(cache.decodedWhenAsked(), before) << "pictures decoded on the main thread";
    }
    // And the game-over panel, at the end of a stored game resumed after a new start.
    storeNearlyFullGame(10, 20);
    restartProgram();
    const size_t before = cache.decodedWhenAsked();
    tapButton("res/btn_resume.png");
    h.advance(0.5);
    tapCell(0);
    tapCell(1);
    h.advance(2.0);
    ASSERT_EQ(probeOf(play()).phase(), PlayScreen::Phase::Over);
    EXPECT_EQ(cache.decodedWhenAsked(), before) << "game-over panel decoded on the main thread";
}

// The skins not in use and a closed screen's pictures go; what the screens in view and the next
// ones need stays.
TEST_F(PictureMemory, PicturesNoScreenNeedsAreLetGo) {
    launch();
    startNewGame();
    const std::string skin1 = LineCell::ballPicture(1, 0), skin2 = LineCell::ballPicture(2, 0);
    EXPECT_TRUE(cached(skin1));
    EXPECT_TRUE(cached(skin2)) << "the skin the button turns to is ready";
    tapButton("res/btn_skin1.png");  // to skin 2
    h.advance(1.0);
    tapButton("res/btn_skin1.png");  // to skin 3
    h.advance(1.0);
    // Skin 1 is next again, skin 2 is nowhere on the board: only the cache held it.
    EXPECT_TRUE(cached(LineCell::ballPicture(3, 0)));
    EXPECT_TRUE(cached(skin1));
    EXPECT_FALSE(cached(skin2));
    // Back on the menu the play screen's bars go; a new game's skin (the one chosen last) stays
    // ready.
    tapButton("res/btn_menu1.png");
    tapButton("res/btn_back.png");
    h.advance(0.5);
    EXPECT_FALSE(cached(LineCell::ballPicture(2, 3)));
    EXPECT_TRUE(cached(LineCell::ballPicture(3, 0)));
    EXPECT_TRUE(cached("res/bg_top.png"));
}

// Five hundred seeded moves (new games after the ones that end), with the pause panel and the
// skin button on the way: once the first two hundred have warmed every cache, what the game
// keeps grows by less than a bound that a few hundred bytes a move would pass.
TEST_F(PictureMemory, FiveHundredMovesLeaveTheHeapAsTheyFoundIt) {
    launch();
    startNewGame();
    ktest::Bot bot(5);
    // Every skin twice over and several games ended by then.
    constexpr int kWarmUp = 200, kMoves = 500;
    constexpr size_t kBound = 32 * 1024;
    size_t warm = 0;
    for (int played = 0; played < kMoves;) {
        if (move(bot)) {
            // The harness's own records of log lines, sounds and platform calls are not the
            // game's.
            h.clearLog();
            h.clearSounds();
            platform->calls.clear();
            if (++played == kWarmUp) warm = keptApartFromPictures();
            if (played % 50 == 25 && probeOf(play()).phase() == PlayScreen::Phase::Idle) {
                tapButton("res/btn_menu1.png");
                tapButton("res/btn_resume.png");
                tapButton("res/btn_skin1.png");
                h.advance(1.0);
            }
            continue;
        }
        ASSERT_NE(ktest::findButton(running(), "res/btn_newgame.png"), nullptr);
        tapButton("res/btn_newgame.png");
        h.advance(0.5);
    }
    const size_t now = keptApartFromPictures();
    EXPECT_LT(now, warm + kBound) << "grew by " << (now - warm) << " bytes over "
                                  << (kMoves - kWarmUp) << " moves";
}
