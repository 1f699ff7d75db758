// Push buttons, check boxes and the touch-swallowing menu, driven by taps.
#include <gtest/gtest.h>

#include "RunningSceneTest.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListener.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/Menu.h"

using namespace kovrat;

namespace {
// Drives widgets in a running scene with simulated taps, drags and pointer moves, and checks what
// their callbacks report. Callbacks are counted or listed in locals that the lambdas hold by
// reference. Tests about swallowing also put a counting listener underneath, so a touch that gets
// past the widget leaves a trace. The hover test watches the shared dispatcher as well as the
// widgets.
class WidgetTest : public RunningSceneTest {
protected:
    // A node under everything else that claims every touch reaching it and counts them.
    void addBoardBelow(int* touches) {
        Node* board = Node::create();
        scene->addChild(board, 0);
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [touches](Touch*, Event*) {
            ++*touches;
            return true;
        };
        EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(l, board);
    }
};
}  // namespace

TEST_F(WidgetTest, ButtonClicksOnlyInsideAndWhileEnabled) {
    Button* b = Button::create("res/btn_newgame.png");
    ASSERT_NE(b, nullptr);
    const Extent2 size = b->getContentSize();
    ASSERT_GT(size.width, 0);
    b->setPosition(360, 640);
    scene->addChild(b);
    h.frames(1);
    int clicks = 0;
    b->addClickEventListener([&](Ref* sender) {
        EXPECT_EQ(sender, b);
        ++clicks;
    });
    h.tap(360, 640);
    EXPECT_EQ(clicks, 1);
    // Half the width plus 2 is just past the right edge of a button centred on 360, so a hit area
    // wider than the picture would show up as a second click.
    h.tap(360 + size.width / 2 + 2, 640);
    EXPECT_EQ(clicks, 1) << "outside the picture";
    b->setEnabled(false);
    h.tap(360, 640);
    EXPECT_EQ(clicks, 1) << "disabled";
    // Enabled again first, so that being hidden is the one thing left to stop the next click.
    b->setEnabled(true);
    b->setVisible(false);
    h.tap(360, 640);
    EXPECT_EQ(clicks, 1) << "hidden";
}

TEST_F(WidgetTest, ButtonGivesPressFeedbackAndCancelsWhenDraggedOff) {
    Button* b = Button::create("res/btn_undo.png");
    b->setPosition(200, 200);
    scene->addChild(b);
    int clicks = 0;
    b->addClickEventListener([&](Ref*) { ++clicks; });
    h.touchDown(200, 200);
    h.advance(0.1);
    EXPECT_TRUE(b->isHighlighted());
    EXPECT_GT(b->getRendererNormal()->getScale(), 1.05f);
    // The finger comes up far from the button at (200, 200), so this press must end without a
    // click and the picture must shrink back to its own size.
    h.touchMove(600, 1000);
    h.touchUp(600, 1000);
    EXPECT_EQ(clicks, 0);
    h.advance(0.1);
    EXPECT_FLOAT_EQ(b->getRendererNormal()->getScale(), 1.0f);
}

TEST_F(WidgetTest, ButtonAboveSwallowsTheTouchBelow) {
    int boardTouches = 0;
    addBoardBelow(&boardTouches);
    Button* b = Button::create("res/btn_menu1.png");
    b->setPosition(100, 100);
    scene->addChild(b, 1);
    int clicks = 0;
    b->addClickEventListener([&](Ref*) { ++clicks; });
    h.tap(100, 100);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(boardTouches, 0);
    // A tap away from the button does reach the board, which shows that the zero above comes from
    // swallowing and not from a listener that hears nothing.
    h.tap(500, 900);
    EXPECT_EQ(boardTouches, 1);
}

TEST_F(WidgetTest, ButtonHandlerMayRemoveItsOwnPanel) {
    Layer* panel = Layer::create();
    scene->addChild(panel);
    Button* b = Button::create("res/btn_back.png");
    b->setPosition(360, 640);
    panel->addChild(b);
    // Removes the button's parent while the button is still handling its own click, so the rest of
    // that handling runs after it has left the scene. The two frames below let later work run too.
    b->addClickEventListener([&](Ref*) { panel->removeFromParent(); });
    h.tap(360, 640);
    h.frames(2);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(WidgetTest, CheckBoxTogglesAndReportsTheNewState) {
    CheckBox* c = CheckBox::create("res/btn_sound_off.png", "res/btn_sound_on.png");
    ASSERT_NE(c, nullptr);
    c->setPosition(360, 400);
    scene->addChild(c);
    std::vector<CheckBox::EventType> events;
    c->addEventListener([&](Ref*, CheckBox::EventType t) { events.push_back(t); });
    // Starting from selected fixes the order expected below: the first tap reports UNSELECTED, the
    // second SELECTED, and the box ends as it began.
    c->setSelected(true);
    EXPECT_TRUE(events.empty()) << "setting the state tells nobody";
    h.tap(360, 400);
    h.tap(360, 400);
    EXPECT_EQ(events, (std::vector<CheckBox::EventType>{CheckBox::EventType::UNSELECTED,
                                                        CheckBox::EventType::SELECTED}));
    EXPECT_TRUE(c->isSelected());
}

TEST_F(WidgetTest, MenuSwallowsTouchesOnItsItemOnly) {
    int below = 0;
    addBoardBelow(&below);

    auto* item = MenuItemSprite::create(LayerColor::create(Color4B(0, 0, 0, 0)),
                                        LayerColor::create(Color4B(0, 0, 0, 0)));
    item->setContentSize(Extent2(300, 300));
    item->setPosition(150, 150);
    Menu* menu = Menu::createWithItem(item);
    menu->setIgnoreAnchorPointForPosition(false);
    // With the centre anchor in force, the 300 by 300 menu at (360, 640) covers x 210 to 510 and y
    // 490 to 790, so the second tap, at (100, 100), is well outside.
    menu->setAnchorPoint(Point2(0.5f, 0.5f));
    menu->setContentSize(Extent2(300, 300));
    menu->setPosition(360, 640);
    scene->addChild(menu, 10);
    h.tap(360, 640);
    EXPECT_EQ(below, 0) << "the item covers this point";
    h.tap(100, 100);
    EXPECT_EQ(below, 1) << "outside the item the touch goes through";
}

// The pointer hovers the widget a touch at its place would reach first: a button grows a little
// while the pointer is over it (a press grows it further), a hidden or disabled one is not
// hovered, one under something that takes every touch there is not hovered either, and a press
// or a move away ends the hover. The dispatcher tells each change to its hook.
TEST_F(WidgetTest, TheTopmostWidgetUnderThePointerIsHovered) {
    Button* b = Button::create("res/btn_newgame.png");
    CheckBox* c = CheckBox::create("res/btn_sound_off.png", "res/btn_sound_on.png");
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    b->setPosition(360, 640);
    c->setPosition(360, 300);
    scene->addChild(b);
    scene->addChild(c);
    h.frames(1);
    std::vector<Widget*> told;
    EventDispatcher* d = EventDispatcher::getInstance();
    d->setHoverHook([&](Widget* w) { told.push_back(w); });
    const auto scaleOf = [&] { return b->getRendererNormal()->getScale(); };

    h.hover(360, 640);
    h.frames(10);
    EXPECT_TRUE(b->isHovered());
    EXPECT_EQ(d->getHovered(), b);
    EXPECT_NEAR(scaleOf(), 1.05f, 1e-3);
    h.touchDown(360, 640);
    h.frames(10);
    EXPECT_FALSE(b->isHovered()) << "a press ends the hover";
    EXPECT_NEAR(scaleOf(), 1.1f, 1e-3);
    h.touchUp(360, 640);
    h.hover(360, 300);
    h.frames(10);
    EXPECT_NEAR(scaleOf(), 1.0f, 1e-3);
    EXPECT_TRUE(c->isHovered());
    h.hover(10, 10);
    EXPECT_EQ(d->getHovered(), nullptr);
    // One entry for each change: b is entered, the press clears it, c is entered, and the move to
    // (10, 10) clears that. Lifting the finger over b adds no entry, so a release alone does not
    // bring the hover back.
    EXPECT_EQ(told, (std::vector<Widget*>{b, nullptr, c, nullptr}));

    b->setEnabled(false);
    h.hover(360, 640);
    EXPECT_EQ(d->getHovered(), nullptr) << "disabled";
    b->setEnabled(true);

    // A layer over everything that takes every touch, as a modal panel's does.
    Node* cover = Node::create();
    scene->addChild(cover, 10);
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    // Takes a bare point, so it can answer for a hovering pointer, which has no touch to offer.
    l->wouldClaim = [](const Point2&) { return true; };
    d->addEventListenerWithSceneGraphPriority(l, cover);
    h.frames(1);
    h.hover(360, 640);
    EXPECT_EQ(d->getHovered(), nullptr) << "under the cover";
    cover->removeFromParent();
    h.frames(1);
    h.hover(361, 640);
    EXPECT_EQ(d->getHovered(), b);
    // Leaving the scene, it is forgotten.
    b->removeFromParent();
    // No pointer move or frame comes between the removal and this check, so the dispatcher has to
    // let go of the button at once.
    EXPECT_EQ(d->getHovered(), nullptr);
    // The hook writes to told, a local of this test, while the dispatcher is a shared instance, so
    // the hook has to go before the vector does.
    d->setHoverHook(nullptr);
}
