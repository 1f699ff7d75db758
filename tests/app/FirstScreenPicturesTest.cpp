// The menu's list of pictures, which the desktop program decodes while its window opens, is the
// list of what the menu shows.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "screens/MenuScreen.h"
#include "services/AppUtil.h"
#include "support/Harness.h"

namespace {

void collectPictures(const kovrat::Node* node, std::set<std::string>& out) {
    if (const auto* sprite = dynamic_cast<const kovrat::Sprite*>(node)) {
        if (!sprite->getFileName().empty()) out.insert(sprite->getFileName());
    }
    for (const kovrat::Node* child : node->getChildren()) collectPictures(child, out);
}

}  // namespace

TEST(FirstScreenPictures, AreThePicturesTheMenuShows) {
    ktest::Harness h;
    h.runScene(MenuScreen::createScene());
    ASSERT_NE(h.runningScene(), nullptr);
    std::set<std::string> shown;
    collectPictures(h.runningScene(), shown);
    const std::vector<std::string> listed = MenuScreen::pictures();
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), shown);
    EXPECT_EQ(listed.size(), shown.size());  // no picture twice
}
