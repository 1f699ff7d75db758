// The retained drawing shows what drawing everything would: a seeded game from the menu, played
// by a bot with selections, walks, bursts, skin changes, the pause panel and undo, compared frame
// by frame with the whole picture drawn at the same moment.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/runtime/Director.h"
#include "engine/ui/Button.h"
#include "game/PlayFixture.h"
#include "screens/MenuScreen.h"
#include "support/Bot.h"
#include "support/ScreenDriver.h"

using namespace kovrat;

namespace {

struct Difference {
    int largest = 0;  // in any channel of any pixel
    long pixels = 0;  // pixels that differ at all
    long frames = 0;  // frames compared
    long partial = 0;  // of which drawn in part (only what changed)
};

// Plays and compares: after every frame that drew, the retained frame is taken, the whole
// picture drawn over it and compared, and the retained frame put back, so the next retained frame
// builds on its own pixels, as on a screen.
class Comparer {
public:
    explicit Comparer(ktest::Harness& h) : h_(h) {}

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            h_.frames(1);
            check();
        }
    }
    void tapNode(const Node* node) {
        h_.tapNode(node);
        check();
    }
    const Difference& difference() const { return diff_; }

private:
    void check() {
        Director* d = Director::getInstance();
        if (d->getDrawnFrames() == drawn_) return;
        drawn_ = d->getDrawnFrames();
        SDL_Surface* s = h_.platform().surface();
        const size_t bytes = static_cast<size_t>(s->pitch) * static_cast<size_t>(s->h);
        const auto* pixels = static_cast<uint8_t*>(s->pixels);
        retained_.assign(pixels, pixels + bytes);
        d->drawWholeFrame();
        ++diff_.frames;
        if (!d->wasLastFrameWhole()) ++diff_.partial;
        // Row by row, and pixel by pixel only in a row that differs.
        const size_t pitch = static_cast<size_t>(s->pitch);
        for (size_t row = 0; row < bytes; row += pitch) {
            if (std::memcmp(pixels + row, retained_.data() + row, pitch) == 0) continue;
            compareRow(pixels + row, retained_.data() + row, pitch);
        }
        std::memcpy(s->pixels, retained_.data(), bytes);
    }

    void compareRow(const uint8_t* whole, const uint8_t* retained, size_t bytes) {
        for (size_t i = 0; i < bytes; i += 4) {
            int worst = 0;
            for (size_t k = 0; k < 4; ++k) worst = std::max(worst, std::abs(whole[i + k] - retained[i + k]));
            if (worst > 0) ++diff_.pixels;
            diff_.largest = std::max(diff_.largest, worst);
        }
    }

    ktest::Harness& h_;
    uint64_t drawn_ = 0;
    std::vector<uint8_t> retained_;
    Difference diff_;
};

Difference playAndCompare(int width, int height, uint32_t seed, int moves) {
    ktest::Harness h(width, height, seed);
    Random::seed(seed);
    Comparer c(h);
    h.runScene(MenuScreen::createScene());
    c.frames(5);
    c.tapNode(ktest::findButton(h.runningScene(), "res/btn_newgame.png"));
    c.frames(30);  // the slide-in and the deal
    PlayScreen* screen = PlayScreen::gI();
    EXPECT_NE(screen, nullptr);
    if (!screen) return c.difference();
    ktest::Bot bot(seed);
    for (int move = 0; move < moves && !screen->isBoardFull(); ++move) {
        ktest::BotMove m = bot.pick(screen->game());
        if (m.steps == 0) break;
        c.tapNode(ktest::PlayProbe(screen).cell(m.from));
        c.frames(20);  // the selected ball hops
        c.tapNode(ktest::PlayProbe(screen).cell(m.to));
        c.frames(50);  // the walk, bursts or the new balls, the touch flash
        if (move % 7 == 3) {
            c.tapNode(ktest::findButton(h.runningScene(), "res/btn_skin1.png"));
            c.frames(25);
        }
        if (move % 9 == 5) {
            c.tapNode(ktest::findButton(h.runningScene(), "res/btn_undo.png"));
            c.frames(25);
        }
        if (move % 11 == 8) {
            c.tapNode(ktest::findButton(h.runningScene(), "res/btn_menu1.png"));
            c.frames(10);
            c.tapNode(ktest::findButton(h.runningScene(), "res/btn_resume.png"));
            c.frames(10);
        }
    }
    c.frames(70);  // the clock ticks on
    return c.difference();
}

}  // namespace

struct WindowCase {
    int width, height;
    uint32_t seed;
};

class RetainedDrawing : public ::testing::TestWithParam<WindowCase> {};

// At the design size pictures are drawn one to one; at the others every picture is scaled.
INSTANTIATE_TEST_SUITE_P(Windows, RetainedDrawing,
                         ::testing::Values(WindowCase{720, 1280, 11}, WindowCase{540, 960, 12},
                                           WindowCase{360, 540, 13}));

TEST_P(RetainedDrawing, EveryFrameOfASeededGameShowsTheWholePicture) {
    const WindowCase& k = GetParam();
    Difference d = playAndCompare(k.width, k.height, k.seed, 10);
    std::printf("%dx%d: %ld frames compared (%ld drawn in part), %ld pixels differ, the largest "
                "difference %d\n",
                k.width, k.height, d.frames, d.partial, d.pixels, d.largest);
    EXPECT_GT(d.partial, d.frames * 9 / 10) << "most frames only redraw what changed";
    EXPECT_LE(d.largest, 1) << "no pixel differs by more than rounding";
}
