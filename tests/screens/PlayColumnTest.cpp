// The play screen in windows of any shape: the bars always as wide as the board (a landscape
// window's fitted layout shrinks the whole column, not only the bars), the board centred between
// the bars, and in the narrowest window every text of the play screen still 14 pixels tall.
#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ScreenFixture.h"
#include "engine/backend/PictureFile.h"
#include "engine/runtime/FileUtils.h"
#include "engine/scene/BitmapFont.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "support/PlayProbe.h"

using namespace kovrat;

namespace {

// A node's box in the view's units.
Rect worldBox(Node* n) {
    const Rect box = n->getBoundingBox();
    const Point2 low = n->getParent()->convertToWorldSpace(Point2(box.getMinX(), box.getMinY()));
    const Point2 high = n->getParent()->convertToWorldSpace(Point2(box.getMaxX(), box.getMaxY()));
    return Rect(low.x, low.y, high.x - low.x, high.y - low.y);
}

// The height of a digit's ink in a font, in its own units: what a player reads as the size of
// its text (the glyph boxes carry padding). Read from the font's picture at its own size.
float digitInk(const std::string& fontFile) {
    static std::map<std::string, float> known;
    auto it = known.find(fontFile);
    if (it != known.end()) return it->second;
    BitmapFont* font = BitmapFont::get(fontFile);
    const BitmapFont::Char* zero = font ? font->find('0') : nullptr;
    if (!zero) return 0;
    const std::string picture = fontFile.substr(0, fontFile.size() - 4) + ".png";
    SDL_Surface* s = PictureFile::load(FileUtils::getInstance()->fullPathForFilename(picture));
    if (!s) return 0;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return 0;
    int top = -1, bottom = -1;
    for (int y = zero->y; y < zero->y + zero->height; ++y) {
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
        for (int x = zero->x; x < zero->x + zero->width; ++x) {
            if (row[4 * x + 3] > 128) {
                if (top < 0) top = y;
                bottom = y;
                break;
            }
        }
    }
    SDL_FreeSurface(rgba);
    const float ink = top < 0 ? 0.0f : static_cast<float>(bottom - top + 1);
    known[fontFile] = ink;
    return ink;
}

template <typename F>
void visitShown(Node* node, F&& f) {
    if (!node || !node->isVisible()) return;
    f(node);
    for (Node* child : node->getChildren()) visitShown(child, f);
}

struct Shape {
    int width, height;
};

class PlayColumnTest : public ScreenTest, public ::testing::WithParamInterface<Shape> {
protected:
    PlayColumnTest() : ScreenTest(GetParam().width, GetParam().height) {}
};

}  // namespace

TEST_P(PlayColumnTest, TheBarsSpanTheBoardAndTheColumnIsCentred) {
    launch();
    startNewGame();
    ktest::PlayProbe probe(play());
    const Extent2 visible = Director::getInstance()->getVisibleSize();
    Sprite* bottomBar = nullptr;
    for (Node* n : play()->getChildren()) {
        auto* s = dynamic_cast<Sprite*>(n);
        if (s && s != probe.topBar() && s->getFileName() == "res/bg_top.png") bottomBar = s;
    }
    ASSERT_NE(bottomBar, nullptr);
    const Rect top = worldBox(probe.topBar()), bottom = worldBox(bottomBar);
    const Rect board = worldBox(probe.boardLayer());
    // The bars' frames run 9 units beyond the board's 702 on either side, at every scale.
    EXPECT_NEAR(top.size.width, board.size.width * 720 / 702, 0.05f);
    EXPECT_NEAR(bottom.size.width, top.size.width, 0.05f);
    EXPECT_NEAR(top.getMidX(), board.getMidX(), 0.05f);
    // Top bar, board, bottom bar, one under the other, the bars as near the view's top and
    // bottom edges, the board centred between them (as a squeezed column has it, 16 units more
    // under it at scale 1).
    const float scale = top.size.width / 720;
    EXPECT_LE(top.getMaxY(), visible.height + 0.05f);
    EXPECT_NEAR(visible.height - top.getMaxY(), bottom.getMinY(), 0.05f);
    EXPECT_GE(bottom.getMinY(), -0.05f);
    EXPECT_GE(top.getMinY(), board.getMaxY() - 0.05f);
    EXPECT_NEAR(top.getMinY() - board.getMaxY() + 16 * scale, board.getMinY() - bottom.getMaxY(),
                0.05f);
    // The column fills the view's width or its height.
    const bool fillsWidth = top.size.width > visible.width - 0.5f;
    const bool fillsHeight = top.getMinY() - board.getMaxY() < 0.05f;
    EXPECT_TRUE(fillsWidth || fillsHeight)
        << "a column of " << top.size.width << " x " << top.getMaxY() - bottom.getMinY()
        << " in a view of " << visible.width << " x " << visible.height;
}

INSTANTIATE_TEST_SUITE_P(Windows, PlayColumnTest,
                         ::testing::Values(Shape{720, 1280}, Shape{720, 960}, Shape{1280, 720},
                                           Shape{1920, 1080}, Shape{720, 1020}, Shape{600, 1400}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

namespace {
// The narrowest window, in the squarest layout's shape and in the design's.
class NarrowestPlayTest : public ScreenTest, public ::testing::WithParamInterface<int> {
protected:
    NarrowestPlayTest() : ScreenTest(GameApp::kNarrowestWindow, GetParam()) {}
};
}  // namespace

TEST_P(NarrowestPlayTest, EveryTextOfThePlayScreenIsFourteenPixelsTall) {
    launch();
    startNewGame();
    const float pixelsPerUnit = static_cast<float>(GameApp::kNarrowestWindow) / 720.0f;
    int labels = 0;
    visitShown(play(), [&](Node* n) {
        auto* label = dynamic_cast<Label*>(n);
        if (!label || label->getString().empty()) return;
        ++labels;
        std::string fontFile;
        for (const char* f : {"fonts/font_digital.fnt", "fonts/font_text.fnt"}) {
            if (label->getFont() == BitmapFont::get(f)) fontFile = f;
        }
        const float ink = digitInk(fontFile);
        ASSERT_GT(ink, 0) << "a label in an unknown font: " << label->getString();
        // The label's height on screen, through every scale above it.
        const Point2 a = label->convertToWorldSpace(Point2(0, 0));
        const Point2 b = label->convertToWorldSpace(Point2(0, ink));
        const float pixels = (b.y - a.y) * pixelsPerUnit;
        EXPECT_GE(pixels, 14.0f) << "\"" << label->getString() << "\" is " << pixels
                                 << " pixels tall";
    });
    EXPECT_GE(labels, 6) << "the captions, the numbers and the clock";
}

INSTANTIATE_TEST_SUITE_P(Windows, NarrowestPlayTest,
                         ::testing::Values(GameApp::kNarrowestWindow * 960 / 720,
                                           GameApp::kNarrowestWindow * 1280 / 720));
