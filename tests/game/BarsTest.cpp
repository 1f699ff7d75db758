// The bars above and below the board: where everything sits, the menu and skin buttons, and the
// back key.
#include "engine/scene/Label.h"
#include "engine/ui/Button.h"
#include "game/PlayFixture.h"

using namespace kovrat;
using ktest::BoardText;
using Sounds = std::vector<std::string>;

namespace {

// Measures the layout of the bars and the board, then presses the buttons and the back key and
// checks the play screen's state. The layout tests build their own harness, one of them for
// several view heights, while the others share the fixture's screen, probe and harness. Buttons
// are found by picture and tapped through the harness; some steps call the screen's handlers
// directly instead.
class Bars : public ktest::PlayFixture {
protected:
    // Looks two levels down, through the children of the screen's children, and compares the file
    // name of the normal picture. Gives null when nothing matches, and the press helpers hand that
    // straight to tapNode.
    Button* button(const std::string& picture) const {
        for (Node* bar : screen->getChildren()) {
            for (Node* child : bar->getChildren()) {
                auto* b = dynamic_cast<Button*>(child);
                if (b && b->getRendererNormal()->getFileName() == picture) return b;
            }
        }
        return nullptr;
    }
    void pressSkin() { h.tapNode(button("res/btn_skin1.png")); }
    void pressMenu() { h.tapNode(button("res/btn_menu1.png")); }
};

void expectNear(const Point2& actual, const Point2& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3);
    EXPECT_NEAR(actual.y, expected.y, 1e-3);
}

}  // namespace

TEST(BarsLayout, PositionsFollowThePictureSizes) {
    // The column (8 above, the top bar of 150, the board of 702, 16, the bottom bar, 8 below:
    // 1034 units) at its full size in a view tall enough, the board centred between the bars; in
    // the squarest view shrunk to its height as a whole.
    struct Case {
        int height;
        float barScale;
        // In a view taller than the column, half the spare height goes above the board. At 1280
        // the spare is 246, so the board starts 123 below the bar's lower edge at 1272 - 150 =
        // 1122, which is 999. At 960 nothing is spare and the scale is about 0.928, so the board
        // starts at about 813.3.
        float topBarTop, boardTop;
    } cases[] = {{1280, 1.0f, 1272, 1122 - 123},
                 {960, 960 / 1034.0f, 960 - 8 * 960 / 1034.0f, 960 - 158 * 960 / 1034.0f},
                 {1440, 1.0f, 1432, 1282 - 203}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        ktest::Harness h(720, c.height);
        PlayScreen* screen = PlayScreen::create();
        ktest::PlayProbe probe(screen);
        ASSERT_NE(screen, nullptr);
        Sprite* top = probe.topBar();
        EXPECT_EQ(top->getParent(), screen);
        EXPECT_EQ(top->getContentSize(), Extent2(720, 150));
        EXPECT_EQ(top->getAnchorPoint(), Point2(0.5f, 1.0f));
        expectNear(top->getPosition(), Point2(360, c.topBarTop));
        EXPECT_FLOAT_EQ(top->getScale(), c.barScale);

        // Positions are in the bar's own units, so one table serves the three view heights. The
        // preview balls stand 60 apart around the middle at 360, and the two scores keep 20 from
        // the ends of the 720 wide bar.
        struct Child {
            Node* node;
            Point2 anchor, position;
            float scale;
        } children[] = {{probe.previewBall(1), {0.5f, 0.5f}, {300, 90}, 0.8f},
                        {probe.previewBall(2), {0.5f, 0.5f}, {360, 90}, 0.8f},
                        {probe.previewBall(3), {0.5f, 0.5f}, {420, 90}, 0.8f},
                        {probe.scoreLabel(), {0.0f, 0.5f}, {20, 61}, 1.0f},
                        {probe.highScoreLabel(), {1.0f, 0.5f}, {700, 61}, 1.0f},
                        {probe.timeLabel(), {0.5f, 0.5f}, {384, 45}, 0.5f}};
        for (const Child& ch : children) {
            ASSERT_NE(ch.node, nullptr);
            EXPECT_EQ(ch.node->getParent(), top);
            EXPECT_EQ(ch.node->getAnchorPoint(), ch.anchor);
            expectNear(ch.node->getPosition(), ch.position);
            EXPECT_FLOAT_EQ(ch.node->getScale(), ch.scale);
        }
        EXPECT_EQ(probe.scoreLabel()->getString(), "00000");
        EXPECT_EQ(probe.highScoreLabel()->getString(), "00000");
        EXPECT_EQ(probe.timeLabel()->getString(), "00:00:00");
        // Each number says what it is: a caption over the score and the best, and one before the
        // clock, at the clock's size.
        std::vector<std::string> captions;
        for (Node* n : top->getChildren()) {
            auto* label = dynamic_cast<Label*>(n);
            // What is left once the three number labels are ruled out must be the captions. They
            // are collected in child order, so the comparison below fixes that order too.
            if (label && label != probe.scoreLabel() && label != probe.highScoreLabel() &&
                label != probe.timeLabel()) {
                captions.push_back(label->getString());
                EXPECT_FLOAT_EQ(label->getScale(), 0.5f) << label->getString();
            }
        }
        EXPECT_EQ(captions, (std::vector<std::string>{"SCORE", "BEST", "TIME"}));

        // The board between the bars, the bottom bar 8 over the view's bottom, at one scale.
        EXPECT_NEAR(probe.boardLayer()->getPositionY(), c.boardTop, 1e-3);
        EXPECT_FLOAT_EQ(probe.boardLayer()->getScale(), c.barScale);
        Sprite* bottom = nullptr;
        for (Node* n : screen->getChildren()) {
            auto* s = dynamic_cast<Sprite*>(n);
            // Both bars use this picture, so the bottom one is told apart by not being top.
            if (s && s != top && s->getFileName() == "res/bg_top.png") bottom = s;
        }
        ASSERT_NE(bottom, nullptr);
        EXPECT_EQ(bottom->getAnchorPoint(), Point2(0.5f, 1.0f));
        // The anchor is the middle of the upper edge, so y is the bar's top: 158 at full scale,
        // about 146.7 at height 960.
        expectNear(bottom->getPosition(), Point2(360, (8 + 150) * c.barScale));
        EXPECT_FLOAT_EQ(bottom->getScale(), c.barScale);
        struct Btn {
            const char* picture;
            Point2 position;
        } buttons[] = {{"res/btn_menu1.png", {85, 75}},
                       {"res/btn_undo.png", {360 - 61, 55}},
                       {"res/btn_hint.png", {360 + 61, 55}},
                       {"res/btn_skin1.png", {635, 75}}};
        // The loop pairs children with table rows by index, so the count must hold first, and the
        // order of the buttons is checked as well.
        ASSERT_EQ(bottom->getChildrenCount(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            auto* b = dynamic_cast<Button*>(bottom->getChildren()[i]);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->getRendererNormal()->getFileName(), buttons[i].picture);
            expectNear(b->getPosition(), buttons[i].position);
        }
    }
}

TEST(BarsLayout, TheBestScoreComesFromTheStore) {
    ktest::Harness h;
    // Saved before the screen is made, because the label is read right after create with no frame
    // run in between.
    AppUtil::getInstance()->saveScore(1234, "KEY_HIGHSCORE");
    PlayScreen* screen = PlayScreen::create();
    ktest::PlayProbe probe(screen);
    EXPECT_EQ(probe.highScoreLabel()->getString(), "01234");
}

TEST_F(Bars, SkinButtonCyclesTheBoard) {
    setBoard({"1.b"});
    struct Stage {
        // A total since the start of the test, as done runs on between stages. Three skins take
        // turns, so 3 and 6 presses both end at skin 1.
        int presses;
        int skin;
    } stages[] = {{1, 2}, {3, 1}, {6, 1}};
    int done = 0;
    for (const Stage& s : stages) {
        for (; done < s.presses; ++done) {
            pressSkin();
            h.advance(0.4);
        }
        SCOPED_TRACE(s.presses);
        for (LineCell* c : probe.cells()) {
            EXPECT_EQ(c->getSkin(), s.skin);
            EXPECT_EQ(c->getBackground()->getFileName(), "res/bg_cell.png");
        }
        EXPECT_EQ(cell(0, 0)->getBall()->getFileName(),
                  "res/skin" + std::to_string(s.skin) + "/1-hd.png");
        // The top bar stays in skin 3.
        EXPECT_EQ(probe.previewBall(1)->getFileName(), "res/skin3/1-hd.png");
    }
}

TEST_F(Bars, SkinButtonRefusals) {
    struct Case {
        const char* when;
        double wait;  // after an accepted press
        bool moving, paused;
        bool changes;
    } cases[] = {{"within the cool-down", 0.3, false, false, false},
                 {"after the cool-down", 0.45, false, false, true},
                 {"while a ball moves", 0.5, true, false, false},
                 {"while paused", 0.5, false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        setBoard({"1.......2"});
        // This press is accepted and starts the cool-down; the second one, after c.wait, is the
        // one under test.
        pressSkin();
        h.advance(c.wait);
        if (c.moving) {
            tapCell(0, 0);
            tapCell(8, 8);
            ASSERT_FALSE(probe.takesInput());
        }
        if (c.paused) screen->clickMenu(nullptr);
        // Read from the other ball's cell, which the move leaves alone, and after the first press
        // has had its effect.
        int skin = cell(0, 8)->getSkin();
        h.clearSounds();
        // The pause panel keeps taps off the bar; the handler itself must refuse as well.
        if (c.paused) {
            screen->clickSkin(nullptr);
        } else {
            pressSkin();
        }
        EXPECT_EQ(cell(0, 8)->getSkin() != skin, c.changes);
        // The click sounds whether or not the skin changes. The list was cleared just before, so
        // it holds this press alone.
        EXPECT_EQ(h.sounds(), (Sounds{"sound/click.wav"}));
        if (c.paused) screen->clickResume(nullptr);
        // Outlasts the cool-down, so that the next case's first press is accepted.
        h.advance(0.5);
    }
}

TEST_F(Bars, SkinChangeDropsTheSelection) {
    setBoard({"1........"});
    tapCell(0, 0);
    ASSERT_EQ(probe.selectedCell(), cell(0, 0));
    pressSkin();
    // No time passes after the press, so the selection has to go with the press itself.
    EXPECT_EQ(probe.selectedCell(), nullptr);
    EXPECT_FALSE(cell(0, 0)->getIsSelected());
    EXPECT_EQ(cell(0, 0)->getSelectEffect(), nullptr);
    // Touching a free cell now moves nothing.
    tapCell(4, 4);
    // A ball on its way would close the input, so this shows that no move began.
    EXPECT_TRUE(probe.takesInput());
    EXPECT_EQ(cell(0, 0)->getType(), BALL);
}

TEST_F(Bars, MenuButtonPausesAndBackKeyResumes) {
    h.clearSounds();
    pressMenu();
    EXPECT_TRUE(probe.paused());
    EXPECT_FALSE(probe.takesInput());
    ASSERT_NE(probe.panel(), nullptr);
    EXPECT_TRUE(probe.pausePanelShown());
    EXPECT_EQ(h.sounds(), (Sounds{"sound/click.wav"}));
    h.pressBack();
    EXPECT_FALSE(probe.paused());
    EXPECT_TRUE(probe.takesInput());
    EXPECT_EQ(probe.panel(), nullptr);
    // Back again opens the panel, as the menu button does.
    h.pressBack();
    EXPECT_TRUE(probe.paused());
    EXPECT_TRUE(probe.pausePanelShown());
}

TEST_F(Bars, MenuOverTheGameOverPanelOnlyPauses) {
    screen->initGameOver();
    Node* gameOver = probe.panel();
    ASSERT_NE(gameOver, nullptr);
    // The second round starts already paused, so it shows that back neither resumes here nor swaps
    // the game-over panel for a pause panel.
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        if (press == 0) {
            pressMenu();
        } else {
            h.pressBack();  // not a pause panel: back does what the menu button does
        }
        EXPECT_TRUE(probe.paused());
        EXPECT_FALSE(probe.takesInput());
        EXPECT_EQ(probe.panel(), gameOver);
        EXPECT_FALSE(probe.pausePanelShown());
    }
}
