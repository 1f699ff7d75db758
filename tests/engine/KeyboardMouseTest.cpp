// Keys and the mouse pointer: a key goes to the topmost keyboard listener that takes it, Escape
// falls back to the back key when no screen wants it, hover reaches every mouse listener and a
// right click the topmost that takes it.
#include <gtest/gtest.h>

#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListener.h"
#include "engine/scene/Scene.h"
#include "support/Harness.h"

using namespace kovrat;

namespace {
// Sets up a running scene with a board at z 0 and a panel at z 1000, and hangs key, back and mouse
// listeners on its nodes. Each listener appends a short text to heard, so a test sends input
// through the harness and compares the whole list, which checks who was called and in what order.
// The listeners capture this object, so it must stay in place while input is sent. Clearing heard
// between steps separates one input from the next.
struct Layers {
    Scene* scene = Scene::create();
    Node* board = Node::create();
    Node* panel = Node::create();
    std::vector<std::string> heard;

    explicit Layers(ktest::Harness& h) {
        scene->addChild(board, 0);
        scene->addChild(panel, 1000);
        h.runScene(scene);
    }
    // Notes name, key number and modifier mask, then returns take, which decides whether listeners
    // further down still get the key.
    void keys(Node* node, const std::string& name, bool take) {
        auto* l = EventListenerKeyboard::create([this, name, take](const KeyEvent& k) {
            heard.push_back(name + ":" + std::to_string(static_cast<int>(k.key)) + ":" +
                            std::to_string(k.mods));
            return take;
        });
        EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(l, node);
    }
    void back(Node* node, const std::string& name) {
        auto* l = EventListenerBack::create([this, name] { heard.push_back(name + ":back"); });
        EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(l, node);
    }
    void mouse(Node* node, const std::string& name, bool takeClick) {
        auto* l = EventListenerMouse::create();
        // The move callback returns nothing, so a listener has no way to keep a hover from the
        // others. Coordinates are cut to whole numbers for the text.
        l->onMouseMove = [this, name](const Point2& p) {
            heard.push_back(name + ":move:" + std::to_string(static_cast<int>(p.x)) + "," +
                            std::to_string(static_cast<int>(p.y)));
        };
        // Unlike a move, a right click can be taken: true ends the search, false passes it on.
        l->onSecondaryClick = [this, name, takeClick](const Point2&) {
            heard.push_back(name + ":right");
            return takeClick;
        };
        EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(l, node);
    }
};
// Gives the number that keys() writes, so expected texts need not spell out enum values.
std::string code(Key k) {
    return std::to_string(static_cast<int>(k));
}
}  // namespace

TEST(Keyboard, TopmostListenerFirstAndATakenKeyGoesNoFurther) {
    ktest::Harness h;
    Layers l(h);
    // The board is registered first but heard last: the order follows the tree, not the
    // registration.
    l.keys(l.board, "board", true);
    l.keys(l.panel, "panel", false);
    h.pressKey(keyOf('Z'), KEYMOD_CTRL);
    // The upper-case letter arrives as the same key as the lower-case one, and 2 is the mask for
    // Ctrl alone. The panel declined, so the board was asked as well.
    EXPECT_EQ(l.heard, (std::vector<std::string>{"panel:" + code(keyOf('z')) + ":2",
                                                 "board:" + code(keyOf('z')) + ":2"}));
    l.heard.clear();
    l.panel->setVisible(false);  // a hidden panel hears nothing
    // This listener would take the key if it were asked, and the board would then hear nothing.
    l.keys(l.panel, "again", true);
    h.pressKey(Key::Up);
    EXPECT_EQ(l.heard, (std::vector<std::string>{"board:" + code(Key::Up) + ":0"}));
}

TEST(Keyboard, EscapeIsTheBackKeyUnlessAListenerTakesIt) {
    // Escape reaches the key listener first in both cases; the back listener hears of it only
    // after a refusal.
    struct Case {
        bool taken;
        std::vector<std::string> expected;
    } cases[] = {
        {true, {"board:" + code(Key::Escape) + ":0"}},
        {false, {"board:" + code(Key::Escape) + ":0", "board:back"}},
    };
    for (const Case& c : cases) {
        ktest::Harness h;
        Layers l(h);
        l.keys(l.board, "board", c.taken);
        l.back(l.board, "board");
        h.pressKey(Key::Escape);
        EXPECT_EQ(l.heard, c.expected) << c.taken;
        // Another key never turns into back.
        l.heard.clear();
        // Matters most in the refused case, where Return is left over just as Escape was and still
        // must not become back.
        h.pressKey(Key::Return);
        EXPECT_EQ(l.heard, (std::vector<std::string>{"board:" + code(Key::Return) + ":0"}));
    }
}

TEST(Keyboard, NoKeysWhileTheLoopIsStopped) {
    ktest::Harness h;
    Layers l(h);
    l.keys(l.board, "board", true);
    Director::getInstance()->stopAnimation();
    h.pressKey(Key::Space);
    // Starting the loop again does not by itself deliver the key pressed meanwhile.
    Director::getInstance()->startAnimation();
    EXPECT_TRUE(l.heard.empty());
}

TEST(Mouse, HoverReachesEveryListenerAndARightClickTheTopmostThatTakesIt) {
    ktest::Harness h;
    Layers l(h);
    l.mouse(l.board, "board", true);
    l.mouse(l.panel, "panel", false);
    h.hover(100, 200);
    EXPECT_EQ(l.heard, (std::vector<std::string>{"panel:move:100,200", "board:move:100,200"}));
    l.heard.clear();
    h.rightClick(10, 10);
    // The panel is asked first and declines, so the click goes on to the board.
    EXPECT_EQ(l.heard, (std::vector<std::string>{"panel:right", "board:right"}));
    l.heard.clear();
    Node* button = Node::create();
    // A child is drawn over its parent, so the button comes before the panel. It takes the click,
    // and neither layer below hears it.
    l.panel->addChild(button);
    l.mouse(button, "top", true);
    h.rightClick(10, 10);
    EXPECT_EQ(l.heard, (std::vector<std::string>{"top:right"}));
}
