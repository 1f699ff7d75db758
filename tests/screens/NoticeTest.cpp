// Notices: one short line over the running screen, gone after a few seconds.
#include <gtest/gtest.h>

#include <string>

#include "ScreenFixture.h"
#include "engine/scene/Label.h"
#include "engine/ui/Widget.h"
#include "screens/Notice.h"

using namespace kovrat;

namespace {
// Puts a notice over a running scene and checks its text, its replacement by a later one, its
// removal and its place. The notice is found by its tag among the scene's direct children, and
// looked up afresh after each step because a later notice or the fade takes the earlier node away.
// The window-shape tests walk from the menu to the play screen to the pause panel, comparing the
// notice's box with every visible widget's on each.
Label* noticeLabel(Scene* scene) {
    Node* notice = scene ? scene->getChildByTag(Notice::kTag) : nullptr;
    if (!notice) return nullptr;
    for (Node* child : notice->getChildren()) {
        if (auto* label = dynamic_cast<Label*>(child)) return label;
    }
    return nullptr;
}
}  // namespace

TEST_F(ScreenTest, ANoticeShowsItsTextThenGoes) {
    launch();
    Notice::show("Link copied to the clipboard");
    h.frames(1);
    Label* label = noticeLabel(running());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Link copied to the clipboard");

    // A second one takes the first one's place.
    Notice::post("Picture saved to ~/.local/share/kovrat/score.jpg");
    h.frames(2);
    int notices = 0;
    // Each matching child adds 1, so a first notice left behind would give 2; a lookup by tag
    // alone would not show it.
    for (Node* child : running()->getChildren()) notices += child->getTag() == Notice::kTag;
    EXPECT_EQ(notices, 1);
    ASSERT_NE(noticeLabel(running()), nullptr);
    EXPECT_EQ(noticeLabel(running())->getString(),
              "Picture saved to ~/.local/share/kovrat/score.jpg");

    // Stops 0.2 s short of the fade; the next advance ends at least 0.2 s past it (-0.2 + 0.4).
    h.advance(Notice::kShownSeconds - 0.2);
    EXPECT_NE(running()->getChildByTag(Notice::kTag), nullptr);
    h.advance(Notice::kFadeSeconds + 0.4);
    EXPECT_EQ(running()->getChildByTag(Notice::kTag), nullptr);
}

TEST_F(ScreenTest, ALongNoticeIsDrawnSmallerToStayOnScreen) {
    launch();
    Node* notice = Notice::show(
        "Picture saved to /a/very/long/folder/name/that/goes/on/and/on/for/ever/score.jpg");
    ASSERT_NE(notice, nullptr);
    Rect box = notice->getBoundingBox();
    EXPECT_GE(box.getMinX(), 0.0f);
    EXPECT_LE(box.getMaxX(), Director::getInstance()->getVisibleSize().width);
    EXPECT_GE(box.getMinY(), 0.0f);
}

namespace {
// Every button and switch shown in the scene, as boxes in its space.
void buttonBoxes(Node* node, std::vector<Rect>& boxes) {
    // Returning here also leaves out everything below a hidden node.
    if (!node->isVisible()) return;
    if (dynamic_cast<Widget*>(node) && node->getParent()) {
        const Rect b = node->getBoundingBox();
        // The bounding box is in the parent's space, so both corners are converted and the size
        // follows any scaling above. This holds only while no ancestor is rotated.
        const Point2 low = node->getParent()->convertToWorldSpace(b.origin);
        const Point2 high =
            node->getParent()->convertToWorldSpace(Point2(b.getMaxX(), b.getMaxY()));
        boxes.emplace_back(low.x, low.y, high.x - low.x, high.y - low.y);
    }
    for (Node* child : node->getChildren()) buttonBoxes(child, boxes);
}

struct NoticeShape {
    int width, height;
};

class NoticePlaceTest : public ScreenTest, public ::testing::WithParamInterface<NoticeShape> {
protected:
    // The test parameter is already set when the fixture is constructed, so the base gets the
    // window size before launch.
    NoticePlaceTest() : ScreenTest(GetParam().width, GetParam().height) {}

    // A long notice (the widest there is) on the running scene covers no button.
    void expectClearOfButtons(const char* where) {
        Node* notice = Notice::show("Picture saved as score.jpg in the data folder, and more");
        ASSERT_NE(notice, nullptr) << where;
        const Rect n = notice->getBoundingBox();
        std::vector<Rect> boxes;
        buttonBoxes(running(), boxes);
        // With no boxes the loop below would pass without checking anything.
        ASSERT_FALSE(boxes.empty()) << where;
        for (const Rect& b : boxes) {
            // Strict comparisons let edges touch: a notice ending at 100 and a button starting at
            // 100 do not overlap.
            const bool overlaps = n.getMinX() < b.getMaxX() && b.getMinX() < n.getMaxX() &&
                                  n.getMinY() < b.getMaxY() && b.getMinY() < n.getMaxY();
            EXPECT_FALSE(overlaps)
                << where << ": the notice (" << n.getMinY() << " to " << n.getMaxY()
                << ") covers a button (" << b.getMinY() << " to " << b.getMaxY() << ")";
        }
        EXPECT_GE(n.getMinY(), 0.0f) << where;
        EXPECT_LE(n.getMaxY(), Director::getInstance()->getVisibleSize().height) << where;
    }
};
}  // namespace

// At 720 x 960 the notice once lay over the menu's scores and options buttons.
TEST_P(NoticePlaceTest, ANoticeCoversNoButton) {
    launch();
    // A failed assertion inside returns from the helper only, so the later screens are still
    // tried.
    expectClearOfButtons("the menu");
    startNewGame();
    expectClearOfButtons("the play screen");
    tapButton("res/btn_menu1.png");
    expectClearOfButtons("the pause panel");
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, NoticePlaceTest,
                         ::testing::Values(NoticeShape{720, 1280}, NoticeShape{720, 960},
                                           NoticeShape{1280, 720}, NoticeShape{360, 480}));
