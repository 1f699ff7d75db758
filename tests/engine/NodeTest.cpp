// Reference counting, the autorelease pool, the tree's order and the geometry of nodes.
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefVector.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "support/Harness.h"

using namespace kovrat;

// Checks how long counted objects live, how a parent orders and finds its children, and how boxes,
// coordinates and opacity follow from a node and its parents. The counting tests compare
// Ref::liveCount with a baseline taken once the harness is up, so objects that existed before
// cancel out. They drain the autorelease pool by hand, because a created node keeps the pool's
// reference until then.
TEST(RefCounting, PoolReleasesWhatNobodyKept) {
    ktest::Harness h;
    long before = Ref::liveCount();
    Node::create();
    Node* kept = Node::create();
    // Now two references: the pool's and this one. The drain takes the first, which ends the other
    // node and leaves this one at 1.
    kept->retain();
    EXPECT_EQ(Ref::liveCount(), before + 2);
    AutoreleasePool::getInstance().drain();
    EXPECT_EQ(Ref::liveCount(), before + 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(Ref::liveCount(), before);
}

TEST(RefCounting, ParentsAndListsKeepNodesAlive) {
    ktest::Harness h;
    long before = Ref::liveCount();
    {
        RefVector<Node> list;
        Node* parent = Node::create();
        // The parent sits in no tree, so without this the drain below would destroy it.
        parent->retain();
        Node* child = Node::create();
        parent->addChild(child);
        list.pushBack(child);
        // From here the child is held by its parent and the list alone.
        AutoreleasePool::getInstance().drain();
        parent->removeAllChildren();
        EXPECT_EQ(child->getReferenceCount(), 1u) << "only the list holds it now";
        EXPECT_EQ(child->getParent(), nullptr);
        // Copying a list retains its elements, which takes the child from 1 to 2.
        RefVector<Node> copy = list;
        EXPECT_EQ(child->getReferenceCount(), 2u);
        parent->release();
    }
    // Both lists ended with the block and gave up the child's last two references; the parent went
    // with its own release.
    EXPECT_EQ(Ref::liveCount(), before);
}

TEST(NodeTree, ChildrenDrawByZThenByArrival) {
    ktest::Harness h;
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    // Two nodes share z 5 and the lowest z comes second, so neither arrival nor z alone gives the
    // expected order b, a, c.
    parent->addChild(a, 5);
    parent->addChild(b, 0);
    parent->addChild(c, 5);
    Scene* scene = Scene::create();
    scene->addChild(parent);
    h.runScene(scene);
    ASSERT_EQ(parent->getChildrenCount(), 3u);
    EXPECT_EQ(parent->getChildren()[0], b);
    EXPECT_EQ(parent->getChildren()[1], a);
    EXPECT_EQ(parent->getChildren()[2], c);
}

TEST(NodeTree, TagsFindChildren) {
    ktest::Harness h;
    Node* parent = Node::create();
    Node* a = Node::create();
    parent->addChild(a, 0, 42);
    EXPECT_EQ(parent->getChildByTag(42), a);
    EXPECT_EQ(parent->getChildByTag(7), nullptr);
}

TEST(NodeGeometry, AnchorScaleAndBoundingBox) {
    ktest::Harness h;
    struct Case {
        // A fraction of the node's size that is placed on its position: 0.5 of 80 puts the left
        // edge at 100 - 40 = 60 and the lower one at 200 - 40 = 160.
        Point2 anchor;
        // When set, the position marks the lower left corner whatever the anchor says, so the box
        // starts at 100, 200.
        bool ignoreAnchor;
        // Scaling works around the anchor: at 2 by 0.5 the box is 160 by 40 and starts at 100 - 80
        // = 20 and 200 - 20 = 180.
        float sx, sy;
        Rect box;
    } cases[] = {
        {{0.5f, 0.5f}, false, 1, 1, Rect(60, 160, 80, 80)},
        {{0.5f, 1.0f}, false, 1, 1, Rect(60, 120, 80, 80)},  // hangs from its top centre
        {{0.5f, 0.5f}, true, 1, 1, Rect(100, 200, 80, 80)},
        {{0.5f, 0.5f}, false, 2, 0.5f, Rect(20, 180, 160, 40)},
        {{0.0f, 0.5f}, false, 1, 1, Rect(100, 160, 80, 80)},
    };
    for (const Case& c : cases) {
        Node* n = Node::create();
        n->setContentSize(Extent2(80, 80));
        n->setAnchorPoint(c.anchor);
        n->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        n->setScale(c.sx, c.sy);
        n->setPosition(100, 200);
        EXPECT_EQ(n->getBoundingBox(), c.box) << c.anchor.x << "," << c.anchor.y;
    }
}

TEST(NodeGeometry, WorldAndNodeSpaceAreInverse) {
    ktest::Harness h;
    Node* outer = Node::create();
    outer->setPosition(360, 640);
    outer->setScale(0.75f);
    Node* inner = Node::create();
    inner->setContentSize(Extent2(78, 78));
    inner->setAnchorPoint(Point2(0.5f, 0.5f));
    inner->setPosition(39, 663);
    outer->addChild(inner);
    // 39, 39 is the centre of the 78-unit node, where its anchor lies, so it maps to the node's
    // position 39, 663 in the outer node. Scale and offset then give 389.25 and 1137.25.
    Point2 world = inner->convertToWorldSpace(Point2(39, 39));
    EXPECT_FLOAT_EQ(world.x, 360 + 39 * 0.75f);
    EXPECT_FLOAT_EQ(world.y, 640 + 663 * 0.75f);
    Point2 back = inner->convertToNodeSpace(world);
    // The way there and back goes through float arithmetic, hence the small tolerance.
    EXPECT_NEAR(back.x, 39, 1e-3);
    EXPECT_NEAR(back.y, 39, 1e-3);
}

TEST(NodeGeometry, OpacityCascadesToChildren) {
    ktest::Harness h;
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    child->setOpacity(128);
    // The two opacities multiply as fractions of 255: 128 * 128 / 255 is about 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    LayerColor* invisibleFill = LayerColor::create(Color4B(100, 100, 200, 0), 78, 78);
    Node* ball = Node::create();
    invisibleFill->addChild(ball);
    // Here the alpha of the fill colour is 0; cascading it like the opacity above would give the
    // ball 0.
    EXPECT_EQ(ball->getDisplayedOpacity(), 255) << "an invisible fill does not hide children";
}
