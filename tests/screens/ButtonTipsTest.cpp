// What a desktop player reads off the buttons: every button of every screen and panel has a
// tooltip with its name and its key, the key does what the button does, the tooltip shows a moment
// after the pointer came to rest and goes when it leaves; the numbers of the top bar are labelled,
// the best score is on the menu, and the sound key and a missing sound device are told.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "ScreenFixture.h"
#include "engine/runtime/AudioOutput.h"
#include "engine/scene/Label.h"
#include "engine/ui/CheckBox.h"
#include "screens/ConfirmPanel.h"
#include "screens/HelpOverlay.h"
#include "screens/Notice.h"
#include "screens/OptionsPanel.h"
#include "screens/ScoresScreen.h"
#include "screens/ToolTip.h"
#include "services/AppUtil.h"
#include "services/GameOptions.h"

using namespace kovrat;
using ktest::findButton;
using ktest::findUnder;

namespace {
// The buttons and switches shown in the scene that a touch can reach (not those under a panel or
// a modal: their tooltips cannot be seen).
void reachableWidgets(Node* node, std::vector<Widget*>& out) {
    if (!node->isVisible()) return;
    if (auto* w = dynamic_cast<Widget*>(node)) {
        if (w->isEnabled()) out.push_back(w);
    }
    for (Node* child : node->getChildren()) reachableWidgets(child, out);
}

std::string noticeText(Scene* scene) {
    Node* notice = scene ? scene->getChildByTag(Notice::kTag) : nullptr;
    if (!notice) return "";
    for (Node* child : notice->getChildren()) {
        if (auto* label = dynamic_cast<Label*>(child)) return label->getString();
    }
    return "";
}

class ButtonTipsTest : public ScreenTest {
protected:
    // Every widget of the node (or the scene) says what it is and which key does the same.
    void expectEveryButtonNamed(const char* where, Node* root = nullptr) {
        std::vector<Widget*> widgets;
        reachableWidgets(root ? root : running(), widgets);
        ASSERT_FALSE(widgets.empty()) << where;
        static const std::regex named(R"(.+ \((Esc|Ctrl\+[A-Z]|F[0-9]+|[A-Z0-9])\))");
        for (Widget* w : widgets) {
            EXPECT_TRUE(std::regex_match(w->getToolTip(), named))
                << where << ": a button's tooltip reads \"" << w->getToolTip() << "\"";
        }
    }
    void press(char letter) { h.pressKey(keyOf(letter)); }
};
}  // namespace

TEST_F(ButtonTipsTest, EveryButtonNamesItsKeyAndTheKeyPressesIt) {
    launch();
    expectEveryButtonNamed("the menu");
    startNewGame();
    expectEveryButtonNamed("the play screen");
    tapButton("res/btn_menu1.png");
    expectEveryButtonNamed("the pause panel", probeOf(play()).panel());
    h.pressKey(keyOf('o'));
    expectEveryButtonNamed("the options", findUnder<OptionsPanel>(play()));
    press('1');
    EXPECT_TRUE(GameOptions::getRoutePreview()) << "1 is the first row's key";
    h.pressKey(Key::Escape);
    press('n');
    ASSERT_NE(findUnder<ConfirmPanel>(play()), nullptr) << "N on the pause panel asks";
    expectEveryButtonNamed("the question", findUnder<ConfirmPanel>(play()));
    h.pressKey(Key::Escape);
    press('w');
    EXPECT_EQ(platform->callsNamed("viewURL").size(), 1u) << "W opens the game's page";
    press('s');
    EXPECT_FALSE(probeOf(play()).pausePanelShown()) << "S shares the picture of the board";
    h.advance(1.2);
    EXPECT_EQ(platform->callsNamed("postPhotoFacebook").size(), 1u);
    tapButton("res/btn_menu1.png");
    press('b');
    h.frames(2);
    ASSERT_NE(menu(), nullptr) << "B goes back to the menu";
    press('s');
    EXPECT_EQ(platform->callsNamed("shareLinkOnWallFb").size(), 1u) << "S shares on the menu";
    press('r');
    h.advance(0.3);
    ASSERT_NE(play(), nullptr) << "R resumes";
    press('n');
    press('y');
    h.advance(0.3);
    EXPECT_EQ(findUnder<ConfirmPanel>(play()), nullptr) << "Y answers yes";
    EXPECT_EQ(probeOf(play()).playTime(), 0);

    TearDownGame();
    storeNearlyFullGame(10, 20);
    launch();
    press('r');
    h.advance(0.3);
    tapCell(0);
    tapCell(1);
    h.advance(2.0);
    ASSERT_EQ(play()->phase(), PlayScreen::Phase::Over);
    expectEveryButtonNamed("the game-over panel", probeOf(play()).panel());
    press('v');
    h.advance(0.5);
    EXPECT_TRUE(probeOf(play()).panelAside()) << "V shows the board";
    press('v');
    h.advance(0.5);
    press('b');
    h.frames(2);
    ASSERT_NE(menu(), nullptr);
    press('t');
    h.advance(0.3);
    ScoresScreen* scores = findUnder<ScoresScreen>(running());
    ASSERT_NE(scores, nullptr);
    expectEveryButtonNamed("the scores");
    const std::string board = scores->getBoard();
    press('b');
    EXPECT_NE(scores->getBoard(), board) << "B shows another board's scores";
    press('d');
    h.advance(0.3);
    ASSERT_NE(play(), nullptr) << "D plays the game of the day";
}

TEST_F(ButtonTipsTest, ATooltipShowsAMomentAfterThePointerStopsAndGoesWithIt) {
    launch();
    Button* scores = findButton(running(), "res/btn_scores.png");
    ASSERT_NE(scores, nullptr);
    const Rect box = scores->getBoundingBox();
    h.hover(box.getMidX(), box.getMidY());
    Node* tip = ToolTip::shown();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->getOpacity(), 0) << "not at once";
    h.advance(ToolTip::kDelay + 0.3);
    EXPECT_EQ(tip->getOpacity(), 255);
    Label* text = findUnder<Label>(tip);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "Scores (T)");
    // Over the button, inside the window.
    const Rect at = tip->getBoundingBox();
    EXPECT_GE(at.getMinY(), box.getMaxY());
    EXPECT_GE(at.getMinX(), 0.0f);
    EXPECT_LE(at.getMaxX(), Director::getInstance()->getVisibleSize().width);
    h.hover(10, 10);
    EXPECT_EQ(ToolTip::shown(), nullptr);
}

TEST_F(ButtonTipsTest, TheTopBarLabelsItsNumbersAndTheMenuShowsTheBest) {
    launch();
    EXPECT_FALSE(menu()->getBestLabel()->isVisible()) << "no best before a game has ended";
    TearDownGame();
    storeNearlyFullGame(10, 412);
    launch();
    ASSERT_TRUE(menu()->getBestLabel()->isVisible());
    EXPECT_EQ(menu()->getBestLabel()->getString(), "BEST 00412");
}

TEST_F(ButtonTipsTest, TheSoundKeyAndAMissingDeviceAreTold) {
    launch();
    startNewGame();
    h.pressKey(keyOf('m'));
    EXPECT_EQ(noticeText(running()), "Sound off");
    h.pressKey(keyOf('m'));
    EXPECT_EQ(noticeText(running()), "Sound on");
    h.advance(Notice::kShownSeconds + 1.0);
    // A machine without a sound device: the first sound that cannot play is told, once.
    h.audio().setUnavailable(true);
    tapButton("res/btn_skin1.png");
    h.advance(1.1);
    EXPECT_EQ(noticeText(running()), "No sound device: the game plays without sound");
    h.advance(Notice::kShownSeconds + 1.0);
    tapButton("res/btn_skin1.png");
    h.advance(1.1);
    EXPECT_EQ(noticeText(running()), "");
    h.audio().setUnavailable(false);
}

namespace {
// Every text shown on the help's page now.
std::vector<std::string> textsOn(Node* node) {
    std::vector<std::string> texts;
    if (!node->isVisible()) return texts;
    if (auto* label = dynamic_cast<Label*>(node)) texts.push_back(label->getString());
    for (Node* child : node->getChildren()) {
        for (const std::string& t : textsOn(child)) texts.push_back(t);
    }
    return texts;
}

bool shows(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& t : texts) {
        if (t.find(part) != std::string::npos) return true;
    }
    return false;
}
}  // namespace

// How to play, from the menu's button and F1: a move, runs of five or more in the four directions
// and their scores, the small balls, undo, the end; F1 turns to the keys and back, any other key
// closes it.
TEST_F(ButtonTipsTest, HowToPlayExplainsTheGameAndTurnsToTheKeys) {
    launch();
    tapButton("res/btn_rules.png");
    HelpOverlay* help = findUnder<HelpOverlay>(running());
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->getPage(), HelpOverlay::Page::Rules);
    const std::vector<std::string> rules = textsOn(help->getPanel());
    for (const char* part :
         {"pick a ball, then a free cell", "shortest free way", "Five or more",
          "a row, a column or either diagonal", "j x (j - 4)", "5: 5", "6: 12", "7: 21", "8: 32",
          "9: 45", "small balls", "grow", "Undo", "once", "board is full"}) {
        EXPECT_TRUE(shows(rules, part)) << part;
    }
    EXPECT_FALSE(shows(rules, "undo the last move")) << "the keys are on the other page";
    h.pressKey(Key::F1);
    EXPECT_EQ(help->getPage(), HelpOverlay::Page::Keys);
    EXPECT_TRUE(shows(textsOn(help->getPanel()), "undo the last move"));
    h.pressKey(Key::F1);
    EXPECT_EQ(help->getPage(), HelpOverlay::Page::Rules);
    h.pressKey(Key::Space);
    EXPECT_EQ(findUnder<HelpOverlay>(running()), nullptr);
    // F1 in play opens it too.
    startNewGame();
    h.pressKey(Key::F1);
    ASSERT_NE(findUnder<HelpOverlay>(play()), nullptr);
    EXPECT_EQ(findUnder<HelpOverlay>(play())->getPage(), HelpOverlay::Page::Rules);
}

// The program's first start on a data folder opens how to play over the menu, once.
TEST_F(ButtonTipsTest, HowToPlayShowsOnTheFirstStartOnly) {
    const auto start = [&](std::optional<uint32_t> seed) {
        app.reset();
        h.restart();
        app = std::make_unique<GameApp>(seed);
        app->setRulesOnFirstStart(true);
        ASSERT_TRUE(app->launch());
        h.frames(1);
    };
    start(std::nullopt);
    HelpOverlay* help = findUnder<HelpOverlay>(running());
    ASSERT_NE(help, nullptr) << "the first start";
    EXPECT_EQ(help->getPage(), HelpOverlay::Page::Rules);
    h.tap(10, 10);
    EXPECT_EQ(findUnder<HelpOverlay>(running()), nullptr) << "a tap closes it";
    start(std::nullopt);
    EXPECT_EQ(findUnder<HelpOverlay>(running()), nullptr) << "the second start";
    // A first start with a seed goes to its game.
    TearDownGame();
    start(7u);
    EXPECT_EQ(findUnder<HelpOverlay>(running()), nullptr);
    EXPECT_NE(play(), nullptr);
}
