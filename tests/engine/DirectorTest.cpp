// The director: fixed-width design resolution, the scene stack with its slide-in, and frames that
// are drawn only when something changed.
#include <gtest/gtest.h>

#include "engine/actions/ScaleTo.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/TransitionSlideInR.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "support/Harness.h"

using namespace kovrat;

// Drives the Director singleton through a harness: view sizes for several window shapes, a push
// and a pop on the scene stack, and the count of drawn frames. Each harness brings its own window
// and clock, so the director is fetched after the harness is built. Scene changes are followed
// through a journal that the scenes write themselves, which makes their order as testable as the
// final state.
TEST(Director, FixedWidthDesignResolution) {
    struct Case {
        int w, h;
        // The width is pinned at 720, so the height is h * 720 / w: 1080x1920 gives 1280 and
        // 1536x2048 gives 960.
        float visibleHeight;
    } cases[] = {{720, 1280, 1280}, {720, 960, 960}, {1080, 1920, 1280}, {360, 720, 1440},
                 {1536, 2048, 960}};
    for (const Case& c : cases) {
        ktest::Harness h(c.w, c.h);
        Director* d = Director::getInstance();
        d->setDesignResolutionSize(720, 1280, ResolutionPolicy::FIXED_WIDTH);
        EXPECT_FLOAT_EQ(d->getVisibleSize().width, 720.0f) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(d->getVisibleSize().height, c.visibleHeight) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(d->getContentScale(), c.w / 720.0f);
    }
}

namespace {
// Writes its name and each life event to a journal it does not own. The destructor writes too, so
// the journal has to outlive the scene.
class Probe : public Scene {
public:
    static Probe* create(std::vector<std::string>* journal, const std::string& name) {
        auto* p = new Probe();
        p->init();
        p->journal_ = journal;
        p->name_ = name;
        p->autorelease();
        return p;
    }
    ~Probe() override { journal_->push_back(name_ + ":destroyed"); }
    void onEnter() override {
        Scene::onEnter();
        // Enter is noted after the base has done its work and exit before it, so both notes fall
        // while the scene is entered.
        journal_->push_back(name_ + ":enter");
    }
    void onExit() override {
        journal_->push_back(name_ + ":exit");
        Scene::onExit();
    }

private:
    std::vector<std::string>* journal_ = nullptr;
    std::string name_;
};
}  // namespace

TEST(Director, SceneStackWithSlideIn) {
    // Declared outside the block because the menu is destroyed along with the harness and still
    // writes here.
    std::vector<std::string> journal;
    {
        ktest::Harness h;
        Director* d = Director::getInstance();
        Probe* menu = Probe::create(&journal, "menu");
        h.runScene(menu);
        Probe* play = Probe::create(&journal, "play");
        d->pushScene(TransitionSlideInR::create(0.2f, play));
        h.frames(1);
        // The menu has not left yet: both scenes stay entered during the slide.
        EXPECT_EQ(journal, (std::vector<std::string>{"menu:enter", "play:enter"}));
        // One frame of twelve has passed, so the scene stands near 720 * 11 / 12 = 660.
        EXPECT_GT(play->getPositionX(), 600.0f) << "starts at the right edge";
        EXPECT_TRUE(d->isInTransition());
        h.advance(0.1);  // 7 of the 12 frames of 0.2 s
        // Five of the twelve frames remain, which leaves 300 of the 720 units to go.
        EXPECT_NEAR(play->getPositionX(), 720.0f * 5 / 12, 0.5f);
        h.frames(5);
        EXPECT_FALSE(d->isInTransition());
        EXPECT_FLOAT_EQ(play->getPositionX(), 0.0f);
        EXPECT_EQ(journal.back(), "menu:exit");
        EXPECT_EQ(d->getRunningScene(), play);
        EXPECT_EQ(d->getSceneCount(), 2u);

        journal.clear();
        d->popScene();
        h.frames(1);
        // A plain pop has no slide: within one frame the old scene exits and is destroyed before
        // the menu enters again.
        EXPECT_EQ(journal, (std::vector<std::string>{"play:exit", "play:destroyed", "menu:enter"}));
        EXPECT_EQ(d->getRunningScene(), menu);
        journal.clear();
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"menu:exit", "menu:destroyed"}));
}

TEST(Director, FramesAreDrawnOnlyWhenSomethingChanged) {
    ktest::Harness h;
    Scene* scene = Scene::create();
    h.runScene(scene);
    Director* d = Director::getInstance();
    // Lets the first drawing of the new scene pass, so the count below is a steady baseline.
    h.frames(2);
    uint64_t drawn = d->getDrawnFrames();
    h.advance(1.0);
    EXPECT_EQ(d->getDrawnFrames(), drawn) << "nothing changed, nothing drawn";
    EXPECT_FALSE(d->needsFrames());
    // Something that shows: a node that draws nothing changes no pixel when it grows.
    Node* n = LayerColor::create(Color4B(200, 40, 40, 255), 20, 20);
    scene->addChild(n);
    n->runAction(ScaleTo::create(0.1, 2.0f));
    EXPECT_TRUE(d->needsFrames());
    h.advance(0.1);
    // 0.1 s is six frames, and the growing square changes in each of them.
    EXPECT_GE(d->getDrawnFrames(), drawn + 6);
    drawn = d->getDrawnFrames();
    h.advance(0.5);
    // One more frame is allowed for showing the final state; after that the count must stand
    // still.
    EXPECT_LE(d->getDrawnFrames(), drawn + 1);
}
