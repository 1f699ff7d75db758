// Windows of any shape: the screens are laid out for a portrait view that fits, and every button
// of the menu, the play screen and the pause panel lies on screen and answers a tap.
#include <gtest/gtest.h>

#include <string>

#include "ScreenFixture.h"
#include "engine/base/Rect.h"
#include "engine/scene/Node.h"
#include "engine/ui/CheckBox.h"
#include "support/PlayProbe.h"

using namespace kovrat;

TEST(GameAppLayout, ChoosesAPortraitHeightTheScreensHandle) {
    struct Case {
        float fitted, chosen;
    } cases[] = {
        {405.0f, 960.0f},    // 1280 x 720: the squarest layout
        {720.0f, 960.0f},    // square
        {960.0f, 960.0f},    // 4:3 as it is
        {1008.0f, 1008.0f},  // the squarest of the tablet proportions
        {1009.0f, 1008.0f},  // just past it the bars grow and the bottom bar would not fit
        {1039.0f, 1008.0f}, {1040.0f, 1040.0f}, {1280.0f, 1280.0f},  // 16:9, the design
        {1600.0f, 1280.0f},  // taller windows show the 16:9 layout
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(GameApp::visibleHeightFor(c.fitted), c.chosen) << c.fitted;
    }
}

namespace {
struct Shape {
    int width, height;
    float layoutHeight;
};

class WindowShapeTest : public ScreenTest, public ::testing::WithParamInterface<Shape> {
protected:
    WindowShapeTest() : ScreenTest(GetParam().width, GetParam().height) {}

    // Fails for each button of the running scene that reaches out of the visible area.
    void expectButtonsOnScreen(const char* screen) {
        Extent2 visible = Director::getInstance()->getVisibleSize();
        int buttons = 0;
        visit(running(), [&](Node* n) {
            if (!dynamic_cast<Button*>(n) && !dynamic_cast<CheckBox*>(n)) return;
            ++buttons;
            Rect box = n->getBoundingBox();
            Point2 low = n->getParent()->convertToWorldSpace(Point2(box.getMinX(), box.getMinY()));
            Point2 high = n->getParent()->convertToWorldSpace(Point2(box.getMaxX(), box.getMaxY()));
            EXPECT_TRUE(low.x >= -0.5f && low.y >= -0.5f && high.x <= visible.width + 0.5f &&
                        high.y <= visible.height + 0.5f)
                << screen << ": a button spans (" << low.x << ", " << low.y << ") to (" << high.x
                << ", " << high.y << ") in a view of " << visible.width << " x " << visible.height;
        });
        EXPECT_GT(buttons, 0) << screen;
    }

    template <typename F>
    static void visit(Node* node, F&& f) {
        if (!node || !node->isVisible()) return;
        f(node);
        for (Node* child : node->getChildren()) visit(child, f);
    }
};
}  // namespace

TEST_P(WindowShapeTest, EveryButtonIsOnScreenAndWorksByTap) {
    launch();
    Extent2 visible = Director::getInstance()->getVisibleSize();
    EXPECT_FLOAT_EQ(visible.width, 720.0f);
    EXPECT_FLOAT_EQ(visible.height, GetParam().layoutHeight);
    expectButtonsOnScreen("menu");

    startNewGame();
    expectButtonsOnScreen("play screen");
    // The bar's buttons: skin answers (the board changes skin), menu opens the pause panel.
    tapButton("res/btn_skin1.png");
    ktest::PlayProbe probe(play());
    EXPECT_EQ(probe.cell(0)->getSkin(), 2);
    tapButton("res/btn_menu1.png");
    ASSERT_TRUE(probe.paused());
    expectButtonsOnScreen("pause panel");
    tapButton("res/btn_resume.png");
    EXPECT_FALSE(probe.paused());
    tapButton("res/btn_menu1.png");
    tapButton("res/btn_back.png");
    h.advance(0.1);
    EXPECT_NE(menu(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowShapeTest,
                         ::testing::Values(Shape{1280, 720, 960.0f}, Shape{800, 800, 960.0f},
                                           Shape{720, 1280, 1280.0f}, Shape{720, 1020, 1008.0f},
                                           Shape{600, 1400, 1280.0f}, Shape{2560, 1080, 960.0f}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

namespace {
class LandscapeScreenTest : public ScreenTest {
protected:
    LandscapeScreenTest() : ScreenTest(1280, 720) {}
};
}  // namespace

// Around a layout narrower than the window the background art shows, dimmed, instead of black.
TEST_F(LandscapeScreenTest, TheBackgroundArtFillsTheWindowAroundTheLayout) {
    launch();
    h.frames(2);
    // The 720 x 960 layout at 0.75 px per unit is 540 px wide, centred: 370 px on either side.
    for (int x : {5, 200, 365, 915, 1275}) {
        Color4B side = h.platform().pixelAt(x, 360);
        EXPECT_GT(side.r + side.g + side.b, 60) << "black at x = " << x;
        EXPECT_GT(side.b, side.r) << "not the blue art at x = " << x;
    }
    // A tap goes through the fitted layout: new game starts a game.
    startNewGame();
    EXPECT_EQ(ballsOn(play()), 6);
}
