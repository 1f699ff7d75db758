// Start-up, the menu screen and the scene stack, driven by taps.
#include "ScreenFixture.h"
#include "engine/runtime/SettingsStore.h"
#include "services/AppUtil.h"

using namespace kovrat;

// The design stays 720 units wide and its height follows the window's shape: 1280 here, 960 in the
// tablet test below.
TEST_F(ScreenTest, StartsOnTheMenuWithAFixedWidthDesign) {
    launch();
    Director* d = Director::getInstance();
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(d->getSceneCount(), 1u);
    EXPECT_EQ(d->getVisibleSize(), Extent2(720, 1280));
    // One frame at 60 per second, 1/60 s, as a float.
    EXPECT_FLOAT_EQ(d->getAnimationInterval(), 0.016666668f);
    // The buttons stand where the layout puts them at this size.
    Button* newGame = ktest::findButton(running(), "res/btn_newgame.png");
    ASSERT_NE(newGame, nullptr);
    EXPECT_EQ(newGame->getPosition(), Point2(360, 640));
    Button* share = ktest::findButton(running(), "res/btn_share.png");
    Button* rate = ktest::findButton(running(), "res/btn_rate.png");
    Rect resume = menu()->getResumeButton()->getBoundingBox();
    // Edges are compared, not positions, so the pair must line up with the outer sides of the
    // resume button whatever the widths of the pictures.
    EXPECT_FLOAT_EQ(share->getBoundingBox().getMinX(), resume.getMinX());
    EXPECT_FLOAT_EQ(rate->getBoundingBox().getMaxX(), resume.getMaxX());
}

TEST_F(ScreenTest, ResumeIsOfferedOnlyWhileAGameIsStored) {
    launch();
    Button* resume = menu()->getResumeButton();
    EXPECT_FALSE(resume->isEnabled());
    EXPECT_EQ(resume->getOpacity(), 200);
    // Sounds made so far are dropped, so the empty list below speaks for the tap on the disabled
    // button alone.
    h.clearSounds();
    tapButton("res/btn_resume.png");
    h.advance(0.5);
    EXPECT_EQ(Director::getInstance()->getSceneCount(), 1u) << "a disabled resume takes no touch";
    EXPECT_TRUE(h.sounds().empty());

    // No move is made: dealing a game is enough to have one stored. The first tap opens the pause
    // panel, and the second leaves from it to the menu.
    startNewGame();
    tapButton("res/btn_menu1.png");
    tapButton("res/btn_back.png");
    h.frames(2);
    ASSERT_NE(menu(), nullptr);
    EXPECT_TRUE(menu()->getResumeButton()->isEnabled());
    EXPECT_EQ(menu()->getResumeButton()->getOpacity(), 255);
}

// Resume is offered only for a stored text that reads as a record; damage is named in one line.
TEST_F(ScreenTest, ResumeIsOfferedOnlyForAStoredTextThatReadsAsARecord) {
    const std::string cell = "{\"TYPE\":2,\"NUM\":3}";
    // Each case is a start of the program with that text stored. Entries are counted from zero, so
    // the 7 after one good cell is named as entry 1.
    struct Case {
        std::string text;
        bool offered;
        const char* damage;  // named in the log line; null for none
    } cases[] = {
        {"", false, nullptr},
        {"[{\"TYPE\":2,", false, "not JSON"},
        {"{\"TYPE\":2}", false, "not a list"},
        {"[]", false, "an empty list"},
        {"[" + cell + ",7]", false, "entry 1 is not a cell"},
        {"[" + cell + "]", true, nullptr},               // short: padded when resumed
        {"[" + cell + ",{\"TYPE\":9}]", true, nullptr},  // a cell the game cannot have is empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The text has to be in the store before the launch, because the button's state is checked
        // right after it.
        SettingsStore::getInstance()->setStringForKey("KEY_LOAD", c.text);
        ASSERT_TRUE(SettingsStore::getInstance()->flush());
        h.clearLog();
        launch();
        EXPECT_EQ(menu()->getResumeButton()->isEnabled(), c.offered);
        const std::string line =
            c.damage ? std::string("Stored game: KEY_LOAD is ") + c.damage + " and is not offered"
                     : std::string();
        EXPECT_EQ(h.countLog(line), c.damage ? 1u : 0u);
        // Broader than the exact line above: a case without damage may not mention the stored game
        // in any wording, even when resume is not offered, as in the first case.
        EXPECT_EQ(h.logContains("Stored game"), c.damage != nullptr);
        // Ends this round's game, so the next text meets a newly launched menu.
        TearDownGame();
    }
}

TEST_F(ScreenTest, NewGameAndResumeEachPushAFreshPlayScreen) {
    launch();
    h.clearSounds();
    tapButton("res/btn_newgame.png");
    EXPECT_EQ(h.sounds(), std::vector<std::string>{"sound/click.wav"});
    // The push is animated: the transition is still running right after the tap and has ended 0.2
    // s later, when the play screen can be asked for.
    EXPECT_TRUE(Director::getInstance()->isInTransition());
    h.advance(0.2);
    EXPECT_FALSE(Director::getInstance()->isInTransition());
    PlayScreen* first = play();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Director::getInstance()->getSceneCount(), 2u);
    EXPECT_EQ(ballsOn(first), 6);
    // Change the skin: the next screen shows the balls in it too.
    tapButton("res/btn_skin1.png");
    h.advance(0.5);
    // Taken before leaving, as the reference for the resumed game. The first screen is not touched
    // again once its scene is popped.
    const ktest::BoardText dealt = probeOf(first).board();

    tapButton("res/btn_menu1.png");
    tapButton("res/btn_back.png");
    h.frames(2);
    EXPECT_EQ(Director::getInstance()->getSceneCount(), 1u);
    tapButton("res/btn_resume.png");
    h.advance(0.25);
    PlayScreen* second = play();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(PlayScreen::gI(), second);
    // The moves to take back are not carried over into a resumed game.
    EXPECT_FALSE(probeOf(second).canUndo());
    // A game starts in skin 1, so the single press above makes it 2.
    for (LineCell* c : probeOf(second).cells()) EXPECT_EQ(c->getSkin(), 2);
    EXPECT_EQ(probeOf(second).board(), dealt);
    // Both readings of the board are held against the deal, so a resume that restored one without
    // the other fails here.
    EXPECT_EQ(probeOf(second).shownBoard(), dealt);
}

TEST_F(ScreenTest, RateAndExitPlayNoClickShareDoes) {
    launch();
    h.clearSounds();
    tapButton("res/btn_rate.png");
    EXPECT_TRUE(h.sounds().empty());
    // Stops the test before the index below could reach into an empty list.
    ASSERT_EQ(platform->callsNamed("viewURL").size(), 1u);
    EXPECT_EQ(platform->callsNamed("viewURL")[0].args[0],
              std::string("market://details?id=") + KOVRAT_APP_ID);
    tapButton("res/btn_share.png");
    EXPECT_EQ(h.sounds(), std::vector<std::string>{"sound/click.wav"});
    auto shares = platform->callsNamed("shareLinkOnWallFb");
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0].args[0], "Kovrat - Kovrat colors HD");
    EXPECT_EQ(shares[0].args[1], std::string("https://") + KOVRAT_STORE_HOST +
                                     "/store/apps/details?id=" + KOVRAT_APP_ID);
    h.clearSounds();
    tapButton("res/btn_exit.png");
    // The end of the program is looked for one frame after the tap.
    h.frames(1);
    EXPECT_TRUE(h.sounds().empty());
    EXPECT_TRUE(Director::getInstance()->isEnded());
}

namespace {
// The same width at a 3:4 shape, which leaves 320 units less height than the 720 by 1280 design.
class TabletScreenTest : public ScreenTest {
protected:
    TabletScreenTest() : ScreenTest(720, 960) {}
};
}  // namespace

TEST_F(TabletScreenTest, MenuAndBoardFitATabletWindow) {
    launch();
    EXPECT_FLOAT_EQ(Director::getInstance()->getVisibleSize().height, 960.0f);
    EXPECT_TRUE(AppUtil::getInstance()->getIsTable());
    Button* exit = ktest::findButton(running(), "res/btn_exit.png");
    // Heights on the menu shrink with the window: 960 / 1280 = 0.75, so 240 becomes 180.
    EXPECT_FLOAT_EQ(exit->getPositionY(), 240 * 0.75f);
    startNewGame();
    // The board and both bars lie inside the window.
    Rect board = probeOf(play()).boardLayer()->getBoundingBox();
    EXPECT_GE(board.getMinY(), 0.0f);
    EXPECT_LE(board.getMaxY(), 960.0f);
    Button* menuButton = ktest::findButton(running(), "res/btn_menu1.png");
    // A button's position is relative to its parent, so it is converted to world coordinates
    // before it is compared with the window's bottom edge and the board.
    Point2 p = menuButton->getParent()->convertToWorldSpace(menuButton->getPosition());
    EXPECT_GT(p.y, 0.0f);
    // Y grows upwards, so a smaller value puts the button below the board.
    EXPECT_LT(p.y, board.getMinY());
}
