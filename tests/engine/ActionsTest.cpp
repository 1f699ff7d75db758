// Action timing and composition, read off the nodes as the headless clock advances.
#include <gtest/gtest.h>

#include "RunningSceneTest.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/scene/Scene.h"

using namespace kovrat;

namespace {
// Runs actions on one plain node and reads its scale, position, opacity and parent back between
// steps of the virtual clock. The fixture lets its base create and start the scene, then hangs a
// fresh node under it, so a test only has to call runAction and advance time. Expected values come
// from the parts' durations, counted in frames of 1/60 s. The scene owns the node, so a test that
// takes it out of the tree and still reads it must hold its own reference.
class ActionsTest : public RunningSceneTest {
protected:
    void SetUp() override {
        // The base creates the scene, which is null until then, so this call has to come before
        // addChild.
        RunningSceneTest::SetUp();
        node = Node::create();
        scene->addChild(node);
    }
    Node* node = nullptr;
};
}  // namespace

TEST_F(ActionsTest, SequenceEndsAtTheSumOfItsParts) {
    // The preview pop: 1.1 after 0.2 s, back to 1.0 at 0.25 s.
    node->runAction(Sequence::create({ScaleTo::create(0.2, 1.1f), ScaleTo::create(0.05, 1.0f)}));
    h.advance(0.1);
    // Half of the first part's 0.2 s has passed, so the scale is halfway from 1.0 to 1.1.
    EXPECT_NEAR(node->getScale(), 1.05f, 0.01f);
    h.advance(0.1);
    EXPECT_FLOAT_EQ(node->getScale(), 1.1f);
    h.frames(3);  // 0.25 s
    EXPECT_FLOAT_EQ(node->getScale(), 1.0f);
    // A finished sequence leaves the node's list by itself, with no stop call.
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SpawnLastsAsLongAsItsLongestPart) {
    node->retain();  // removing itself would otherwise free it
    node->setOpacity(0);
    node->runAction(Sequence::create(
        {Spawn::create({ScaleTo::create(0.3, 2.0f), FadeIn::create(0.1)}), RemoveSelf::create()}));
    h.advance(0.1);
    EXPECT_EQ(node->getOpacity(), 255);
    // The fade ended at 0.1 s, but the sequence moves on to RemoveSelf only when the 0.3 s scale
    // is done too.
    EXPECT_NE(node->getParent(), nullptr);
    h.advance(0.2);
    EXPECT_FLOAT_EQ(node->getScale(), 2.0f);
    EXPECT_EQ(node->getParent(), nullptr) << "removed itself at 0.3 s";
    node->release();
}

TEST_F(ActionsTest, CallbackRunsWhenTheDelayIsOver) {
    int calls = 0;
    node->runAction(Sequence::create({DelayTime::create(0.5), CallFunc::create([&] { ++calls; })}));
    h.advance(0.45);
    EXPECT_EQ(calls, 0);
    // 0.45 s is 27 frames; these 3 more make the 30 frames of the half-second delay.
    h.advance(0.05);
    EXPECT_EQ(calls, 1);
    h.advance(1.0);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionsTest, RepeatForeverCyclesUntilStopped) {
    // The selected ball's hop: up and down in 0.4 s, over and over.
    node->setPosition(39, 36);
    // The targets are absolute, so the start at 36 matters only to the first rise; later rounds
    // start from 31.
    node->runAction(RepeatForever::create(Sequence::create(
        {MoveTo::create(0.2, Point2(39, 41)), MoveTo::create(0.2, Point2(39, 31))})));
    h.advance(0.2);
    EXPECT_FLOAT_EQ(node->getPositionY(), 41.0f);
    h.advance(0.2);
    EXPECT_FLOAT_EQ(node->getPositionY(), 31.0f);
    // Ten parts of 0.2 s are five full rounds, which end at the low point again.
    h.advance(0.2 * 10);
    EXPECT_FLOAT_EQ(node->getPositionY(), 31.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    float y = node->getPositionY();
    h.advance(0.3);
    EXPECT_FLOAT_EQ(node->getPositionY(), y);
}

TEST_F(ActionsTest, StopAllActionsDropsPendingCallbacks) {
    int calls = 0;
    node->runAction(Sequence::create({DelayTime::create(0.1), CallFunc::create([&] { ++calls; })}));
    node->runAction(ScaleTo::create(0.2, 3.0f));
    // One frame starts both actions and finishes neither.
    h.frames(1);
    node->stopAllActions();
    // Long enough for both: a surviving action would have raised calls to 1 or brought the scale
    // to 3.
    h.advance(0.5);
    EXPECT_EQ(calls, 0);
    EXPECT_LT(node->getScale(), 3.0f);
}

TEST_F(ActionsTest, CopyRunsIndependentlyOfTheOriginal) {
    Node* other = Node::create();
    scene->addChild(other);
    Action* original = Sequence::create({ScaleTo::create(0.3, 2.0f), ScaleTo::create(0.3, 0.5f)});
    node->runAction(original);
    h.advance(0.3);
    // The original is already in its second part here, yet the clone starts from the first one and
    // reaches 2.0 while the original reaches 0.5.
    other->runAction(original->clone());
    h.advance(0.3);
    EXPECT_FLOAT_EQ(node->getScale(), 0.5f);
    EXPECT_FLOAT_EQ(other->getScale(), 2.0f);
    h.advance(0.3);
    EXPECT_FLOAT_EQ(other->getScale(), 0.5f);
}

TEST_F(ActionsTest, PerAxisScaleAndFades) {
    node->setOpacity(255);
    node->runAction(Spawn::create({ScaleTo::create(0.4, 1.1f, 0.8f), FadeOut::create(0.4)}));
    h.advance(0.4);
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.1f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 0.8f);
    EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(ActionsTest, ActionsWaitWhileTheNodeIsOutOfTheRunningScene) {
    Node* loose = Node::create();
    // The pool holds the only other reference until the scene takes the node.
    loose->retain();
    loose->runAction(ScaleTo::create(0.1, 2.0f));
    h.advance(0.5);
    EXPECT_FLOAT_EQ(loose->getScale(), 1.0f);
    scene->addChild(loose);
    // The 0.5 s spent outside the scene did not count, so the action still needs its whole 0.1 s.
    h.advance(0.1);
    EXPECT_FLOAT_EQ(loose->getScale(), 2.0f);
    loose->release();
}

TEST_F(ActionsTest, CallbackMayRemoveTheNodeThatRunsIt) {
    // The node leaves the tree in the middle of its own sequence, with a ScaleTo still to come.
    node->runAction(Sequence::create({DelayTime::create(0.05),
                                      CallFunc::create([this] { node->removeFromParent(); }),
                                      ScaleTo::create(0.1, 4.0f)}));
    h.advance(0.2);
    // Asked of the scene, because the node may be gone once its parent lets go of it.
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}
