// Nine-slice pictures at the scales windows give them: where two slices meet, nothing of what lies
// under the picture may show through (a one-pixel line darker than the picture on both sides of
// it), and every nine-slice picture the screens use is among those checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ScreenFixture.h"
#include "engine/backend/Texture.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "screens/FocusRing.h"
#include "screens/Notice.h"
#include "support/Harness.h"

using namespace kovrat;

namespace {

// Every nine-slice picture of the game, at a content size like the one it is drawn at.
struct NineSlice {
    const char* picture;
    float width, height;
    bool flipped;
};
const NineSlice kNineSlices[] = {
    {"res/bg_menu1.png", 410.0f, 330.0f, false},  // the panels, the notices
    {"res/bg_menu1.png", 410.0f, 330.0f, true},   // the game-over panel
    {"res/keycap.png", 77.0f, 38.0f, false},      // the help's key caps
    {"res/focus_ring.png", 263.0f, 115.0f, false},
};

int brightness(Color4B c) {
    return c.r + c.g + c.b;
}

// The pixels of one line across the seam: the one at `at` is a seam when it is darker than the
// pixels on both sides of it, by more than a picture's own shading would make it.
bool isSeam(const std::function<Color4B(int)>& pixel, int at) {
    const int kMargin = 24;  // on the sum of the three channels
    const int here = brightness(pixel(at));
    return here + kMargin < brightness(pixel(at - 1)) && here + kMargin < brightness(pixel(at + 1));
}

// Checks the pixels along the slice lines of a drawn nine-slice sprite; returns a description
// of each seam found (empty when none).
std::vector<std::string> seamsOf(ktest::Harness& h, Scale9Sprite* s) {
    const Extent2 size = s->getContentSize();
    const float sx = std::min(1.0f, size.width / (s->getInsetLeft() + s->getInsetRight()));
    const float sy = std::min(1.0f, size.height / (s->getInsetTop() + s->getInsetBottom()));
    const float columns[] = {s->getInsetLeft() * sx, size.width - s->getInsetRight() * sx};
    const float rows[] = {s->getInsetBottom() * sy, size.height - s->getInsetTop() * sy};
    Director* d = Director::getInstance();
    const auto toPixels = [&](float x, float y) {
        Point2 world = s->convertToWorldSpace(Point2(x, y));
        float px, py;
        d->designToPixels(world, px, py);
        return Point2(px, py);
    };
    const Point2 low = toPixels(0, 0), high = toPixels(size.width, size.height);
    const int left = static_cast<int>(std::ceil(std::min(low.x, high.x))) + 2;
    const int right = static_cast<int>(std::floor(std::max(low.x, high.x))) - 2;
    const int top = static_cast<int>(std::ceil(std::min(low.y, high.y))) + 2;
    const int bottom = static_cast<int>(std::floor(std::max(low.y, high.y))) - 2;
    std::vector<std::string> seams;
    const auto report = [&](const char* kind, int at, int along) {
        std::ostringstream out;
        out << kind << " seam at pixel " << at << " (pixel " << along << " along it)";
        seams.push_back(out.str());
    };
    for (float column : columns) {
        const int x = static_cast<int>(std::floor(toPixels(column, 0).x));
        for (int at = x - 1; at <= x + 1; ++at) {
            for (int y = top; y <= bottom; ++y) {
                if (isSeam([&](int i) { return h.platform().pixelAt(i, y); }, at)) {
                    report("vertical", at, y);
                    break;
                }
            }
        }
    }
    for (float row : rows) {
        const int y = static_cast<int>(std::floor(toPixels(0, row).y));
        for (int at = y - 1; at <= y + 1; ++at) {
            for (int x = left; x <= right; ++x) {
                if (isSeam([&](int i) { return h.platform().pixelAt(x, i); }, at)) {
                    report("horizontal", at, x);
                    break;
                }
            }
        }
    }
    return seams;
}

}  // namespace

// Window widths from the smallest window to a large screen (every one of the design's portrait
// shape, so the view is the window), node scales as the layout gives them, and places off the
// pixel grid: every slice of every picture lands on whole, half and odd fractions of a pixel.
TEST(NineSliceSeams, NoLineShowsThroughWhereTheSlicesMeet) {
    const int widths[] = {360, 450, 540, 607, 720, 810, 1080};
    const float scales[] = {0.5f, 0.62f, 0.75f, 0.8f, 0.9f, 1.0f, 1.13f, 1.33f, 1.5f};
    const float offsets[] = {0.0f, 0.37f, 0.5f, 0.81f};
    for (int width : widths) {
        ktest::Harness h(width, width * 16 / 9);
        for (const NineSlice& n : kNineSlices) {
            for (float scale : scales) {
                for (float offset : offsets) {
                    Scene* scene = Scene::create();
                    Scale9Sprite* s = Scale9Sprite::create(n.picture);
                    ASSERT_NE(s, nullptr) << n.picture;
                    s->setContentSize(Extent2(n.width, n.height));
                    s->setFlippedY(n.flipped);
                    s->setScale(scale);
                    s->setPosition(360.0f + offset, 640.0f + offset * 1.7f);
                    scene->addChild(s);
                    h.runScene(scene);
                    h.frames(1);
                    for (const std::string& seam : seamsOf(h, s)) {
                        ADD_FAILURE() << n.picture << (n.flipped ? " flipped" : "") << " at "
                                      << scale << " in a window " << width << " wide, offset "
                                      << offset << ": " << seam;
                    }
                }
            }
        }
    }
}

namespace {
class NineSlicePicturesTest : public ScreenTest {
protected:
    NineSlicePicturesTest() : ScreenTest(720, 960) {}

    // The pictures of the nine-slice sprites shown in the running scene now.
    void collect() { collect(running()); }
    void collect(Node* node) {
        if (!node) return;
        auto* s = dynamic_cast<Scale9Sprite*>(node);
        if (s && s->isVisibleInTree() && s->getTexture()) {
            // By resource name: textures are named by their full path.
            const std::string& path = s->getTexture()->getName();
            const size_t res = path.rfind("res/");
            seen.insert(res == std::string::npos ? path : path.substr(res));
        }
        for (Node* child : node->getChildren()) collect(child);
    }
    std::set<std::string> seen;
};
}  // namespace

// The menu with its focus ring, the help, the options, the pause panel, a notice and the
// game-over panel: each nine-slice picture on them is one the seam test draws.
TEST_F(NineSlicePicturesTest, EveryNineSlicePictureOfTheScreensIsChecked) {
    launch();
    h.pressKey(Key::Down);  // the focus ring shows once a key moves it
    collect();
    h.pressKey(Key::F1);
    collect();
    h.pressKey(Key::Escape);
    startNewGame();
    h.pressKey(Key::F1);
    collect();
    h.pressKey(Key::Escape);
    h.pressKey(Key::Escape);  // the pause panel
    h.frames(10);
    collect();
    h.pressKey(keyOf('o'));  // the options over it
    h.frames(10);
    collect();
    Notice::post("a notice");
    h.frames(2);
    collect();
    TearDownGame();
    storeNearlyFullGame(10, 20);
    launch();
    tapButton("res/btn_resume.png");
    h.advance(0.5);
    tapCell(0);
    tapCell(1);
    h.advance(3.0);
    ASSERT_EQ(play()->phase(), PlayScreen::Phase::Over);
    collect();

    std::set<std::string> checked;
    for (const NineSlice& n : kNineSlices) checked.insert(n.picture);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen.count(FocusRing::kPicture)) << "the focus ring was not seen";
    EXPECT_TRUE(seen.count("res/keycap.png")) << "the help's key caps were not seen";
    for (const std::string& name : seen) {
        EXPECT_TRUE(checked.count(name)) << name << " is drawn in nine slices but not checked";
    }
}
