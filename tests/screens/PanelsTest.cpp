// The pause panel and the game-over panel, driven by taps on the play screen.
#include <SDL.h>
#include <SDL_image.h>

#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>

#include "ScreenFixture.h"
#include "engine/backend/Platform.h"
#include "engine/runtime/Keys.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Label.h"
#include "screens/ConfirmPanel.h"
#include "screens/FocusRing.h"
#include "services/AppUtil.h"
#include "services/GameHistory.h"
#include "services/GameOptions.h"
#include "services/SoundManager.h"
#include "support/ScreenDriver.h"

using namespace kovrat;

namespace {
// Collects label texts depth first, a node before its children, so the order follows the tree and
// can be compared as a list. A null root gives an empty list.
std::vector<std::string> labelsUnder(Node* root) {
    std::vector<std::string> out;
    if (!root) return out;
    if (auto* l = dynamic_cast<Label*>(root)) out.push_back(l->getString());
    for (Node* c : root->getChildren()) {
        for (const std::string& s : labelsUnder(c)) out.push_back(s);
    }
    return out;
}

// The comparisons are strict, so rectangles that merely share an edge do not overlap: one from 0
// to 10 and one from 10 to 20 fail at 10 < 10.
bool overlap(const Rect& a, const Rect& b) {
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
           b.getMinY() < a.getMaxY();
}

// Searches direct children only and returns the first match, or null. The parent must not be null.
Node* childNamed(Node* parent, const std::string& name) {
    for (Node* c : parent->getChildren()) {
        if (c->getName() == name) return c;
    }
    return nullptr;
}

// What a press of the menu button did: a click, and the game stands still.
void expectPausedWithAClick(const ktest::Harness& h, const PlayScreen* p) {
    // The list must hold this one click and nothing else, so callers clear the sounds right before
    // they tap the menu button.
    EXPECT_EQ(h.sounds(), std::vector<std::string>{"sound/click.wav"});
    EXPECT_TRUE(probeOf(p).paused());
    EXPECT_FALSE(probeOf(p).takesInput());
}

// What new game on a panel did: the panel is gone and a fresh deal is being played.
void expectNewGameStarted(const PlayScreen* p) {
    EXPECT_EQ(probeOf(p).panel(), nullptr);
    EXPECT_FALSE(probeOf(p).paused());
    EXPECT_TRUE(probeOf(p).takesInput());
    // The label pads the score with zeros to five digits.
    EXPECT_EQ(probeOf(p).scoreLabel()->getString(), "00000");
    EXPECT_EQ(ballsOn(p), 6);
}

}  // namespace

TEST_F(ScreenTest, PausePanelStopsTheGameAndResumeGivesItBack) {
    launch();
    startNewGame();
    PlayScreen* p = play();
    h.clearSounds();
    tapButton("res/btn_menu1.png");
    expectPausedWithAClick(h, p);
    ASSERT_NE(probeOf(p).panel(), nullptr);
    EXPECT_EQ(probeOf(p).panel()->getLocalZOrder(), 1000);

    // The board refuses touches (the panel's blocker takes them first in any case) and the
    // clock stands while paused.
    int time = probeOf(p).playTime();
    // The handler is called directly because a real tap would end at the panel's blocker and prove
    // nothing about the board's own refusal.
    Touch touch;
    EXPECT_FALSE(p->onTouchBegan(&touch, nullptr));
    tapCell(0);  // under the panel, away from its buttons
    EXPECT_EQ(probeOf(p).selectedCell(), nullptr);
    EXPECT_TRUE(probeOf(p).paused());
    // Five seconds are far more than the clock's step of one, so a clock that kept running could
    // not be missed.
    h.advance(5.0);
    EXPECT_EQ(probeOf(p).playTime(), time);

    tapButton("res/btn_resume.png");
    EXPECT_FALSE(probeOf(p).paused());
    EXPECT_TRUE(probeOf(p).takesInput());
    EXPECT_EQ(probeOf(p).panel(), nullptr);
    // The back button belongs to the pause panel, so not finding it shows that the panel has left
    // the scene tree and is not just forgotten by the play screen.
    EXPECT_EQ(ktest::findButton(running(), "res/btn_back.png"), nullptr);
    h.advance(1.0);
    EXPECT_EQ(probeOf(p).playTime(), time + 1) << "the clock goes on from where it stood";
}

TEST_F(ScreenTest, PausePanelSwallowsTouchesMeantForTheBarsBelow) {
    launch();
    startNewGame();
    PlayScreen* p = play();
    tapButton("res/btn_menu1.png");
    // The skin button lies under the panel's touch blocker.
    Button* skin = ktest::findButton(running(), "res/btn_skin1.png");
    // The tap lands on the place where the button stands, although the panel covers it.
    h.tapNode(skin);
    // The same wait as after a real skin change in the other tests, so a tap that got through
    // would have had time to show.
    h.advance(0.5);
    for (LineCell* c : probeOf(p).cells()) EXPECT_EQ(c->getSkin(), 1);
}

TEST_F(ScreenTest, RateKeepsThePanelOpen) {
    launch();
    startNewGame();
    PlayScreen* p = play();
    tapButton("res/btn_menu1.png");
    h.clearSounds();
    tapButton("res/btn_rate.png");
    // Unlike the rate button on the menu, the one on this panel clicks.
    EXPECT_EQ(h.sounds(), std::vector<std::string>{"sound/click.wav"});
    ASSERT_EQ(platform->callsNamed("viewURL").size(), 1u);
    EXPECT_NE(probeOf(p).panel(), nullptr);
    EXPECT_TRUE(probeOf(p).paused());
}

// New game on the pause panel asks first, over the panel, with the focus on keeping the game;
// yes starts afresh (in the skin chosen last).
TEST_F(ScreenTest, NewGameFromThePausePanelStartsAfresh) {
    launch();
    startNewGame();
    PlayScreen* p = play();
    h.advance(3.0);
    tapButton("res/btn_skin1.png");
    h.advance(0.5);
    const ktest::BoardText dealt = probeOf(p).board();
    tapButton("res/btn_menu1.png");
    tapButton("res/btn_newgame.png");
    ConfirmPanel* question = ktest::findUnder<ConfirmPanel>(p);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->getFocusRing()->getFocused(),
              ktest::findButton(question, "res/btn_back.png"));
    h.pressKey(Key::Return);  // keeps the game
    EXPECT_EQ(ktest::findUnder<ConfirmPanel>(p), nullptr);
    EXPECT_TRUE(probeOf(p).pausePanelShown());
    EXPECT_EQ(probeOf(p).board(), dealt);
    tapButton("res/btn_newgame.png");
    question = ktest::findUnder<ConfirmPanel>(p);
    ASSERT_NE(question, nullptr);
    h.tapNode(ktest::findButton(question, "res/btn_newgame.png"));
    expectNewGameStarted(p);
    EXPECT_EQ(probeOf(p).playTime(), 0);
    EXPECT_EQ(probeOf(p).nextCells().size(), 3u);
    for (LineCell* c : probeOf(p).cells()) EXPECT_EQ(c->getSkin(), 2);
    h.advance(1.0);
    EXPECT_EQ(probeOf(p).playTime(), 1);
}

TEST_F(ScreenTest, BackReturnsToTheMenuWithoutATransition) {
    launch();
    startNewGame();
    tapButton("res/btn_menu1.png");
    tapButton("res/btn_back.png");
    // A single frame has to complete the change. New game from the menu, by contrast, is still in
    // a transition right after its tap.
    h.frames(1);
    EXPECT_FALSE(Director::getInstance()->isInTransition());
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(Director::getInstance()->getSceneCount(), 1u);
    EXPECT_EQ(PlayScreen::gI(), nullptr) << "the popped play screen is gone";
}

TEST_F(ScreenTest, SoundSwitchSilencesAndOutlivesARestart) {
    launch();
    startNewGame();
    tapButton("res/btn_menu1.png");
    ASSERT_TRUE(ktest::findCheckBox(running())->isSelected());
    h.clearSounds();
    // One switch governs both settings, effects and background music, so the two are checked
    // together here and in the store below.
    tapSoundSwitch();
    EXPECT_FALSE(SoundManager::gI()->getIsSound());
    EXPECT_FALSE(SoundManager::gI()->getIsBG());
    tapButton("res/btn_resume.png");
    tapButton("res/btn_menu1.png");
    EXPECT_TRUE(h.sounds().empty()) << "switching off and every later press are silent";
    EXPECT_FALSE(ktest::findCheckBox(running())->isSelected()) << "the panel shows the setting";

    // After the restart the setting can only come from what was stored, not from memory.
    restartProgram();
    EXPECT_FALSE(SoundManager::gI()->getIsSound()) << "the choice was stored";
    startNewGame();
    tapButton("res/btn_menu1.png");
    h.clearSounds();
    tapSoundSwitch();
    // Switching on clicks while switching off did not: the sound follows the setting as it is
    // after the tap.
    EXPECT_EQ(h.sounds(), std::vector<std::string>{"sound/click.wav"});
    // The default is false, so a key that was not written fails the check instead of passing by
    // chance.
    EXPECT_TRUE(SettingsStore::getInstance()->getBoolForKey("KEY_SOUND", false));
    EXPECT_TRUE(SettingsStore::getInstance()->getBoolForKey("KEY_BG", false));
}

// Sharing works in two steps. The tap closes the panel and saves the picture at once; the post
// follows about a second later. The test checks both sides of that delay and then compares the
// saved picture with a fresh screenshot.
TEST_F(ScreenTest, SharePostsAPictureOfTheBoardWithoutThePanelOneSecondLater) {
    launch();
    startNewGame();
    h.advance(0.5);
    tapButton("res/btn_menu1.png");
    tapButton("res/btn_share.png");
    PlayScreen* p = play();
    EXPECT_EQ(probeOf(p).panel(), nullptr);
    EXPECT_TRUE(probeOf(p).takesInput());
    std::string path = h.dataDir() + "score.jpg";
    EXPECT_TRUE(h.logContains("save image to " + path));
    EXPECT_TRUE(platform->callsNamed("postPhotoFacebook").empty());
    // 0.9 seconds in, nothing may be posted yet; the next 0.15 bring the total to 1.05, just past
    // the second.
    h.advance(0.9);
    EXPECT_TRUE(platform->callsNamed("postPhotoFacebook").empty());
    h.advance(0.15);
    auto posts = platform->callsNamed("postPhotoFacebook");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].args[0], path);

    // The picture is the screen as it is now, without the panel.
    std::string shot = h.dataDir() + "now.png";
    ASSERT_TRUE(h.screenshot(shot));
    // Loads a picture and converts it to four bytes a pixel, so that the JPEG and the PNG can be
    // read with the same offsets. It returns null when loading fails, and the caller frees the
    // result.
    auto load = [](const std::string& file) {
        SDL_Surface* loaded = IMG_Load(file.c_str());
        if (!loaded) return static_cast<SDL_Surface*>(nullptr);
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        return rgba;
    };
    SDL_Surface* jpeg = load(path);
    SDL_Surface* png = load(shot);
    ASSERT_NE(jpeg, nullptr);
    ASSERT_NE(png, nullptr);
    ASSERT_EQ(jpeg->w, 720);
    ASSERT_EQ(jpeg->h, 1280);
    double diff = 0;
    // Every fourth pixel of every fourth row is enough: 320 rows of 180 pixels, 57,600 samples in
    // place of 921,600.
    for (int y = 0; y < 1280; y += 4) {
        for (int x = 0; x < 720; x += 4) {
            // Rows are found by pitch and not by width times four, since a surface may pad its
            // rows.
            const uint8_t* a = static_cast<uint8_t*>(jpeg->pixels) + y * jpeg->pitch + x * 4;
            const uint8_t* b = static_cast<uint8_t*>(png->pixels) + y * png->pitch + x * 4;
            // Red, green and blue are compared; alpha is left out, as a JPEG does not carry it.
            for (int k = 0; k < 3; ++k) diff += std::abs(a[k] - b[k]);
        }
    }
    // Turns the sum into a mean difference per colour channel, on the scale of 0 to 255.
    diff /= (1280 / 4) * (720 / 4) * 3;
    // JPEG compression loses detail, so the two cannot be equal; a mean below 6 leaves room for
    // that.
    EXPECT_LT(diff, 6.0) << "the shared picture differs from the screen without the panel";
    SDL_FreeSurface(jpeg);
    SDL_FreeSurface(png);
}

// On a desktop the picture in the data folder is the share itself: it is posted (and its notice
// told) with the press, as the rate button's is.
TEST_F(ScreenTest, WhereThePictureIsTheShareItIsPostedAtOnce) {
    platform->postDelay = 0.0;
    launch();
    startNewGame();
    tapButton("res/btn_menu1.png");
    tapButton("res/btn_share.png");
    auto posts = platform->callsNamed("postPhotoFacebook");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].args[0], h.dataDir() + "score.jpg");
    h.advance(1.5);
    EXPECT_EQ(platform->callsNamed("postPhotoFacebook").size(), 1u);
}

TEST_F(ScreenTest, TwoSharesWithinASecondPostTwiceTheSamePath) {
    launch();
    startNewGame();
    tapButton("res/btn_menu1.png");
    tapButton("res/btn_share.png");
    h.advance(0.3);
    tapButton("res/btn_menu1.png");
    tapButton("res/btn_share.png");
    // The first share is now 1.5 seconds old and the second 1.2, so both delays have run out. The
    // second must neither cancel the first nor be dropped because of it.
    h.advance(1.2);
    auto posts = platform->callsNamed("postPhotoFacebook");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].args[0], h.dataDir() + "score.jpg");
    EXPECT_EQ(posts[1].args[0], posts[0].args[0]);
}

TEST_F(ScreenTest, LeavingBeforeTheSecondIsOverPostsNothing) {
    launch();
    startNewGame();
    tapButton("res/btn_menu1.png");
    tapButton("res/btn_share.png");
    // The post is still pending, 0.3 seconds into its delay, when the player leaves.
    h.advance(0.3);
    tapButton("res/btn_menu1.png");
    tapButton("res/btn_back.png");
    // Well past the moment the post was due. The delayed post must go with the play screen, not
    // fire after it.
    h.advance(2.0);
    EXPECT_TRUE(platform->callsNamed("postPhotoFacebook").empty());
}

TEST_F(ScreenTest, BackKeyOpensThePausePanelAndResumesFromIt) {
    launch();
    h.pressBack();
    EXPECT_EQ(Director::getInstance()->getSceneCount(), 1u) << "on the menu it does nothing";
    startNewGame();
    PlayScreen* p = play();
    // The key works as a toggle on the play screen: the first press opens the panel, the second
    // does what its resume button does.
    h.pressBack();
    EXPECT_TRUE(probeOf(p).paused());
    EXPECT_NE(probeOf(p).panel(), nullptr);
    h.pressBack();
    EXPECT_FALSE(probeOf(p).paused());
    EXPECT_EQ(probeOf(p).panel(), nullptr);
}

// Each way of leaving the game stores its clock first, so the clock of a resumed game never runs
// back, even when the program is killed after that.
TEST_F(ScreenTest, TheClockIsStoredWheneverThePlayerMayLeave) {
    InputEvent background;
    background.kind = InputEvent::Kind::EnterBackground;
    struct Case {
        const char* how;
        // Called with the game running and three seconds on its clock; each entry is one way of
        // leaving.
        std::function<void()> leave;
    } cases[] = {
        {"pause panel", [this] { tapButton("res/btn_menu1.png"); }},
        {"back key", [this] { h.pressBack(); }},
        {"background",
         [this, background] {
             // The event is only queued here; the following frame delivers it, and the clock must
             // be stored by the end of that frame.
             h.platform().pushEvent(background);
             h.frames(1);
         }},
        {"back to the menu",
         [this] {
             tapButton("res/btn_menu1.png");
             tapButton("res/btn_back.png");
         }},
        {"program end",
         [this] {
             // Ending takes effect in the frame that follows, so one is run before the store is
             // read.
             Director::getInstance()->end();
             h.frames(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        launch();
        startNewGame();
        h.advance(3.0);
        // Noted before leaving, since some of the ways out destroy the play screen.
        const int time = probeOf(play()).playTime();
        ASSERT_GE(time, 3);
        c.leave();
        // Dropping the store makes the next getInstance() read the file, as a program started
        // after a kill would.
        SettingsStore::destroyInstance();  // what the file holds
        // -1 cannot be a clock value, so a missing key shows up as a failure.
        EXPECT_EQ(SettingsStore::getInstance()->getIntegerForKey("KEY_POSITION_TIME", -1), time);
        TearDownGame();
    }
}

TEST_F(ScreenTest, TimeInTheBackgroundIsNotCounted) {
    launch();
    startNewGame();
    PlayScreen* p = play();
    h.advance(2.0);
    int time = probeOf(p).playTime();
    InputEvent e;
    e.kind = InputEvent::Kind::EnterBackground;
    h.platform().pushEvent(e);
    h.frames(1);
    // A minute passes between the two events. None of it may reach the clock, neither now nor as
    // one jump when the game returns to the foreground.
    h.advance(60.0);
    e.kind = InputEvent::Kind::EnterForeground;
    h.platform().pushEvent(e);
    h.frames(1);
    EXPECT_EQ(probeOf(p).playTime(), time);
    h.advance(1.0);
    // Exactly one second more: the clock is running again and does not catch up.
    EXPECT_EQ(probeOf(p).playTime(), time + 1);
}

namespace {
void setFocus(ktest::Harness& h, bool focused) {
    InputEvent e;
    e.kind = focused ? InputEvent::Kind::FocusGained : InputEvent::Kind::FocusLost;
    h.platform().pushEvent(e);
    h.frames(1);
}
}  // namespace

// Another window taking the keys pauses a game in play, also while a ball walks: the pause panel
// opens and the clock stands, also once the keys are back, until the player resumes. Switched
// off in the options, the clock runs on. The menu has nothing to pause.
TEST_F(ScreenTest, LeavingTheWindowPausesTheGameUnlessSwitchedOff) {
    launch();
    setFocus(h, false);
    setFocus(h, true);
    ASSERT_NE(menu(), nullptr);
    startNewGame();
    PlayScreen* p = play();
    h.advance(2.0);
    const int time = probeOf(p).playTime();
    setFocus(h, false);
    EXPECT_TRUE(probeOf(p).pausePanelShown());
    h.advance(10.0);
    setFocus(h, true);
    h.advance(3.0);
    EXPECT_TRUE(probeOf(p).pausePanelShown());
    EXPECT_EQ(probeOf(p).playTime(), time);
    tapButton("res/btn_resume.png");

    // Left while a ball walks: the move ends under the panel.
    int from = -1, to = -1;
    const auto& cells = probeOf(p).cells();
    for (int i = 0; i < 81 && to < 0; ++i) {
        for (int j : {i - 9, i + 9}) {
            if (cells[i]->getType() == BALL && j >= 0 && j < 81 && cells[j]->getType() == EMPTY) {
                from = i;
                to = j;
            }
        }
    }
    ASSERT_GE(to, 0);
    ASSERT_TRUE(p->command(PlayScreen::Command::select(from)));
    ASSERT_TRUE(p->command(PlayScreen::Command::moveTo(to)));
    ASSERT_EQ(p->phase(), PlayScreen::Phase::Moving);
    setFocus(h, false);
    h.advance(2.0);
    EXPECT_EQ(p->phase(), PlayScreen::Phase::Paused);
    EXPECT_EQ(probeOf(p).playTime(), time);
    tapButton("res/btn_resume.png");
    setFocus(h, true);

    GameOptions::setPauseWhenAway(false);
    setFocus(h, false);
    h.advance(3.0);
    EXPECT_FALSE(probeOf(p).paused());
    EXPECT_EQ(probeOf(p).playTime(), time + 3);
}

// Game over: a stored game one move from a full board is resumed and the move made.
using GameOverTest = ScreenTest;

TEST_F(GameOverTest, ScoreBelowEqualOrAboveTheBest) {
    struct Case {
        // shownBest is the larger of the two: 40 against 100 stays 100, and 150 against 100
        // becomes 150.
        int score, best, shownBest;
    } cases[] = {{40, 100, 100}, {100, 100, 100}, {150, 100, 150}};
    for (const Case& c : cases) {
        finishGame(c.score, c.best);
        PlayScreen* p = play();
        std::vector<std::string> panel = labelsUnder(probeOf(p).panel());
        // Five digits and the closing zero fit into eight bytes.
        char score[8], best[8];
        std::snprintf(score, sizeof score, "%05d", c.score);
        std::snprintf(best, sizeof best, "%05d", c.shownBest);
        // The order counts: the panel's score label comes before its best label in the tree.
        EXPECT_EQ(panel, (std::vector<std::string>{score, best})) << c.score;
        EXPECT_EQ(probeOf(p).highScoreLabel()->getString(), best);
        EXPECT_EQ(AppUtil::getInstance()->getHighScore("KEY_HIGHSCORE", 0), c.shownBest);
        // The default 7 differs from the expected 0, so the score must really have been reset and
        // not just be missing.
        EXPECT_EQ(AppUtil::getInstance()->getHighScore("KEY_CURSCORE", 7), 0);
        EXPECT_EQ(SettingsStore::getInstance()->getStringForKey("KEY_LOAD", "x"), "")
            << "a finished game is not offered for resume";
        TearDownGame();
    }
}

TEST_F(GameOverTest, UndoTakesBackTheLastMoveAndThePanelStays) {
    finishGame(40, 100);
    PlayScreen* p = play();
    Layer* panel = probeOf(p).panel();
    // The clock stands at the time the game is recorded with; an undo sets it going again.
    const int time = probeOf(p).playTime();
    EXPECT_EQ(GameHistory::getInstance()->games().back().seconds, time);
    h.advance(5.0);
    EXPECT_EQ(probeOf(p).playTime(), time);
    EXPECT_EQ(probeOf(p).timeLabel()->getString(), PlayScreen::formatPlayTime(time));
    tapButton("res/btn_undo.png");
    h.advance(2.0);
    EXPECT_EQ(probeOf(p).playTime(), time + 2);
    EXPECT_FALSE(probeOf(p).boardFull());
    EXPECT_EQ(probeOf(p).cells().at(1)->getType(), NEXT);
    EXPECT_EQ(probeOf(p).cells().at(0)->getType(), BALL);
    EXPECT_EQ(probeOf(p).score(), 40);
    EXPECT_EQ(probeOf(p).panel(), panel);
    EXPECT_FALSE(probeOf(p).canUndo());
}

// Leaving the window after the game ended builds no pause panel over the game-over panel, and
// the board under it still takes the undo.
TEST_F(GameOverTest, LeavingTheWindowLeavesAFinishedGameAsItIs) {
    finishGame(40, 100);
    PlayScreen* p = play();
    Layer* panel = probeOf(p).panel();
    setFocus(h, false);
    EXPECT_EQ(p->phase(), PlayScreen::Phase::Over);
    EXPECT_EQ(probeOf(p).panel(), panel);
    setFocus(h, true);
    tapButton("res/btn_undo.png");
    EXPECT_FALSE(probeOf(p).boardFull());
}

// Game over lets the stored game go; an undo under the panel brings the game back, and so it is
// stored again (board, clock, the restored score) and offered for resume.
TEST_F(GameOverTest, UndoUnderThePanelStoresTheGameForResume) {
    finishGame(40, 100);
    // The starting point: game over has removed the stored game, so whatever is found later was
    // stored by the undo.
    ASSERT_FALSE(PlayScreen::hasStoredGame());
    h.advance(3.0);
    tapButton("res/btn_undo.png");
    PlayScreen* p = play();
    // Read after the undo and before the store is dropped; the file and the resumed game must both
    // show this value.
    const int time = probeOf(p).playTime();
    SettingsStore::destroyInstance();  // what the file holds
    SettingsStore* store = SettingsStore::getInstance();
    EXPECT_TRUE(PlayScreen::hasStoredGame());
    EXPECT_EQ(AppUtil::getInstance()->getHighScore("KEY_CURSCORE", -1), 40);
    EXPECT_EQ(store->getIntegerForKey("KEY_LOAD_TIME", -1), time);

    tapButton("res/btn_back.png");
    h.frames(2);
    ASSERT_NE(menu(), nullptr);
    EXPECT_TRUE(menu()->getResumeButton()->isEnabled());
    // The menu check above ran in the same program; the restart shows that the game can also be
    // resumed from the file alone.
    restartProgram();
    tapButton("res/btn_resume.png");
    h.advance(0.25);
    p = play();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(probeOf(p).cell(0)->getType(), BALL);
    EXPECT_EQ(probeOf(p).cell(1)->getType(), NEXT);
    // The move filled all 81 cells. Undoing it takes away the three balls that came with it: 81 -
    // 3 = 78.
    EXPECT_EQ(ballsOn(p), 78);
    EXPECT_EQ(probeOf(p).score(), 40);
    EXPECT_EQ(probeOf(p).playTime(), time);
    EXPECT_FALSE(probeOf(p).canUndo());
}

TEST_F(GameOverTest, MenuButtonPausesButBuildsNoSecondPanel) {
    finishGame(40, 100);
    PlayScreen* p = play();
    Layer* panel = probeOf(p).panel();
    h.clearSounds();
    tapButton("res/btn_menu1.png");
    expectPausedWithAClick(h, p);
    // The game does pause, but the open game-over panel is kept and no pause panel is put over or
    // in place of it.
    EXPECT_EQ(probeOf(p).panel(), panel);
    EXPECT_EQ(ktest::findButton(running(), "res/btn_resume.png"), nullptr);
    // The game-over panel's own new game still works and starts afresh.
    tapButton("res/btn_newgame.png");
    expectNewGameStarted(p);
}

TEST_F(GameOverTest, GameEndingWhilePausedReplacesThePausePanel) {
    storeNearlyFullGame(40, 100);
    launch();
    tapButton("res/btn_resume.png");
    h.advance(0.25);
    PlayScreen* p = play();
    ASSERT_NE(p, nullptr);
    // The menu button pressed while the final move is on its way: the move's end then finds the
    // pause panel open.
    tapButton("res/btn_menu1.png");
    ASSERT_TRUE(probeOf(p).pausePanelShown());
    // Fills the board by hand, each cell keeping its value, so that initGameOver() finds the state
    // that the end of a last move would leave.
    for (LineCell* c : probeOf(p).cells()) {
        if (c->getType() != BALL) c->setLineCell(c->getValue(), BALL);
    }
    p->initGameOver();
    h.frames(1);
    ASSERT_NE(probeOf(p).panel(), nullptr);
    EXPECT_FALSE(probeOf(p).pausePanelShown());
    // The pause goes with its panel; otherwise the game would stay paused with no resume button to
    // end it.
    EXPECT_FALSE(probeOf(p).paused());
    EXPECT_EQ(labelsUnder(probeOf(p).panel()), (std::vector<std::string>{"00040", "00100"}));
    EXPECT_EQ(ktest::findButton(running(), "res/btn_resume.png"), nullptr);
}

TEST_F(GameOverTest, TheFinishedGameGoesIntoTheHistoryAndANewBestIsAnEvent) {
    struct Case {
        int score, best;
        bool newBest;
    } cases[] = {{40, 100, false}, {100, 100, false}, {150, 100, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        finishGame(c.score, c.best);
        PlayScreen* p = play();
        const std::vector<GameRecord>& games = GameHistory::getInstance()->games();
        ASSERT_EQ(games.size(), 1u);
        EXPECT_EQ(games[0].score, c.score);
        EXPECT_EQ(games[0].seconds, probeOf(p).playTime());
        EXPECT_EQ(games[0].moves, 1);
        EXPECT_EQ(games[0].skin, 1);
        EXPECT_FALSE(games[0].seed.has_value());
        EXPECT_NEAR(static_cast<double>(games[0].finishedAt),
                    static_cast<double>(std::time(nullptr)), 5.0);
        EXPECT_EQ(ktest::countPictures(probeOf(p).panel(), "res/txt_newbest.png"),
                  c.newBest ? 1 : 0);
        // The caption pops in.
        h.advance(0.5);
        if (Node* caption = childNamed(probeOf(p).panel(), "newBest")) {
            EXPECT_FLOAT_EQ(caption->getScale(), 1.0f);
        }
        // It is on the disk: a restart finds it.
        GameHistory::destroyInstance();
        EXPECT_EQ(GameHistory::getInstance()->games().size(), 1u);
        TearDownGame();
    }
}

TEST_F(GameOverTest, AGameThatEndsAgainAfterAnUndoKeepsOneRecord) {
    finishGame(40, 100);
    tapButton("res/btn_undo.png");
    tapCell(0);
    tapCell(1);
    h.advance(0.2);
    ASSERT_TRUE(play()->isBoardFull());
    const std::vector<GameRecord>& games = GameHistory::getInstance()->games();
    // The second ending must update the record of the first, not add another one for the same
    // game.
    ASSERT_EQ(games.size(), 1u);
    // The move taken back no longer counts, so the repeated one is again the first; the undo
    // itself is counted separately.
    EXPECT_EQ(games[0].moves, 1);
    EXPECT_EQ(games[0].undos, 1);
}

// Recorded once: the game finished, brought back by an undo under the panel, left, resumed after
// a restart and finished again by the same move is one record, its latest end.
TEST_F(GameOverTest, AGameFinishedAgainAfterARestartKeepsOneRecord) {
    finishGame(40, 100);
    tapButton("res/btn_undo.png");
    tapButton("res/btn_back.png");
    h.frames(2);
    restartProgram();
    tapButton("res/btn_resume.png");
    h.advance(0.25);
    ASSERT_NE(play(), nullptr);
    tapCell(0);
    tapCell(1);
    h.advance(0.2);
    ASSERT_TRUE(probeOf(play()).boardFull());
    GameHistory::destroyInstance();  // what the file holds
    const std::vector<GameRecord>& games = GameHistory::getInstance()->games();
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].undos, 1);
    EXPECT_EQ(games[0].score, 40);
}

// After an undo under the panel the game is in progress again: N asks before it is let go.
TEST_F(GameOverTest, ANewGameOverAGameBroughtBackByAnUndoIsAskedFor) {
    finishGame(40, 100);
    tapButton("res/btn_undo.png");
    h.pressKey(kovrat::keyOf('n'));
    EXPECT_NE(ktest::findUnder<ConfirmPanel>(play()), nullptr);
    h.pressKey(kovrat::Key::Escape);
    EXPECT_EQ(probeOf(play()).cell(0)->getType(), BALL) << "the game stays";
    EXPECT_EQ(probeOf(play()).cell(1)->getType(), NEXT);
}

TEST_F(GameOverTest, ThePanelMovesAsideToShowTheBoardAndComesBack) {
    finishGame(40, 100);
    PlayScreen* p = play();
    const Point2 shown = probeOf(p).panel()->getPosition();
    const Rect board = probeOf(p).boardLayer()->getBoundingBox();
    ASSERT_TRUE(overlap(probeOf(p).panel()->getBoundingBox(), board));

    tapButton("res/btn_board.png");
    h.advance(0.3);
    EXPECT_TRUE(probeOf(p).panelAside());
    EXPECT_FALSE(overlap(probeOf(p).panel()->getBoundingBox(), board));
    // Its title row and the button stay in sight to bring it back.
    EXPECT_GT(probeOf(p).panel()->getBoundingBox().getMaxY(), 100.0f);
    EXPECT_GT(probeOf(p)
                  .boardButton()
                  ->getParent()
                  ->convertToWorldSpace(probeOf(p).boardButton()->getPosition())
                  .y,
              0.0f);

    tapButton("res/btn_board.png");
    h.advance(0.3);
    EXPECT_FALSE(probeOf(p).panelAside());
    EXPECT_FLOAT_EQ(probeOf(p).panel()->getPosition().y, shown.y);
    // The panel's buttons work where it stands.
    tapButton("res/btn_newgame.png");
    expectNewGameStarted(p);
}
