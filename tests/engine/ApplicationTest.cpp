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
        scene->runAction(Sequence::create(
            {DelayTime::create(secondsToRun), CallFunc::create([] { Director::getInstance()->end(); })}));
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
