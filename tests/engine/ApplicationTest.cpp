// The application's frame loop on the virtual clock: launch, pacing while something moves, sleep
// while nothing does, and no time counted while the loop is stopped.
#include <gtest/gtest.h>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "support/Harness.h"

using namespace kovrat;

namespace {
// Runs a scene with a one-second timer, animates for a moment, then stays idle until it ends.
class IdleApp : public Application {
public:
    int ticks = 0;
    int backgroundCalls = 0;
    int foregroundCalls = 0;
    double secondsToRun = 10.0;

    bool applicationDidFinishLaunching() override {
        Scene* scene = Scene::create();
        scene->schedule([this](float) { ++ticks; }, 1.0f, "tick");
        Node* n = Node::create();
        scene->addChild(n);
        n->runAction(ScaleTo::create(0.5, 2.0f));
        scene->runAction(Sequence::create({DelayTime::create(secondsToRun), CallFunc::create([] {
                                               Director::getInstance()->end();
                                           })}));
        Director::getInstance()->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {
        ++backgroundCalls;
        Director::getInstance()->stopAnimation();
    }
    void applicationWillEnterForeground() override {
        ++foregroundCalls;
        Director::getInstance()->startAnimation();
    }
};
}  // namespace

TEST(Application, LoopRunsFramesOnlyWhileSomethingMoves) {
    ktest::Harness h;
    h.platform().setWaitAdvancesClock(true);
    IdleApp app;
    EXPECT_EQ(app.run(), 0);
    EXPECT_GE(app.ticks, 9);
    EXPECT_LE(app.ticks, 10);
    // Frames are paced at 1/60 s: about 600 frames ran, but only the moving half second (and the
    // first frame) was drawn.
    EXPECT_LT(h.platform().presentedFrames(), 45);
    EXPECT_GT(h.platform().waitCalls(), 500);
}

TEST(Application, BackgroundStopsFramesAndTimeDoesNotCount) {
    ktest::Harness h;
    h.platform().setWaitAdvancesClock(true);
    IdleApp app;
    app.secondsToRun = 4.0;
    ASSERT_TRUE(app.launch());
    Director* d = Director::getInstance();
    d->mainLoop(0.0);
    InputEvent bg;
    bg.kind = InputEvent::Kind::EnterBackground;
    h.platform().pushEvent(bg);
    h.frames(1);
    EXPECT_EQ(app.backgroundCalls, 1);
    EXPECT_FALSE(d->isAnimating());
    h.advance(30.0);
    EXPECT_EQ(app.ticks, 0) << "no frames in the background, so no ticks";
    InputEvent fg;
    fg.kind = InputEvent::Kind::EnterForeground;
    h.platform().pushEvent(fg);
    h.frames(1);
    EXPECT_EQ(app.foregroundCalls, 1);
    h.advance(1.0);
    EXPECT_EQ(app.ticks, 1);
}

// A browser calls frame() from its own frame callback, at its own pace and never waiting: each
// call is one frame of the time since the last, time stopped in the background does not count, a
// long gap counts at most 2 s, and the call says when the director has ended.
TEST(Application, FrameAtTheCallersPace) {
    ktest::Harness h;
    IdleApp app;
    app.secondsToRun = 5.0;
    ASSERT_TRUE(app.launch());
    Director* d = Director::getInstance();
    for (int i = 0; i < 150; ++i) {  // 1.5 s at 100 frames a second
        h.platform().advanceClock(0.01);
        ASSERT_TRUE(app.frame());
    }
    EXPECT_EQ(app.ticks, 1);
    EXPECT_EQ(h.platform().waitCalls(), 0) << "frame() never waits";

    InputEvent bg;
    bg.kind = InputEvent::Kind::EnterBackground;
    h.platform().pushEvent(bg);
    ASSERT_TRUE(app.frame());
    h.platform().advanceClock(60.0);
    ASSERT_TRUE(app.frame());
    InputEvent fg;
    fg.kind = InputEvent::Kind::EnterForeground;
    h.platform().pushEvent(fg);
    ASSERT_TRUE(app.frame());
    h.platform().advanceClock(0.01);
    ASSERT_TRUE(app.frame());
    EXPECT_EQ(app.ticks, 1) << "the minute in the background is not played";

    // A tab left without frames (and without a background call) counts 2 s at most: 3.5 s of
    // the 5 are played, and about 1.5 s of frames are left to play.
    h.platform().advanceClock(10.0);
    ASSERT_TRUE(app.frame());
    int left = 0;
    while (left < 1000 && app.frame()) {
        h.platform().advanceClock(0.01);
        ++left;
    }
    EXPECT_NEAR(left, 150, 2);
    EXPECT_TRUE(d->isEnded());
    EXPECT_FALSE(app.frame()) << "no frame after the end";
    d->reset();
}
