// The play screen's life: what entering it starts, and what its end leaves behind.
#include "engine/runtime/EventDispatcher.h"
#include "game/PlayFixture.h"

using namespace kovrat;

TEST(PlayScreenLife, EnteringDealsAndStartsTheClockAndTheEndTakesTheListeners) {
    ktest::Harness h;
    EventDispatcher* dispatcher = EventDispatcher::getInstance();
    const size_t listenersBefore = dispatcher->listenerCount();

    Scene* scene = PlayScreen::createScene();
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    PlayScreen* screen = PlayScreen::gI();
    ktest::PlayProbe probe(screen);
    EXPECT_EQ(scene->getChildren()[0], screen);
    // Built but not entered: nothing is dealt and nothing ticks yet.
    EXPECT_FALSE(probe.takesInput());
    EXPECT_TRUE(probe.cells().empty());
    // The screen's own two (the board's touches, the back key) besides those of its buttons.
    const size_t listenersBuilt = dispatcher->listenerCount();
    EXPECT_GE(listenersBuilt, listenersBefore + 2);

    h.runScene(scene);
    EXPECT_TRUE(probe.takesInput());
    EXPECT_EQ(probe.cells().size(), 81u);
    EXPECT_EQ(probe.nextCells().size(), 3u);
    EXPECT_TRUE(screen->isScheduled("updateTime"));
    EXPECT_TRUE(h.sounds().empty());

    // Another scene replaces it: the screen goes, and so do all its listeners.
    h.runScene(Scene::create());
    EXPECT_EQ(PlayScreen::gI(), nullptr);
    EXPECT_EQ(dispatcher->listenerCount(), listenersBefore);
    // A tap and the back key (which on a play screen opens the pause panel, with its click) with
    // no play screen left touch nothing of it.
    h.tap(360, 640);
    h.pressBack();
    EXPECT_TRUE(h.sounds().empty());
}
