// Screen metrics for the window shapes the game meets, the scale rules, score texts and the
// touch hit-test on node edges.
#include <gtest/gtest.h>

#include <string>

#include "engine/runtime/Director.h"
#include "engine/runtime/ScreenLayout.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Node.h"
#include "services/AppUtil.h"
#include "support/Harness.h"

using namespace kovrat;

// Checks the measures taken from a window size, and the scaling, number text and hit-test that
// AppUtil offers on top of them. Tests that depend on a window build a harness of that size first,
// and AppUtil::layout() then gives the measures for it. Each measurement writes a "W=... H=..."
// line to the log, which is how the tests tell a fresh measurement from a kept one. Most tests
// walk a table of cases and name the failing row in the message.
TEST(AppUtil, TheDesignSizeMeasuresToTheDefaults) {
    // A layout not measured yet reads as a window of the design size.
    const ScreenLayout none;
    const ScreenLayout design = ScreenLayout::measure(Extent2(720, 1280), Extent2(720, 1280));
    // The defaults and the measured design size pass through the same checks, so changing one
    // without the other fails here.
    for (const ScreenLayout& l : {none, design}) {
        EXPECT_EQ(l.widthScreen, 720.0f);
        EXPECT_EQ(l.heightScreen, 1280.0f);
        EXPECT_EQ(l.widthStandardResource, 720);
        EXPECT_EQ(l.heightStandardResource, 1280);
        for (float f : {l.scaleX, l.scaleY, l.scaleMin, l.scaleMax, l.scaleMid, l.scale}) {
            EXPECT_EQ(f, 1.0f);
        }
        EXPECT_EQ(l.deltaScaleX, 0.0f);
        EXPECT_EQ(l.deltaScaleY, 0.0f);
        EXPECT_FALSE(l.tablet);
    }
}

// The width is always 720, so scaleX stays 1 and scaleY is height / 1280. Height 960 gives scaleY
// 0.75, which is also the minimum and the scale; the maximum is 1, the middle value (1 + 0.75) / 2
// = 0.875, and deltaX 1 - 0.75 = 0.25. At 1440 the height has the surplus, so deltaY is 0.125 and
// deltaX 0. The tablet flag changes between heights 1008 and 1009.
TEST(AppUtil, MetricsForWindowHeights) {
    struct Case {
        int height;
        float scaleY, scaleMin, scaleMax, scaleMid, scale, deltaX, deltaY;
        bool tablet;
    } cases[] = {
        {1280, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, false},
        {960, 0.75f, 0.75f, 1.0f, 0.875f, 0.75f, 0.25f, 0.0f, true},
        {1440, 1.125f, 1.0f, 1.125f, 1.0625f, 1.0f, 0.0f, 0.125f, false},
        // 1008 / 720 in single precision is 1.39999998, just under 1.4.
        {1008, 0.7875f, 0.7875f, 1.0f, 0.89375f, 0.7875f, 0.2125f, 0.0f, true},
        {1009, 1009.0f / 1280.0f, 1009.0f / 1280.0f, 1.0f, (1.0f + 1009.0f / 1280.0f) / 2.0f,
         1009.0f / 1280.0f, 1.0f - 1009.0f / 1280.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("720 x " + std::to_string(c.height));
        ktest::Harness h(720, c.height);
        const ScreenLayout& l = AppUtil::layout();
        EXPECT_EQ(l.widthScreen, 720.0f);
        EXPECT_EQ(l.heightScreen, static_cast<float>(c.height));
        EXPECT_EQ(l.scaleX, 1.0f);
        EXPECT_FLOAT_EQ(l.scaleY, c.scaleY);
        EXPECT_FLOAT_EQ(l.scaleMin, c.scaleMin);
        EXPECT_FLOAT_EQ(l.scaleMax, c.scaleMax);
        EXPECT_FLOAT_EQ(l.scaleMid, c.scaleMid);
        EXPECT_FLOAT_EQ(l.scale, c.scale);
        // The subtraction carries over the rounding of a scale near 1, too coarse for a comparison
        // in units of the small difference itself, hence a fixed tolerance.
        EXPECT_NEAR(l.deltaScaleX, c.deltaX, 1e-6);
        EXPECT_NEAR(l.deltaScaleY, c.deltaY, 1e-6);
        // The tolerance above would let a tiny negative delta pass; these two lines do not.
        EXPECT_GE(l.deltaScaleX, 0.0f);
        EXPECT_GE(l.deltaScaleY, 0.0f);
        EXPECT_EQ(AppUtil::getInstance()->getIsTable(), c.tablet);
        char line[64];
        snprintf(line, sizeof line, "W=%f H=%f", 720.0, static_cast<double>(c.height));
        // layout() and getIsTable() have both been called by now, yet the measurement may be
        // logged only once.
        EXPECT_EQ(h.countLog(line), 1u) << line;
    }
}

TEST(AppUtil, TheLayoutIsMeasuredOncePerVisibleSize) {
    ktest::Harness h(720, 960);
    // A copy, so that a later measurement cannot change the value compared against.
    const ScreenLayout first = AppUtil::layout();
    // The first measurement has logged its line; with the log emptied, any "W=" found below comes
    // from a new one.
    h.clearLog();
    EXPECT_EQ(AppUtil::layout().heightScreen, first.heightScreen);
    EXPECT_FALSE(h.logContains("W="));
    // The view's mapping made again (as after a resize) keeps the layout's visible size, and
    // with it the measures.
    Director::getInstance()->updateViewMapping();
    EXPECT_EQ(AppUtil::layout().heightScreen, 960.0f);
    EXPECT_FALSE(h.logContains("W="));
    // A new run of the engine measures again.
    h.restart();
    EXPECT_EQ(AppUtil::layout().heightScreen, 960.0f);
    EXPECT_TRUE(h.logContains("W=720.000000 H=960.000000"));
}

TEST(AppUtil, SetScaleRules) {
    ktest::Harness h(720, 960);  // scaleX 1, scaleY 0.75
    struct Case {
        int mode;
        bool square;
        float sx, sy;
    } cases[] = {
        {SCALE_XY, true, 0.75f, 0.75f},
        {SCALE_XY, false, 1.0f, 0.75f},
        {SCALE_MIN, false, 0.75f, 0.75f},
        {SCALE_Y, false, 0.75f, 0.75f},
        {SCALE_MID, false, 0.875f, 0.875f},
        {SCALE_MAX, false, 1.0f, 1.0f},
        {SCALE_DEFAULT, false, 0.75f, 0.75f},
        {SCALE_X, false, 1.0f, 1.0f},
        // Unknown rules leave the node alone.
        {7, false, 0.5f, 2.0f},
        {-1, true, 0.5f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.square ? " square" : " wide"));
        Node* node = Node::create();
        // Only SCALE_XY has a row for each shape: a square node gets the smaller scale on both
        // axes, 0.75, while an 80 x 50 node gets 1 across and 0.75 down.
        node->setContentSize(c.square ? Extent2(50, 50) : Extent2(80, 50));
        // No rule gives 0.5 or 2 in this window, so a node left alone cannot be mistaken for one
        // that was scaled.
        node->setScale(0.5f, 2.0f);
        AppUtil::setScale(node, c.mode);
        EXPECT_FLOAT_EQ(node->getScaleX(), c.sx);
        EXPECT_FLOAT_EQ(node->getScaleY(), c.sy);
    }
    AppUtil::setScale(static_cast<Node*>(nullptr), SCALE_X);  // must not crash
}

TEST(AppUtil, OnlyTheDefaultRuleReadsTheStoredScale) {
    ktest::Harness h(720, 960);
    // Everything but rule 5 computes from scaleX and scaleY each time.
    ScreenLayout l = AppUtil::layout();
    // The planted values match no computed result. Reading 0.5 back shows that the default rule
    // took the stored scale; 0.25 from any other rule would show that it read a stored field
    // instead of computing from 1 and 0.75.
    l.scale = 0.5f;
    l.scaleMin = l.scaleMax = l.scaleMid = 0.25f;
    Node* node = Node::create();
    node->setContentSize(Extent2(10, 10));
    AppUtil::setScale(node, SCALE_DEFAULT, l);
    EXPECT_FLOAT_EQ(node->getScale(), 0.5f);
    AppUtil::setScale(node, SCALE_MIN, l);
    EXPECT_FLOAT_EQ(node->getScale(), 0.75f);
    AppUtil::setScale(node, SCALE_MAX, l);
    EXPECT_FLOAT_EQ(node->getScale(), 1.0f);
    AppUtil::setScale(node, SCALE_MID, l);
    EXPECT_FLOAT_EQ(node->getScale(), 0.875f);
    // The node has to be square here: a wide one would get 1 and 0.75, which a single getScale()
    // cannot express.
    AppUtil::setScale(node, SCALE_XY, l);
    EXPECT_FLOAT_EQ(node->getScale(), 0.75f);
}

// The width is a minimum: shorter numbers are filled with zeros on the left, longer ones are never
// cut, as 123456 at width 5 shows. A width of zero or less adds nothing.
TEST(AppUtil, Format00) {
    struct Case {
        int width, value;
        const char* text;
    } cases[] = {
        {5, 0, "00000"},
        {5, 42, "00042"},
        {5, 1234, "01234"},
        {5, 12345, "12345"},
        {5, 123456, "123456"},
        {0, 42, "42"},
        {-3, 7, "7"},
        {1, 0, "0"},
        {2, 9, "09"},
        {2, 10, "10"},
        {10, 2147483647, "2147483647"},
    };
    AppUtil* util = AppUtil::getInstance();
    for (const Case& c : cases) {
        EXPECT_EQ(util->getFormat00(c.width, c.value), c.text) << c.width << ", " << c.value;
    }
}

TEST(AppUtil, IsPointerExcludesEdges) {
    ktest::Harness h;
    Node* parent = Node::create();
    // The parent's offset makes the test depend on world coordinates: 100 + 10 and 200 + 20 put
    // the cell's corner at (110, 220), and its size of 78 puts the far corner at (188, 298). Both
    // borders are outside, so x = 187.5 hits and x = 188 misses.
    parent->setPosition(100, 200);
    Node* cell = Node::create();
    cell->setContentSize(Extent2(78, 78));
    cell->setPosition(10, 20);  // anchor (0, 0): world corner at (110, 220)
    parent->addChild(cell);
    struct Case {
        float x, y;
        bool inside;
    } cases[] = {
        {110 + 39, 220 + 39, true}, {110.5f, 220.5f, true}, {187.5f, 297.5f, true},
        {110, 250, false},          {150, 220, false},      {188, 250, false},
        {150, 298, false},          {110, 220, false},      {188, 298, false},
        {109, 250, false},          {150, 300, false},
    };
    for (const Case& c : cases) {
        Touch touch;
        touch.location = Point2(c.x, c.y);
        EXPECT_EQ(AppUtil::isPointer(cell, &touch), c.inside) << c.x << ", " << c.y;
    }
    Touch centre;
    // The cell's centre, 110 + 39 and 220 + 39, would be a hit, so only the null argument can make
    // the answer false.
    centre.location = Point2(149, 259);
    EXPECT_FALSE(AppUtil::isPointer(nullptr, &centre));
    EXPECT_FALSE(AppUtil::isPointer(cell, nullptr));
}
