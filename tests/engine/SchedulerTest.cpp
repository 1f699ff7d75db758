// Timers fire once their interval has passed, at most once a frame, only while their node runs.
#include <gtest/gtest.h>

#include <thread>

#include "RunningSceneTest.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/Scene.h"

using namespace kovrat;

namespace {
// Counts callback runs while the harness moves the clock over a running scene. Timers belong to a
// node and carry a name, which is what unschedule takes; functions from other threads are queued
// and run by a frame.
class SchedulerTest : public RunningSceneTest {};
}  // namespace

TEST_F(SchedulerTest, OneSecondTimerCountsWholeSeconds) {
    int ticks = 0;
    scene->schedule([&](float) { ++ticks; }, 1.0f, "clock");
    h.advance(0.99);
    EXPECT_EQ(ticks, 0);
    h.advance(0.01);
    EXPECT_EQ(ticks, 1);
    // 59 further seconds bring exactly 59 ticks, so no drift builds up over 3540 frames.
    h.advance(59.0);
    EXPECT_EQ(ticks, 60);
}

TEST_F(SchedulerTest, AtMostOncePerFrameEvenAfterALongFrame) {
    int ticks = 0;
    scene->schedule([&](float) { ++ticks; }, 1.0f, "clock");
    // A single frame of 3.5 s, in which three whole intervals would fit.
    Director::getInstance()->mainLoop(3.5);
    EXPECT_EQ(ticks, 1);
    // The 2.5 s left over from the long frame are dropped, not carried into the next interval.
    h.advance(0.99);
    EXPECT_EQ(ticks, 1) << "the next tick waits a full second after the last one";
    h.advance(0.02);
    EXPECT_EQ(ticks, 2);
}

TEST_F(SchedulerTest, StoppedFrameLoopStopsTimers) {
    int ticks = 0;
    scene->schedule([&](float) { ++ticks; }, 1.0f, "clock");
    h.advance(0.5);
    Director::getInstance()->stopAnimation();
    h.advance(10.0);
    EXPECT_EQ(ticks, 0);
    Director::getInstance()->startAnimation();
    // The half second before the stop still counts, and the ten seconds during it do not: 0.5 +
    // 0.5 makes the tick.
    h.advance(0.5);
    EXPECT_EQ(ticks, 1);
}

TEST_F(SchedulerTest, UnscheduleAndRemovalStopTheTimer) {
    Node* child = Node::create();
    scene->addChild(child);
    int a = 0, b = 0;
    scene->schedule([&](float) { ++a; }, 0.5f, "a");
    child->schedule([&](float) { ++b; }, 0.5f, "b");
    h.advance(0.5);
    scene->unschedule("a");
    child->removeFromParent();
    h.advance(2.0);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
}

TEST_F(SchedulerTest, FunctionsFromOtherThreadsRunOnTheNextFrame) {
    int runs = 0;
    // The worker only queues the function and the main thread runs it, so a plain int will do as
    // the counter.
    std::thread t([&] { Scheduler::getInstance()->performFunctionInMainThread([&] { ++runs; }); });
    t.join();
    EXPECT_EQ(runs, 0);
    h.frames(1);
    EXPECT_EQ(runs, 1);
}
