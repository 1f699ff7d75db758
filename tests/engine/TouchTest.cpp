// Touch dispatch: what is drawn on top is asked first, a swallowing claim hides the touch from
// what lies below, and only claimed touches produce an end.
#include <gtest/gtest.h>

#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListener.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "support/Harness.h"

using namespace kovrat;

namespace {
// Notes which touch callbacks run, in order, so a test can tap once and compare the whole list. An
// attached listener answers every began with a fixed claim, and a swallow flag says whether that
// claim also hides the touch from nodes below. The callbacks capture the recorder, so it has to
// stay in place while taps are sent. The dispatcher takes its order from the tree, so the scene is
// put together before the taps.
struct Recorder {
    std::vector<std::string> events;
    EventListenerTouchOneByOne* attach(Node* node, const std::string& name, bool claim,
                                       bool swallow) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // The answer has two effects: true brings the matching ended call later, and together with
        // the swallow flag it stops the search.
        l->onTouchBegan = [this, name, claim](Touch*, Event*) {
            events.push_back(name + ":began");
            return claim;
        };
        l->onTouchEnded = [this, name](Touch*, Event*) { events.push_back(name + ":ended"); };
        EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
};
}  // namespace

TEST(Touch, TopmostIsAskedFirstAndSwallowingHidesTheRest) {
    ktest::Harness h;
    Scene* scene = Scene::create();
    Node* board = Node::create();
    Node* panel = Node::create();
    Node* button = Node::create();
    scene->addChild(board, 0);
    scene->addChild(panel, 1000);
    // The button is a child of the panel and so lies over it, which gives the order button, panel,
    // board from the top.
    panel->addChild(button, 0);
    h.runScene(scene);

    struct Case {
        // Swallowing works only together with a claim: in the third case the flag is set but the
        // button declines, so the touch goes on. The panel never claims and so never gets an
        // ended; the board claims whenever it is asked.
        bool buttonClaims, buttonSwallows;
        std::vector<std::string> expected;
    } cases[] = {
        {true, true, {"button:began", "button:ended"}},
        {true, false, {"button:began", "panel:began", "board:began", "button:ended", "board:ended"}},
        {false, true, {"button:began", "panel:began", "board:began", "board:ended"}},
    };
    for (const Case& c : cases) {
        // The listeners of the previous case point to a recorder that has ended with its loop
        // pass, so they must go before the next tap.
        EventDispatcher::getInstance()->removeAll();
        Recorder r;
        // Attached from the bottom up, the reverse of the expected order, so registration order
        // cannot give the right result by chance.
        r.attach(board, "board", true, false);
        r.attach(panel, "panel", false, false);
        r.attach(button, "button", c.buttonClaims, c.buttonSwallows);
        h.tap(100, 100);
        EXPECT_EQ(r.events, c.expected);
    }
}

TEST(Touch, HiddenOrDetachedNodesAreNotAsked) {
    ktest::Harness h;
    Scene* scene = Scene::create();
    Node* shown = Node::create();
    Node* hidden = Node::create();
    scene->addChild(shown);
    scene->addChild(hidden);
    h.runScene(scene);
    Recorder r;
    r.attach(shown, "shown", true, false);
    r.attach(hidden, "hidden", true, false);
    // The listener stays registered; being invisible is enough to leave the node out.
    hidden->setVisible(false);
    h.tap(10, 10);
    EXPECT_EQ(r.events, (std::vector<std::string>{"shown:began", "shown:ended"}));
    r.events.clear();
    // Now one node is hidden and the other has no scene, so nobody is left to ask.
    shown->removeFromParent();
    h.tap(10, 10);
    EXPECT_TRUE(r.events.empty());
}

TEST(Touch, LocationComesInDesignUnitsForEveryWindowSize) {
    struct Case {
        int w, h;
    } cases[] = {{720, 1280}, {360, 640}, {1080, 1440}, {540, 1200}};
    for (const Case& c : cases) {
        ktest::Harness h(c.w, c.h);
        Scene* scene = Scene::create();
        h.runScene(scene);
        // A point the tap cannot produce, so a touch that never arrives fails both checks.
        Point2 seen(-1, -1);
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [&](Touch* t, Event*) {
            seen = t->getLocation();
            return true;
        };
        EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(l, scene);
        h.tap(360, 200);
        // In the window 360 pixels wide one pixel spans two design units, so the result may be off
        // by one unit.
        EXPECT_NEAR(seen.x, 360, 1.0) << c.w << "x" << c.h;
        EXPECT_NEAR(seen.y, 200, 1.0) << c.w << "x" << c.h;
    }
}
