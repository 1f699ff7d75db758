// The keys on the menu and the panels (a focus ring that the arrows and Tab move and Return
// presses), the options panel with its stored choices, and the help overlay.
#include <functional>

#include "ScreenFixture.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/CheckBox.h"
#include "screens/FocusRing.h"
#include "screens/HelpOverlay.h"
#include "screens/KeyBindings.h"
#include "screens/OptionsPanel.h"
#include "services/GameOptions.h"
#include "services/SoundManager.h"

using namespace kovrat;

namespace {
using ktest::findUnder;

// The picture of the button the ring is on.
std::string focusedPicture(FocusRing* ring) {
    auto* b = ring ? dynamic_cast<Button*>(ring->getFocused()) : nullptr;
    return b ? b->getRendererNormal()->getFileName() : std::string("(none)");
}
}  // namespace

TEST_F(ScreenTest, MenuFocusStartsOnNewGameSoReturnBeginsAGame) {
    launch();
    FocusRing* ring = menu()->getFocusRing();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(focusedPicture(ring), "res/btn_newgame.png");
    EXPECT_TRUE(ring->getRing()->isVisible());
    h.pressKey(Key::Return);
    h.advance(0.3);
    ASSERT_NE(play(), nullptr);
    EXPECT_EQ(ballsOn(play()), 6) << "a new deal";
}

TEST_F(ScreenTest, MenuFocusWalksTheEnabledButtonsBothWaysAndWraps) {
    launch();
    FocusRing* ring = menu()->getFocusRing();
    // Resume is disabled on a fresh start: the walk passes it by.
    struct Step {
        Key key;
        int mods;
        const char* focused;
    } steps[] = {
        {Key::Down, 0, "res/btn_share.png"},   {Key::Tab, 0, "res/btn_rate.png"},
        {Key::Right, 0, "res/btn_scores.png"}, {Key::Down, 0, "res/btn_exit.png"},
        {Key::Tab, 0, "res/btn_options.png"},  {Key::Right, 0, "res/btn_rules.png"},
        {Key::Down, 0, "res/btn_newgame.png"}, {Key::Up, 0, "res/btn_rules.png"},
        {Key::Up, 0, "res/btn_options.png"},   {Key::Tab, KEYMOD_SHIFT, "res/btn_exit.png"},
        {Key::Left, 0, "res/btn_scores.png"},
    };
    for (const Step& s : steps) {
        h.pressKey(s.key, s.mods);
        EXPECT_EQ(focusedPicture(ring), s.focused);
    }
    // The ring is drawn around the focused button.
    Rect button = ring->getFocused()->getBoundingBox();
    Point2 ring_at = ring->getRing()->getPosition();
    EXPECT_NEAR(ring_at.x, button.getMidX(), 0.5);
    EXPECT_NEAR(ring_at.y, button.getMidY(), 0.5);
    EXPECT_GT(ring->getRing()->getContentSize().width, button.size.width);

    // With a stored game, resume takes its place in the walk, and the focus starts on it: Return
    // goes on with the game and never gives it up.
    startNewGame();
    const ktest::BoardText stored = probeOf(play()).board();
    tapButton("res/btn_menu1.png");
    tapButton("res/btn_back.png");
    h.frames(2);
    ring = menu()->getFocusRing();
    EXPECT_EQ(focusedPicture(ring), "res/btn_resume.png");
    h.pressKey(Key::Up);
    EXPECT_EQ(focusedPicture(ring), "res/btn_newgame.png");
    h.pressKey(Key::Down);
    EXPECT_EQ(focusedPicture(ring), "res/btn_resume.png");
    h.pressKey(Key::Return);
    h.advance(0.3);
    ASSERT_NE(play(), nullptr);
    EXPECT_EQ(probeOf(play()).board(), stored) << "the stored game, resumed";
}

TEST_F(ScreenTest, PanelsTakeTheirKeysFirstAndEscapeStillResumes) {
    launch();
    startNewGame();
    h.pressKey(Key::Escape);  // nothing selected: the back key, the pause panel
    PlayScreen* p = play();
    ASSERT_TRUE(probeOf(p).paused());
    FocusRing* ring = findUnder<FocusRing>(probeOf(p).panel());
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(focusedPicture(ring), "res/btn_resume.png");
    h.pressKeys({Key::Down, Key::Down, Key::Down, Key::Down});
    EXPECT_EQ(ring->getFocused(), findUnder<CheckBox>(probeOf(p).panel()));
    const bool soundWas = SoundManager::gI()->getIsSound();
    h.pressKey(Key::Space);  // the sound switch, as a tap would
    EXPECT_NE(SoundManager::gI()->getIsSound(), soundWas);
    h.pressKey(Key::Escape);
    EXPECT_FALSE(probeOf(p).paused());
    EXPECT_EQ(probeOf(p).panel(), nullptr);

    // Return on the pause panel resumes (the focus is back on its first button).
    h.pressKey(Key::Escape);
    h.pressKey(Key::Return);
    EXPECT_FALSE(probeOf(p).paused());
    EXPECT_EQ(probeOf(p).panel(), nullptr);
}

TEST_F(ScreenTest, GameOverFocusIsOnNewGame) {
    storeNearlyFullGame(10, 100);
    launch();
    tapButton("res/btn_resume.png");
    h.advance(0.25);
    tapCell(0);
    tapCell(1);
    h.advance(0.2);
    PlayScreen* p = play();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(probeOf(p).panel(), nullptr);
    FocusRing* ring = findUnder<FocusRing>(probeOf(p).panel());
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(focusedPicture(ring), "res/btn_newgame.png");
    h.pressKey(Key::Return);
    EXPECT_EQ(probeOf(p).panel(), nullptr);
    EXPECT_EQ(ballsOn(p), 6);
}

TEST_F(ScreenTest, OptionsStepThroughTheirValuesAndOutliveARestart) {
    launch();
    // As the game was before they existed, except that reachable cells are marked.
    EXPECT_FALSE(GameOptions::getRoutePreview());
    EXPECT_TRUE(GameOptions::getReachableCells());
    EXPECT_EQ(GameOptions::getMoveSpeed(), MoveSpeed::NORMAL);
    EXPECT_FALSE(GameOptions::getReducedMotion());
    EXPECT_TRUE(GameOptions::getPauseWhenAway());

    tapButton("res/btn_options.png");
    OptionsPanel* o = findUnder<OptionsPanel>(menu());
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(focusedPicture(o->getFocusRing()), "res/btn_option.png");
    struct Press {
        OptionsPanel::Row row;
        const char* shows;
    } presses[] = {
        {OptionsPanel::ROUTE_PREVIEW, "ON"},  {OptionsPanel::REACHABLE_CELLS, "OFF"},
        {OptionsPanel::MOVE_SPEED, "FAST"},   {OptionsPanel::MOVE_SPEED, "INSTANT"},
        {OptionsPanel::MOVE_SPEED, "NORMAL"}, {OptionsPanel::MOVE_SPEED, "FAST"},
        {OptionsPanel::REDUCED_MOTION, "ON"}, {OptionsPanel::PAUSE_WHEN_AWAY, "OFF"},
    };
    for (const Press& p : presses) {
        h.clearSounds();
        h.tapNode(o->getRowButton(p.row));
        EXPECT_EQ(o->valueText(p.row), p.shows);
        EXPECT_EQ(h.sounds(), std::vector<std::string>{"sound/click.wav"});
    }
    // Keys work the panel too: down to the route preview's neighbour, and press.
    h.pressKeys({Key::Down, Key::Return});
    EXPECT_EQ(o->valueText(OptionsPanel::REACHABLE_CELLS), "ON");
    // Under the panel the menu takes nothing: Return pressed the panel's button, not New Game.
    EXPECT_NE(menu(), nullptr);
    h.pressKey(Key::Escape);
    EXPECT_EQ(findUnder<OptionsPanel>(menu()), nullptr);

    restartProgram();
    EXPECT_TRUE(GameOptions::getRoutePreview());
    EXPECT_TRUE(GameOptions::getReachableCells());
    EXPECT_EQ(GameOptions::getMoveSpeed(), MoveSpeed::FAST);
    EXPECT_TRUE(GameOptions::getReducedMotion());
    EXPECT_FALSE(GameOptions::getPauseWhenAway());
    EXPECT_EQ(SettingsStore::getInstance()->getIntegerForKey("KEY_MOVE_SPEED", -1), 1);
    // A stored speed the game does not know reads as normal.
    SettingsStore::getInstance()->setIntegerForKey("KEY_MOVE_SPEED", 7);
    EXPECT_EQ(GameOptions::getMoveSpeed(), MoveSpeed::NORMAL);
}

TEST_F(ScreenTest, OptionsBackButtonClosesAndTheMenuButtonsStayPut) {
    launch();
    Button* exit = ktest::findButton(running(), "res/btn_exit.png");
    Button* options = menu()->getOptionsButton();
    // Beside exit, on its right, inside the window.
    EXPECT_GT(options->getBoundingBox().getMinX(), exit->getBoundingBox().getMaxX());
    EXPECT_LE(options->getBoundingBox().getMaxX(), 720.0f);
    EXPECT_FLOAT_EQ(options->getBoundingBox().getMidY(), exit->getBoundingBox().getMidY());
    h.pressKey(keyOf('o'));
    OptionsPanel* o = findUnder<OptionsPanel>(menu());
    ASSERT_NE(o, nullptr);
    h.tapNode(o->getBackButton());
    EXPECT_EQ(findUnder<OptionsPanel>(menu()), nullptr);
    // A tap under where the panel was reaches the menu again.
    EXPECT_EQ(focusedPicture(menu()->getFocusRing()), "res/btn_newgame.png");
}

TEST_F(ScreenTest, HelpListsEveryRowOfTheKeyTableAndAnyKeyOrTapClosesIt) {
    launch();
    h.pressKey(Key::F1);
    HelpOverlay* help = findUnder<HelpOverlay>(menu());
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->getRowCount(), static_cast<int>(keyBindings().size()));
    // Return closes the help and does not start a game under it.
    h.pressKey(Key::Return);
    EXPECT_EQ(findUnder<HelpOverlay>(menu()), nullptr);
    h.advance(0.3);
    EXPECT_NE(menu(), nullptr);
    h.pressKey(Key::Slash, KEYMOD_SHIFT);  // '?'
    ASSERT_NE(findUnder<HelpOverlay>(menu()), nullptr);
    h.tap(360, 100);
    EXPECT_EQ(findUnder<HelpOverlay>(menu()), nullptr);
    h.advance(0.3);
    EXPECT_NE(menu(), nullptr) << "the tap closed the help and reached nothing under it";
}

// However many rows the key table has, the keys page holds them all above its closing line, each
// heading and row clear of the next.
TEST_F(ScreenTest, TheKeysPageHoldsEveryRowAboveItsClosingLine) {
    launch();
    HelpOverlay* help = HelpOverlay::show(menu(), HelpOverlay::Page::Keys);
    ASSERT_NE(help, nullptr);
    std::vector<Rect> lines;
    Rect footer;
    std::function<void(Node*)> visit = [&](Node* n) {
        if (!n->isVisible()) return;
        if (auto* label = dynamic_cast<Label*>(n)) {
            const Rect box = n->getBoundingBox();
            const Point2 low = n->getParent()->convertToWorldSpace(box.origin);
            const Point2 high =
                n->getParent()->convertToWorldSpace(Point2(box.getMaxX(), box.getMaxY()));
            const Rect world(low.x, low.y, high.x - low.x, high.y - low.y);
            if (label->getString().rfind("F1:", 0) == 0) {
                footer = world;
            } else {
                lines.push_back(world);
            }
        }
        for (Node* child : n->getChildren()) visit(child);
    };
    visit(help->getPanel());
    ASSERT_GT(footer.size.height, 0);
    ASSERT_GT(lines.size(), keyBindings().size());
    for (const Rect& r : lines) {
        EXPECT_GT(r.getMinY(), footer.getMaxY())
            << "a line at y = " << r.getMidY() << " reaches the closing line";
    }
}

TEST(KeyBindings, ChordsNeedTheirExactModifiersAndOnlyMovesRepeat) {
    struct Case {
        KeyContext context;
        Key key;
        int mods;
        bool repeat;
        KeyCommand expected;
    } cases[] = {
        {KeyContext::PLAY, keyOf('z'), KEYMOD_CTRL, false, KeyCommand::UNDO},
        {KeyContext::PLAY, keyOf('z'), KEYMOD_NONE, false, KeyCommand::NONE},
        {KeyContext::PLAY, keyOf('u'), KEYMOD_NONE, false, KeyCommand::UNDO},
        {KeyContext::PLAY, keyOf('u'), KEYMOD_NONE, true, KeyCommand::NONE},
        {KeyContext::PLAY, keyOf('q'), KEYMOD_NONE, false, KeyCommand::NONE},
        {KeyContext::PLAY, keyOf('q'), KEYMOD_CTRL, false, KeyCommand::QUIT},
        {KeyContext::PLAY, Key::Up, KEYMOD_NONE, true, KeyCommand::CURSOR_UP},
        {KeyContext::PLAY, keyOf('l'), KEYMOD_NONE, false, KeyCommand::CURSOR_RIGHT},
        {KeyContext::PLAY, Key::Slash, KEYMOD_SHIFT, false, KeyCommand::HELP},
        {KeyContext::PLAY, Key::Slash, KEYMOD_NONE, false, KeyCommand::NONE},
        {KeyContext::PLAY, Key::Return, KEYMOD_ALT, false, KeyCommand::NONE},  // fullscreen's
        {KeyContext::BUTTONS, Key::Tab, KEYMOD_SHIFT, false, KeyCommand::FOCUS_PREVIOUS},
        {KeyContext::BUTTONS, Key::Tab, KEYMOD_NONE, true, KeyCommand::FOCUS_NEXT},
        {KeyContext::BUTTONS, Key::Return, KEYMOD_NONE, true, KeyCommand::NONE},
        {KeyContext::BUTTONS, keyOf('u'), KEYMOD_NONE, false, KeyCommand::NONE},
        {KeyContext::SCORES, keyOf('b'), KEYMOD_NONE, false, KeyCommand::NEXT_BOARD},
        {KeyContext::SCORES, keyOf('b'), KEYMOD_CTRL, false, KeyCommand::NONE},
        {KeyContext::SCORES, keyOf('d'), KEYMOD_NONE, true, KeyCommand::NONE},
        {KeyContext::SCORES, keyOf('d'), KEYMOD_NONE, false, KeyCommand::DAILY},
        {KeyContext::BUTTONS, keyOf('b'), KEYMOD_NONE, false, KeyCommand::NONE},  // a letter
    };
    int i = 0;
    for (const Case& c : cases) {
        KeyEvent k{c.key, c.mods, c.repeat};
        EXPECT_EQ(commandFor(c.context, k), c.expected) << "case " << i++;
    }
    // Every row is listed in the text, keys and action.
    const std::string text = keyBindingsText();
    for (const KeyBinding& b : keyBindings()) {
        EXPECT_NE(text.find(b.keys), std::string::npos) << b.keys;
        EXPECT_NE(text.find(b.action), std::string::npos) << b.action;
    }
}
