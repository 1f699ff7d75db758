// What a cell shows and when: pictures, positions, z-orders, scales and opacities of each effect
// read off the nodes while the headless clock runs.
#include <gtest/gtest.h>

#include <cmath>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/backend/Texture.h"
#include "engine/runtime/FileUtils.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "play/LineCell.h"
#include "support/Harness.h"

using namespace kovrat;

namespace {

// Drives a cell through its state changes and effects with no play screen around it, and reads the
// outcome off the cell's child nodes. A test calls a method on the cell, lets the harness run some
// frames, then finds sprites and particle systems by their file names. Some checks come right
// after the call, before anything has ticked, others after a known time. Effects appear as extra
// children beside the background and the ball, so an empty lookup means the effect has ended, was
// cancelled or has not begun.
class CellTest : public ::testing::Test {
protected:
    void SetUp() override {
        Scene* scene = Scene::create();
        h.runScene(scene);
        cell = LineCell::create();
        cell->setPosition(200, 300);
        scene->addChild(cell);
    }

    std::vector<ParticleSystem*> particles(const std::string& file) const {
        std::vector<ParticleSystem*> out;
        for (Node* child : cell->getChildren()) {
            auto* p = dynamic_cast<ParticleSystem*>(child);
            if (p && p->getFileName() == file) out.push_back(p);
        }
        return out;
    }
    // Sprites other than the cell's own background and ball.
    std::vector<Sprite*> extraSprites(const std::string& file) const {
        std::vector<Sprite*> out;
        for (Node* child : cell->getChildren()) {
            auto* s = dynamic_cast<Sprite*>(child);
            // A ghost can carry the same picture as the ball: a destroyed 3 in skin 1 leaves both
            // with res/skin1/3-hd.png. Without leaving out the cell's own sprites, the ghost
            // counts would be one too high.
            if (s && s != cell->getBall() && s != cell->getBackground() &&
                s->getFileName() == file) {
                out.push_back(s);
            }
        }
        return out;
    }

    // The whole frames that end at least half a frame before `seconds` have passed.
    void framesBefore(double seconds) {
        // Six frames' worth, 0.1 s, gives floor(6 - 0.5) = 5 frames, so the mark is not reached
        // yet. Two more frames then pass it by at least half a frame, which keeps rounding from
        // deciding a check on either side.
        h.frames(static_cast<int>(std::floor(seconds * 60.0 - 0.5)));
    }

    ktest::Harness h;
    // Not owned here: the scene holds the cell as its child. Both lookups read through this
    // pointer, so a test that points it at another cell moves them along.
    LineCell* cell = nullptr;
};

// Tolerance for scales read in the middle of an animation. Values at rest are compared more
// tightly.
constexpr float kNear = 0.02f;

}  // namespace

TEST_F(CellTest, FreshCell) {
    EXPECT_EQ(cell->getContentSize(), Extent2(78, 78));
    // With the anchor in the middle and not ignored, a 78-wide cell placed at x = 200 spans 161 to
    // 239, and its box has its middle at the given position.
    EXPECT_EQ(cell->getAnchorPoint(), Point2(0.5f, 0.5f));
    EXPECT_FALSE(cell->isIgnoreAnchorPointForPosition());
    Color4B fill = cell->getFillColor();
    EXPECT_EQ((std::vector<int>{fill.r, fill.g, fill.b, fill.a}),
              (std::vector<int>{100, 100, 200, 0}));
    // Positioned by its centre.
    EXPECT_FLOAT_EQ(cell->getBoundingBox().getMidX(), 200.0f);
    EXPECT_FLOAT_EQ(cell->getBoundingBox().getMidY(), 300.0f);

    EXPECT_EQ(cell->getType(), EMPTY);
    EXPECT_EQ(cell->getValue(), 0);
    EXPECT_EQ(cell->getPos(), Point2(0, 0));
    EXPECT_EQ(cell->getSkin(), 1);
    EXPECT_EQ(cell->getBgIndex(), 0);
    EXPECT_FALSE(cell->getIsSelected());
    EXPECT_EQ(cell->getSelectEffect(), nullptr);

    // Just the background and the ball: effects add their nodes when they are called for, not when
    // the cell is made.
    ASSERT_EQ(cell->getChildrenCount(), 2u);
    Sprite* bg = cell->getBackground();
    EXPECT_EQ(cell->getChildren()[0], bg);
    EXPECT_EQ(bg->getFileName(), "res/bg_cell.png");
    EXPECT_NE(bg->getTexture(), nullptr);
    EXPECT_EQ(bg->getLocalZOrder(), 0);
    EXPECT_EQ(bg->getPosition(), Point2(39, 39));
    EXPECT_EQ(bg->getOpacity(), 255);
    Sprite* ball = cell->getBall();
    EXPECT_FALSE(ball->isVisible());
    EXPECT_EQ(ball->getLocalZOrder(), 5);
    // The ball rests three points below the cell's middle at (39, 39). Every effect that moves it
    // has to bring it back exactly here.
    EXPECT_EQ(ball->getPosition(), Point2(39, 36));
}

TEST_F(CellTest, PreviewFadesInWithTheSmallPicture) {
    cell->reloadSkin();  // skin 2
    // A leftover cut-out from an earlier picture. If the change of picture kept it, the preview
    // would show only a 5 by 5 corner.
    cell->getBall()->setTextureRect(Rect(0, 0, 5, 5));
    cell->setLineCell(3, NEXT);
    EXPECT_EQ(cell->getType(), NEXT);
    EXPECT_EQ(cell->getValue(), 3);
    Sprite* ball = cell->getBall();
    EXPECT_TRUE(ball->isVisible());
    EXPECT_EQ(ball->getFileName(), "res/skin2/3.png");
    ASSERT_NE(ball->getTexture(), nullptr);
    // The whole new picture, not the part of the old one.
    EXPECT_EQ(ball->getTextureRect(),
              Rect(0, 0, static_cast<float>(ball->getTexture()->getPixelsWide()),
                   static_cast<float>(ball->getTexture()->getPixelsHigh())));
    EXPECT_EQ(ball->getOpacity(), 0);
    EXPECT_FLOAT_EQ(ball->getScale(), 1.0f);
    // Halfway through a fade of 0.3 s. At 60 frames a second each frame adds about 14 to the
    // opacity, so a tolerance of 6 still catches a fade that is one frame off.
    h.advance(0.15);
    EXPECT_NEAR(ball->getOpacity(), 127, 6);
    h.advance(0.15);
    EXPECT_EQ(ball->getOpacity(), 255);
}

TEST_F(CellTest, GrowingPreviewPopsAndAFreshBallDoesNot) {
    cell->setLineCell(5, NEXT);
    // Longer than the 0.3 s fade-in, so the preview is fully shown before it grows.
    h.advance(0.4);
    cell->setLineCell(5, BALL);
    Sprite* ball = cell->getBall();
    EXPECT_EQ(ball->getFileName(), "res/skin1/5-hd.png");
    EXPECT_EQ(ball->getOpacity(), 255);
    h.advance(0.1);
    EXPECT_NEAR(ball->getScale(), 1.05f, kNear);
    h.advance(0.1);
    EXPECT_NEAR(ball->getScale(), 1.1f, 0.005f);
    h.advance(0.05);
    EXPECT_FLOAT_EQ(ball->getScale(), 1.0f);
    EXPECT_EQ(ball->getNumberOfRunningActions(), 0u);

    LineCell* other = LineCell::create();
    h.runningScene()->addChild(other);
    // From empty straight to a ball: no preview was there to grow, so the ball must be complete at
    // once, with no action left running.
    other->setLineCell(2, BALL);
    EXPECT_TRUE(other->getBall()->isVisible());
    EXPECT_EQ(other->getBall()->getFileName(), "res/skin1/2-hd.png");
    EXPECT_FLOAT_EQ(other->getBall()->getScale(), 1.0f);
    EXPECT_EQ(other->getBall()->getOpacity(), 255);
    EXPECT_EQ(other->getBall()->getNumberOfRunningActions(), 0u);

    other->setLineCell(2, EMPTY);
    EXPECT_FALSE(other->getBall()->isVisible());
    EXPECT_EQ(other->getType(), EMPTY);
}

TEST_F(CellTest, ArrivalShowsTheBallAfterItsSteps) {
    cell->endLineCell(5, 2, BALL);
    EXPECT_EQ(cell->getType(), BALL);  // the model does not wait
    EXPECT_EQ(cell->getValue(), 2);
    EXPECT_FALSE(cell->getBall()->isVisible());
    // The type and value are already set, but the picture waits for the ball that is still walking
    // here; shown earlier, it would be seen in two places.
    framesBefore(5 * LineCell::stepSeconds());
    EXPECT_FALSE(cell->getBall()->isVisible());
    EXPECT_TRUE(particles("effect/effect_move.plist").empty());
    h.frames(2);  // five steps have passed
    EXPECT_TRUE(cell->getBall()->isVisible());
    EXPECT_EQ(cell->getBall()->getFileName(), "res/skin1/2-hd.png");
    auto trail = particles("effect/effect_move.plist");
    ASSERT_EQ(trail.size(), 1u);
    EXPECT_FLOAT_EQ(trail[0]->getScale(), 0.5f);
    EXPECT_EQ(trail[0]->getPosition(), Point2(39, 39));
    EXPECT_EQ(trail[0]->getLocalZOrder(), 0);
    // The burst has to leave the cell by itself when it ends, or each arrival would add another
    // child for good.
    EXPECT_TRUE(trail[0]->isAutoRemoveOnFinish());
}

TEST_F(CellTest, EmptyingCancelsAPendingArrivalAndTrail) {
    cell->endLineCell(5, 2, BALL);
    // The arrival still waiting must be dropped here. Left to run, it would show a ball in a cell
    // that the rules hold to be empty.
    cell->setEmpty();
    EXPECT_EQ(cell->getType(), EMPTY);
    EXPECT_EQ(cell->getValue(), 2);  // the colour is kept, and means nothing
    h.advance(0.2);
    EXPECT_FALSE(cell->getBall()->isVisible());
    EXPECT_EQ(cell->getType(), EMPTY);
    EXPECT_TRUE(particles("effect/effect_move.plist").empty());

    cell->effectMove(3, 6);
    cell->setEmpty();
    h.advance(0.2);
    EXPECT_TRUE(particles("effect/effect_move.plist").empty());
    EXPECT_TRUE(extraSprites("res/skin1/6-hd.png").empty());
}

TEST_F(CellTest, TrailFlash) {
    cell->effectMove(0, 4);
    EXPECT_EQ(particles("effect/effect_move.plist").size(), 1u);  // at once, and nothing else
    // With no delay the burst is made inside the call, so there is no waiting action.
    EXPECT_EQ(cell->getNumberOfRunningActions(), 0u);

    LineCell* passed = LineCell::create();
    h.runningScene()->addChild(passed);
    // The lookups read the member, so it is turned to the second cell; the first still holds the
    // burst from the call without delay.
    cell = passed;
    cell->effectMove(3, 4);
    // Set at once, before the flash is seen, so the route of a move can be read as soon as the
    // move has begun.
    EXPECT_EQ(cell->getTrailValue(), 4);
    framesBefore(3 * LineCell::stepSeconds());
    EXPECT_TRUE(particles("effect/effect_move.plist").empty());
    h.frames(2);  // three steps have passed
    EXPECT_EQ(particles("effect/effect_move.plist").size(), 1u);
    auto ghosts = extraSprites("res/skin1/4-hd.png");
    ASSERT_EQ(ghosts.size(), 1u);
    EXPECT_EQ(ghosts[0]->getLocalZOrder(), 5);
    EXPECT_EQ(ghosts[0]->getPosition(), Point2(39, 36));
    EXPECT_FALSE(cell->getBall()->isVisible());  // the flash does not touch the ball
    framesBefore(LineCell::stepSeconds());      // the ghost lasts one step
    h.frames(2);
    EXPECT_TRUE(extraSprites("res/skin1/4-hd.png").empty());
}

TEST_F(CellTest, LaterTrailReplacesAPendingOne) {
    cell->effectMove(2, 1);
    cell->effectMove(5, 6);
    EXPECT_EQ(cell->getTrailValue(), 6);
    framesBefore(5 * LineCell::stepSeconds());
    // This moment is well past two steps, so a first trail that had survived would have burst by
    // now. The silence shows it was cancelled, not merely joined by the second.
    EXPECT_TRUE(particles("effect/effect_move.plist").empty());
    h.frames(2);
    EXPECT_EQ(extraSprites("res/skin1/6-hd.png").size(), 1u);
    EXPECT_TRUE(extraSprites("res/skin1/1-hd.png").empty());
}

TEST_F(CellTest, TouchFlash) {
    cell->setLineCell(1, BALL);
    cell->effectTouch();
    auto glow = extraSprites("effect/bgr-ball-light4-hd.png");
    auto star = extraSprites("effect/star-big-hd.png");
    ASSERT_EQ(glow.size(), 1u);
    ASSERT_EQ(star.size(), 1u);
    // Both sit at z-order 0, under the ball at 5, so the flash shines from behind it.
    for (Sprite* s : {glow[0], star[0]}) {
        EXPECT_EQ(s->getPosition(), Point2(39, 39));
        EXPECT_EQ(s->getLocalZOrder(), 0);
        EXPECT_NE(s->getTexture(), nullptr);
    }
    EXPECT_EQ(glow[0]->getOpacity(), 0);
    EXPECT_EQ(star[0]->getOpacity(), 255);
    h.advance(0.15);
    EXPECT_NEAR(glow[0]->getOpacity(), 127, 6);
    h.advance(0.15);
    EXPECT_EQ(glow[0]->getOpacity(), 255);
    EXPECT_FLOAT_EQ(glow[0]->getScale(), 1.0f);
    // At 0.45 s the glow, full since 0.3 s, is shrinking, while the star shrinks and fades. Both
    // are halfway from scale 1 to 0.5.
    h.advance(0.15);
    EXPECT_NEAR(glow[0]->getScale(), 0.75f, kNear);
    EXPECT_NEAR(star[0]->getScale(), 0.75f, kNear);
    EXPECT_NEAR(star[0]->getOpacity(), 127, 6);
    h.advance(0.15);
    // Both effects end at 0.6 s; one more frame keeps the check off that exact boundary.
    h.frames(1);
    EXPECT_TRUE(extraSprites("effect/bgr-ball-light4-hd.png").empty());
    EXPECT_TRUE(extraSprites("effect/star-big-hd.png").empty());
    EXPECT_EQ(cell->getBall()->getOpacity(), 255);
    EXPECT_TRUE(cell->getBall()->isVisible());
}

TEST_F(CellTest, SelectionHopsAndSquashes) {
    cell->setLineCell(7, BALL);
    h.clearLog();
    cell->effectSelect();
    EXPECT_EQ(h.countLog("visible=1 Opa=255"), 1u);
    EXPECT_TRUE(cell->getIsSelected());
    ParticleSystem* sparkle = cell->getSelectEffect();
    ASSERT_NE(sparkle, nullptr);
    EXPECT_EQ(sparkle->getFileName(), "effect/pSelected.plist");
    EXPECT_EQ(sparkle->getParent(), cell);
    EXPECT_EQ(sparkle->getPosition(), Point2(39, 39));
    EXPECT_FLOAT_EQ(sparkle->getScale(), 2.0f);
    EXPECT_EQ(sparkle->getLocalZOrder(), 0);

    Sprite* ball = cell->getBall();
    struct Probe {
        double at;  // seconds since the selection
        float y, sx, sy;
    } probes[] = {{0.2, 41, 1.05f, 0.9f},
                  {0.4, 31, 1.1f, 0.8f},
                  {0.6, 31, 0.95f, 0.95f},
                  {0.8, 31, 0.8f, 1.1f},
                  {1.0, 41, 0.95f, 0.95f}};
    double now = 0;
    for (const Probe& p : probes) {
        // The table holds times since the selection, so only the difference is run: from 0.2 to
        // 0.4 that is 0.2 s.
        h.advance(p.at - now);
        now = p.at;
        SCOPED_TRACE(p.at);
        EXPECT_NEAR(ball->getPositionY(), p.y, 0.2f);
        EXPECT_NEAR(ball->getScaleX(), p.sx, kNear);
        EXPECT_NEAR(ball->getScaleY(), p.sy, kNear);
    }

    // Selecting again neither restarts the hop nor adds a sparkle.
    float y = ball->getPositionY();
    // No frame runs between the two readings of the height, so even a restart that only put the
    // ball back to its start would show.
    cell->effectSelect();
    EXPECT_EQ(ball->getPositionY(), y);
    EXPECT_EQ(cell->getSelectEffect(), sparkle);
    EXPECT_EQ(particles("effect/pSelected.plist").size(), 1u);

    cell->unEffectSelect();
    EXPECT_FALSE(cell->getIsSelected());
    EXPECT_EQ(cell->getSelectEffect(), nullptr);
    EXPECT_TRUE(particles("effect/pSelected.plist").empty());
    // Checked before any frame runs: the ball must be put back by the call itself, not eased back.
    EXPECT_EQ(ball->getPosition(), Point2(39, 36));
    EXPECT_EQ(ball->getScaleX(), 1.0f);
    EXPECT_EQ(ball->getScaleY(), 1.0f);
    EXPECT_EQ(ball->getOpacity(), 255);
    // Shows that the hop was stopped and not just reset; one still running would have carried the
    // ball away from its place.
    h.advance(0.3);
    EXPECT_EQ(ball->getPosition(), Point2(39, 36));
}

TEST_F(CellTest, SelectingAnythingButABallOnlyLogs) {
    struct Case {
        TypeCell type;
        const char* line;
    } cases[] = {{EMPTY, "visible=0 Opa=255"}, {NEXT, "visible=1 Opa=0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        cell->setLineCell(4, c.type);
        h.clearLog();
        cell->effectSelect();
        EXPECT_EQ(h.log(), std::vector<std::string>{c.line});
        EXPECT_FALSE(cell->getIsSelected());
        EXPECT_EQ(cell->getSelectEffect(), nullptr);
        EXPECT_EQ(cell->getBall()->getPosition(), Point2(39, 36));
    }
}

TEST_F(CellTest, DestroyingASelectedBall) {
    cell->setLineCell(3, BALL);
    cell->effectSelect();
    // Lets the hop get under way, so that the ball's return to its resting place below is a real
    // check.
    h.advance(0.1);
    cell->effectDestroy();
    EXPECT_EQ(cell->getType(), EMPTY);
    EXPECT_FALSE(cell->getIsSelected());
    EXPECT_EQ(cell->getSelectEffect(), nullptr);
    EXPECT_TRUE(particles("effect/pSelected.plist").empty());
    EXPECT_FALSE(cell->getBall()->isVisible());
    EXPECT_EQ(cell->getBall()->getPosition(), Point2(39, 36));

    auto burst = particles("effect/pExploreBall.plist");
    ASSERT_EQ(burst.size(), 1u);
    EXPECT_FLOAT_EQ(burst[0]->getScale(), 0.8f);
    EXPECT_EQ(burst[0]->getPosition(), Point2(39, 39));
    EXPECT_TRUE(burst[0]->isAutoRemoveOnFinish());

    // The cell's own ball is hidden at once and a separate sprite plays the ending, so the cell is
    // free while the old ball still fades.
    auto ghosts = extraSprites("res/skin1/3-hd.png");
    ASSERT_EQ(ghosts.size(), 1u);
    Sprite* ghost = ghosts[0];
    EXPECT_EQ(ghost->getLocalZOrder(), 5);
    EXPECT_EQ(ghost->getPosition(), Point2(39, 36));
    // The ghost is taken off the cell when it ends. Without a reference of the test's own, reading
    // its parent afterwards could touch a freed node; the release below gives the reference back.
    ghost->retain();
    h.advance(0.15);
    EXPECT_NEAR(ghost->getScale(), 1.15f, kNear);
    EXPECT_NEAR(ghost->getOpacity(), 127, 6);
    h.advance(0.15);
    EXPECT_NEAR(ghost->getScale(), 1.3f, 0.005f);
    h.frames(1);
    EXPECT_EQ(ghost->getParent(), nullptr);
    ghost->release();
}

TEST_F(CellTest, SkinChangeRedrawsTheBall) {
    struct Case {
        TypeCell type;
        const char* picture;  // after one press
    } cases[] = {{BALL, "res/skin2/6-hd.png"}, {NEXT, "res/skin2/6.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        // A new cell for each case, as a press moves the skin on from where it stands; here it
        // goes from 1 to 2 both times.
        LineCell* fresh = LineCell::create();
        h.runningScene()->addChild(fresh);
        fresh->setLineCell(6, c.type);
        // Lets the preview's own fade-in finish, so the opacity of 0 after the press can only come
        // from the skin change.
        h.advance(0.5);
        fresh->reloadSkin();
        Sprite* ball = fresh->getBall();
        EXPECT_EQ(fresh->getSkin(), 2);
        EXPECT_EQ(ball->getFileName(), c.picture);
        EXPECT_EQ(ball->getOpacity(), 0);
        h.advance(0.2);
        // The peak of the pop, two thirds into a fade of 0.3 s: 255 × 2/3 = 170.
        EXPECT_NEAR(ball->getScale(), 1.1f, 0.005f);
        EXPECT_NEAR(ball->getOpacity(), 170, 6);
        h.advance(0.1);
        EXPECT_FLOAT_EQ(ball->getScale(), 1.0f);
        EXPECT_EQ(ball->getOpacity(), 255);
    }
    // An empty cell keeps its ball hidden through the change.
    cell->reloadSkin();
    EXPECT_FALSE(cell->getBall()->isVisible());
}

// Not built on the fixture, whose SetUp would make a cell while the pictures can still be found.
TEST(CellWithoutResources, NothingCrashes) {
    ktest::Harness h;
    std::string empty = ktest::Harness::makeTempDir("kovrat-noart-");
    FileUtils::getInstance()->setResourceRoots({empty});
    Scene* scene = Scene::create();
    h.runScene(scene);
    LineCell* cell = LineCell::create();
    ASSERT_NE(cell, nullptr);
    scene->addChild(cell);
    cell->setLineCell(2, NEXT);
    cell->setLineCell(2, BALL);
    cell->effectTouch();
    cell->effectSelect();
    // With no effect file to load there is no sparkle, and the calls that follow must cope with
    // the null.
    EXPECT_EQ(cell->getSelectEffect(), nullptr);
    cell->effectMove(0, 2);
    cell->effectMove(2, 2);
    cell->endLineCell(3, 2, BALL);
    for (int i = 0; i < 3; ++i) cell->reloadSkin();
    h.advance(0.1);
    cell->effectDestroy();
    h.advance(1.0);
    EXPECT_EQ(cell->getType(), EMPTY);
    EXPECT_TRUE(h.logContains("effect/pSelected.plist"));
    // The file utilities are shared by the whole process, so the roots are put back before the
    // folder goes; otherwise later tests would look for their pictures in a folder that no longer
    // exists.
    FileUtils::getInstance()->setResourceRoots({KOVRAT_SOURCE_RESOURCES});
    std::filesystem::remove_all(empty);
}
