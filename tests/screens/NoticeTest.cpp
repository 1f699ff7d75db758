// Notices: one short line over the running screen, gone after a few seconds.
#include <gtest/gtest.h>

#include <string>

#include "ScreenFixture.h"
#include "engine/scene/Label.h"
#include "screens/Notice.h"

using namespace kovrat;

namespace {
// Looks for the notice by its tag among the scene's direct children, then for the first label
// inside it. The result is null without a scene, a notice or a label, so the tests assert it
// before reading the text.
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
    // Each comparison adds 0 or 1. A sum of 2 would mean that the second notice was laid over the
    // first instead of replacing it.
    for (Node* child : running()->getChildren()) notices += child->getTag() == Notice::kTag;
    EXPECT_EQ(notices, 1);
    ASSERT_NE(noticeLabel(running()), nullptr);
    EXPECT_EQ(noticeLabel(running())->getString(),
              "Picture saved to ~/.local/share/kovrat/score.jpg");

    // Still inside the shown time, by 0.2 seconds. The next step ends 0.2 seconds after shown and
    // fade time together (-0.2 + 0.4), when the node itself must have left the scene.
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
    // The box is measured at once, without running a frame, so the notice must already have its
    // final size when show() returns.
    Rect box = notice->getBoundingBox();
    EXPECT_GE(box.getMinX(), 0.0f);
    EXPECT_LE(box.getMaxX(), Director::getInstance()->getVisibleSize().width);
    EXPECT_GE(box.getMinY(), 0.0f);
}
