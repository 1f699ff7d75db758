// Playing by keys and with the mouse's pointer: the cursor, the shortcuts, putting a ball down,
// the reachable cells and the route preview, a refusal that is seen, the move speeds and reduced
// motion.
#include <cmath>
#include <set>

#include "engine/runtime/Director.h"
#include "engine/scene/ParticleSystem.h"
#include "game/PlayFixture.h"
#include "play/BoardMarks.h"
#include "screens/ConfirmPanel.h"
#include "screens/HelpOverlay.h"
#include "screens/OptionsPanel.h"
#include "services/GameOptions.h"
#include "support/Bot.h"
#include "support/ScreenDriver.h"

using namespace kovrat;
using ktest::BoardText;

namespace {
using ktest::findUnder;

// Fixture for playing by cursor and pointer. Cells are indexed row * 9 + column, so 40 is row 4,
// column 4. cursorTo presses arrows until the column matches and then the row, with no limit of
// its own: it must be called while the board keys work, since on a paused screen a cursor that is
// not already there would never arrive.
class KeyPlay : public ktest::PlayFixture {
protected:
    int cursor() const { return screen->cursor(); }
    // The route the rules give a move, as board indices.
    std::vector<int> rulesRoute(int from, int to) const { return probe.game().route(from, to); }
    // Arrow presses that take the cursor to a cell.
    void cursorTo(int index) {
        while (cursor() % 9 < index % 9) h.pressKey(Key::Right);
        while (cursor() % 9 > index % 9) h.pressKey(Key::Left);
        while (cursor() / 9 < index / 9) h.pressKey(Key::Down);
        while (cursor() / 9 > index / 9) h.pressKey(Key::Up);
    }
    // Splits the index into row and column (38 is row 4, column 2) and moves the pointer there
    // without a click, so a selection stays as it was.
    void hoverCell(int index) {
        Point2 p = worldOf(index / 9, index % 9);
        h.hover(p.x, p.y);
    }
};
}  // namespace

TEST_F(KeyPlay, CursorStartsInTheCentreAndStaysOnTheBoard) {
    // 4 * 9 + 4, the middle of the 81 cells.
    EXPECT_EQ(cursor(), 40);
    Sprite* ring = probe.marks()->getCursorSprite();
    EXPECT_TRUE(ring->isVisible());
    EXPECT_EQ(ring->getPosition(), cell(4, 4)->getPosition());
    // Each entry gives the cursor after its key, counted from where the entry before left it. A
    // row is worth 9 and a column 1, so 40 goes up to 31 and 22, left to 21 and 20, down to 29 and
    // 38, and right to 39 and 40. Arrows and the letters h, j, k, l take turns.
    struct Step {
        Key key;
        int at;
    } steps[] = {
        {Key::Up, 31},   {keyOf('k'), 22}, {Key::Left, 21},  {keyOf('h'), 20},
        {Key::Down, 29}, {keyOf('j'), 38}, {Key::Right, 39}, {keyOf('l'), 40},
    };
    for (const Step& s : steps) {
        h.pressKey(s.key);
        EXPECT_EQ(cursor(), s.at);
    }
    // At the edges it stops.
    for (int i = 0; i < 12; ++i) h.pressKeys({Key::Up, Key::Left});
    // From 40 four presses each way are enough; the other eight must neither wrap round nor leave
    // the board.
    EXPECT_EQ(cursor(), 0);
    // From corner to corner eight presses each way are needed, so four are again left over at 80.
    for (int i = 0; i < 12; ++i) h.pressKeys({Key::Down, Key::Right});
    EXPECT_EQ(cursor(), 80);
    EXPECT_EQ(ring->getPosition(), cell(8, 8)->getPosition());
    // A click takes the cursor along.
    tapCell(2, 3);
    // 2 * 9 + 3: later key presses start from the clicked cell.
    EXPECT_EQ(cursor(), 21);
}

TEST_F(KeyPlay, ReturnSelectsAndSpaceSendsTheBallAsTapsWould) {
    setBoard({"1........", ".........", "....2...."});
    cursorTo(0);
    // Cleared after the cursor is in place, so that only the sounds of the selection and the move
    // are compared below.
    h.clearSounds();
    h.pressKey(Key::Return);
    EXPECT_EQ(probe.selectedCell(), cell(0, 0));
    cursorTo(4);
    h.pressKey(Key::Space);
    // One sound for the selection and one for the move; the four arrow presses between them add
    // none.
    EXPECT_EQ(h.sounds(), (std::vector<std::string>{"sound/jump.wav", "sound/move.wav"}));
    h.advance(0.3);
    EXPECT_EQ(cell(0, 4)->getType(), BALL);
    EXPECT_EQ(cell(0, 0)->getType(), EMPTY);
    EXPECT_EQ(probe.selectedCell(), nullptr);
    // While paused the board keys do nothing.
    screen->clickMenu(nullptr);
    // The cursor is at 4 here; working keys would take it to 3 and then down to 12.
    const int at = cursor();
    h.pressKeys({keyOf('h'), keyOf('j')});
    EXPECT_EQ(cursor(), at);
}

TEST_F(KeyPlay, TheSelectedBallIsPutDownThreeWays) {
    setBoard({"1.2"});
    // Each way is a function run on the same selected ball, so that the same checks hold for all
    // of them; the name tells which one failed.
    struct Way {
        const char* name;
        std::function<void()> putDown;
    } ways[] = {
        {"a click on it", [&] { tapCell(0, 0); }},
        {"a right click", [&] { h.rightClick(10, 10); }},
        {"Escape", [&] { h.pressKey(Key::Escape); }},
    };
    for (const Way& w : ways) {
        // Needs the round before to have put the ball down: a tap on a ball that is still selected
        // would put it down instead of selecting it.
        tapCell(0, 0);
        ASSERT_EQ(probe.selectedCell(), cell(0, 0)) << w.name;
        // Makes sure there are marks to lose, or the check for none after putting the ball down
        // would prove nothing.
        ASSERT_FALSE(probe.marks()->reachableShown().empty());
        w.putDown();
        EXPECT_EQ(probe.selectedCell(), nullptr) << w.name;
        EXPECT_FALSE(cell(0, 0)->getIsSelected()) << w.name;
        EXPECT_EQ(cell(0, 0)->getSelectEffect(), nullptr) << w.name;
        EXPECT_TRUE(probe.marks()->reachableShown().empty()) << w.name;
        EXPECT_FALSE(probe.paused()) << w.name << " only puts the ball down";
        // A hop that was still running would have moved the ball away from its resting place by
        // now.
        h.advance(0.5);
        EXPECT_EQ(cell(0, 0)->getBall()->getPosition(), Point2(39, 36)) << "no more hopping";
    }
    // With nothing selected, Escape and a right click keep their old meaning: the pause panel,
    // and nothing.
    h.rightClick(10, 10);
    EXPECT_FALSE(probe.paused());
    h.pressKey(Key::Escape);
    EXPECT_TRUE(probe.paused());
    EXPECT_NE(probe.panel(), nullptr);
}

TEST_F(KeyPlay, ReachableMarksAndHoverRoutesAreTheRulesOwn) {
    // With the preview off no route is shown, and the comparison with the rules' routes would
    // fail.
    GameOptions::setRoutePreview(true);
    // An open board, a wall in column 4 that can be passed only in row 8, a ball shut into its
    // corner, a mixed board and a crowded one: together they give long detours, cells out of reach
    // and balls with no move at all.
    const std::vector<BoardText> boards = {
        {"1........"},
        {"....3....", "....3....", "....3....", "....3....", "1...3....", "....3....", "....3....",
         "....3...."},
        {".2.......", "2........"},  // the ball at (0, 0) is walled in
        {"..12.....", ".1..2....", "2.c.1....", ".2..3....", "..13....."},
        ktest::patternBoard(),
    };
    for (const BoardText& rows : boards) {
        BoardText b = rows;
        // Cells 10 and 11, and 55 to 57, lie side by side, so a ball beside them can go further
        // than one step; 30 and 80 are single holes.
        if (b == ktest::patternBoard()) {
            // A crowded board: a few holes only.
            for (int i : {10, 11, 30, 55, 56, 57, 80}) b[i / 9][i % 9] = '.';
        }
        setBoard(b);
        for (int from = 0; from < 81; ++from) {
            if (probe.cell(from)->getType() != BALL) continue;
            tapCell(from / 9, from % 9);
            ASSERT_EQ(probe.selectedCell(), probe.cell(from));
            // The rules are asked for all 81 targets, an empty route meaning out of reach. The
            // targets are collected in ascending order and whole vectors are compared, so the
            // marks must be listed in that order too.
            std::vector<int> expected;
            for (int to = 0; to < 81; ++to) {
                if (!rulesRoute(from, to).empty()) expected.push_back(to);
            }
            EXPECT_EQ(probe.marks()->reachableShown(), expected) << "from " << from;
            // Hovering: reachable cells show their route, other cells none.
            for (int to : {0, 8, 40, 72, 80, (from + 1) % 81, (from + 9) % 81}) {
                // The targets are the corners, the centre, and the cells one and nine places after
                // the ball. The % 81 keeps the last two on the board: from 80 they are 0 and 8.
                hoverCell(to);
                EXPECT_EQ(probe.marks()->routeShown(), rulesRoute(from, to))
                    << from << " to " << to;
            }
            tapCell(from / 9, from % 9);  // down again
        }
    }
    // The hovered route is the one the ball walks: each cell of it shows the trail.
    setBoard({"....3....", "....3....", "....3....", "....3....", "1...3....", "....3....",
              "....3....", "....3...."});
    tapCell(4, 0);
    hoverCell(4 * 9 + 8);
    const std::vector<int> shown = probe.marks()->routeShown();
    // Four steps down to the gap in row 8, eight across and four up. The start is not part of the
    // shown route, the target is.
    ASSERT_EQ(shown.size(), 16u);
    tapCell(4, 8);
    // The target counts as a ball straight after the tap, before a frame has run.
    EXPECT_EQ(cell(4, 8)->getType(), BALL);
    // Runs over entries 1 to 14 of the 16. The last entry is the target, which gets the ball
    // itself; the trail value of a passed cell is the ball's colour, here 1.
    for (size_t i = 1; i + 1 < shown.size(); ++i) {
        EXPECT_EQ(probe.cell(shown[i])->getTrailValue(), 1) << i;
    }
    EXPECT_TRUE(probe.marks()->routeShown().empty()) << "the preview goes with the move";
}

TEST_F(KeyPlay, MarksAndPreviewFollowTheirSwitches) {
    setBoard({"1........"});
    struct Case {
        bool reachable, preview;
        size_t marks, dots;
    } cases[] = {
        {true, false, 80, 0}, {false, true, 0, 4}, {false, false, 0, 0}, {true, true, 80, 4}};
    for (const Case& c : cases) {
        GameOptions::setReachableCells(c.reachable);
        GameOptions::setRoutePreview(c.preview);
        tapCell(0, 0);
        hoverCell(4);
        EXPECT_EQ(probe.marks()->reachableShown().size(), c.marks);
        EXPECT_EQ(probe.marks()->routeShown().size(), c.dots);
        tapCell(0, 0);
    }
    // The keyboard's cursor previews as the pointer does.
    tapCell(0, 0);
    cursorTo(2);
    EXPECT_EQ(probe.marks()->routeShown(), (std::vector<int>{1, 2}));
    tapCell(0, 0);  // down again

    // A touch screen has no hover: a finger held on the board and slid carries the cursor and
    // the preview; lifted, it sends the ball there. With nothing selected it only slides.
    const Point2 corner = worldOf(0, 0), two = worldOf(0, 2), below = worldOf(1, 0);
    const int before = cursor();
    h.touchDown(two.x, two.y);
    h.touchMove(below.x, below.y);
    EXPECT_EQ(cursor(), before);
    EXPECT_TRUE(probe.marks()->routeShown().empty());
    h.touchUp(below.x, below.y);
    tapCell(0, 0);
    h.touchDown(corner.x, corner.y);
    h.touchMove(two.x, two.y);
    EXPECT_EQ(cursor(), 2);
    EXPECT_EQ(probe.marks()->routeShown(), (std::vector<int>{1, 2}));
    h.touchMove(below.x, below.y);
    EXPECT_EQ(cursor(), 9);
    EXPECT_EQ(probe.marks()->routeShown(), (std::vector<int>{9}));
    h.touchUp(below.x, below.y);
    EXPECT_EQ(cell(1, 0)->getType(), BALL);
}

TEST_F(KeyPlay, ARefusedMoveShakesTheBallAndFlashesTheCell) {
    // The ball in the corner is walled in.
    setBoard({"12.......", "2........"});
    // A ball without any move can still be selected; only the move is refused.
    tapCell(0, 0);
    ASSERT_EQ(probe.selectedCell(), cell(0, 0));
    h.clearSounds();
    tapCell(8, 8);
    EXPECT_EQ(h.sounds(), (std::vector<std::string>{"sound/cantmove.wav"}));
    EXPECT_EQ(probe.selectedCell(), cell(0, 0)) << "the selection stays";
    EXPECT_EQ(ktest::countPictures(probe.marks(), BoardMarks::kRefused), 1);
    // Collects the ball's horizontal positions over twelve frames. Rounding to whole units keeps
    // tiny differences from counting as movement.
    std::set<int> xs;
    for (int i = 0; i < 12; ++i) {
        h.frames(1);
        xs.insert(static_cast<int>(std::lround(cell(0, 0)->getBall()->getPositionX())));
    }
    EXPECT_GE(xs.size(), 3u) << "the ball moved from side to side";
    // Long enough for both the shake and the flash to end.
    h.advance(1.0);
    EXPECT_EQ(ktest::countPictures(probe.marks(), BoardMarks::kRefused), 0);
    EXPECT_TRUE(cell(0, 0)->getIsSelected());
    // The shake must hand the ball back to the hop, because the ball is still selected.
    EXPECT_NE(cell(0, 0)->getBall()->getNumberOfRunningActions(), 0u) << "hopping again";
}

TEST_F(KeyPlay, Shortcuts) {
    setBoard({"1........", ".........", "........."});
    // S: the skin; U and Ctrl+Z: undo.
    h.pressKey(keyOf('s'));
    EXPECT_EQ(cell(0, 0)->getSkin(), 2);
    for (int mods : {KEYMOD_NONE, KEYMOD_CTRL}) {
        move(0, 0, 0, 5);
        ASSERT_EQ(cell(0, 5)->getType(), BALL);
        ASSERT_TRUE(probe.canUndo());
        h.pressKey(mods == KEYMOD_CTRL ? keyOf('z') : keyOf('u'), mods);
        EXPECT_FALSE(probe.canUndo());
        EXPECT_EQ(board()[0], "1........");
    }
    // M: sound off and on, stored.
    const bool sound = SoundManager::gI()->getIsSound();
    h.pressKey(keyOf('m'));
    EXPECT_NE(SoundManager::gI()->getIsSound(), sound);
    EXPECT_EQ(store()->getBoolForKey("KEY_SOUND", sound), !sound);
    h.pressKey(keyOf('m'));
    EXPECT_EQ(SoundManager::gI()->getIsSound(), sound);
    // N asks first; back keeps the game, yes deals a new one.
    h.pressKey(keyOf('n'));
    ConfirmPanel* ask = findUnder<ConfirmPanel>(screen);
    ASSERT_NE(ask, nullptr);
    EXPECT_TRUE(probe.paused()) << "the clock stands still while asking";
    h.pressKey(Key::Escape);
    EXPECT_EQ(findUnder<ConfirmPanel>(screen), nullptr);
    EXPECT_FALSE(probe.paused());
    EXPECT_EQ(board()[0], "1........");
    // The focus starts on keeping the game: Return keeps it, the answer above it deals anew.
    h.pressKeys({keyOf('n'), Key::Return});
    EXPECT_EQ(findUnder<ConfirmPanel>(screen), nullptr);
    EXPECT_EQ(board()[0], "1........");
    h.pressKeys({keyOf('n'), Key::Up, Key::Return});
    EXPECT_EQ(findUnder<ConfirmPanel>(screen), nullptr);
    int balls = 0;
    for (LineCell* c : probe.cells()) balls += c->getType() == BALL;
    EXPECT_EQ(balls, 6) << "a new deal";
    // F1 and ?: the help, with the game standing still; any key closes it.
    for (Key k : {Key::F1, Key::Question}) {
        h.pressKey(k);
        ASSERT_NE(findUnder<HelpOverlay>(screen), nullptr);
        EXPECT_TRUE(probe.paused());
        const int cursorAt = cursor();
        h.pressKey(Key::Left);  // closes the help, moves nothing
        EXPECT_EQ(findUnder<HelpOverlay>(screen), nullptr);
        EXPECT_EQ(cursor(), cursorAt);
        EXPECT_FALSE(probe.paused());
    }
    // O opens the options from the pause panel only.
    h.pressKey(keyOf('o'));
    EXPECT_EQ(findUnder<OptionsPanel>(screen), nullptr);
    h.pressKey(Key::Escape);
    h.pressKey(keyOf('o'));
    ASSERT_NE(findUnder<OptionsPanel>(screen), nullptr);
    h.pressKey(Key::Escape);  // closes the options; the pause panel stays
    EXPECT_EQ(findUnder<OptionsPanel>(screen), nullptr);
    EXPECT_TRUE(probe.paused());
    // Ctrl+Q quits.
    h.pressKey(keyOf('q'), KEYMOD_CTRL);
    EXPECT_TRUE(Director::getInstance()->isEnded());
}

// The keys of the bar's buttons sound as the buttons do, on every press: a key that is refused
// (nothing to undo, the skin still changing) is heard all the same.
TEST_F(KeyPlay, TheUndoAndSkinKeysSoundAsTheirButtons) {
    setBoard({"1........"});
    const std::vector<std::string> click = {"sound/click.wav"};
    for (char letter : {'u', 's', 's'}) {
        SCOPED_TRACE(letter);
        h.clearSounds();
        h.pressKey(keyOf(letter));
        EXPECT_EQ(h.sounds(), click);
    }
    h.advance(1.0);
    move(0, 0, 0, 5);
    h.clearSounds();
    h.pressKey(keyOf('u'));
    EXPECT_EQ(h.sounds(), click);
    EXPECT_EQ(board()[0], "1........");
}

TEST_F(KeyPlay, ShortcutCommandsFollowThePhase) {
    using Kind = PlayScreen::Command::Kind;
    auto send = [this](Kind kind) { return screen->command(PlayScreen::Command::of(kind)); };
    struct Case {
        const char* phase;
        bool askNewGame, help, options;
    } cases[] = {
        {"idle", true, true, false},
        {"moving", false, false, false},
        {"paused", true, true, true},
        {"over", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        const std::string phase = c.phase;
        enter(false);
        setBoard({"1.......2"});
        if (phase == "moving") {
            ASSERT_TRUE(screen->command(PlayScreen::Command::select(0)));
            ASSERT_TRUE(screen->command(PlayScreen::Command::moveTo(7)));
        }
        if (phase == "paused") screen->clickMenu(nullptr);
        if (phase == "over") screen->initGameOver();
        const bool wasPaused = probe.paused();

        // The help: a modal over the board, or over the pause panel; any key closes it.
        EXPECT_EQ(send(Kind::Help), c.help);
        EXPECT_EQ(findUnder<HelpOverlay>(screen) != nullptr, c.help);
        if (c.help) {
            EXPECT_TRUE(probe.paused()) << "the game stands still under the help";
            h.pressKey(Key::Space);
            EXPECT_EQ(findUnder<HelpOverlay>(screen), nullptr);
            EXPECT_EQ(probe.paused(), wasPaused);
        }
        EXPECT_EQ(send(Kind::Options), c.options);
        EXPECT_EQ(findUnder<OptionsPanel>(screen) != nullptr, c.options);
        if (c.options) {
            h.pressKey(Key::Escape);
            EXPECT_EQ(findUnder<OptionsPanel>(screen), nullptr);
            EXPECT_TRUE(probe.pausePanelShown()) << "the pause panel stays";
        }
        // A new game: asked while a game is in progress (over the pause panel too), at once when
        // it is over.
        EXPECT_EQ(send(Kind::AskNewGame), c.askNewGame);
        if (phase == "idle" || phase == "paused") {
            ASSERT_NE(findUnder<ConfirmPanel>(screen), nullptr);
            h.pressKey(Key::Escape);
            EXPECT_EQ(board()[0], "1.......2") << "back keeps the game";
            EXPECT_EQ(probe.pausePanelShown(), phase == "paused");
            EXPECT_EQ(probe.paused(), phase == "paused");
        } else if (phase == "over") {
            EXPECT_EQ(findUnder<ConfirmPanel>(screen), nullptr);
            EXPECT_FALSE(probe.gameOverShown());
            int balls = 0;
            for (LineCell* cell : probe.cells()) balls += cell->getType() == BALL;
            EXPECT_EQ(balls, 6) << "a new deal";
        } else {
            EXPECT_EQ(findUnder<ConfirmPanel>(screen), nullptr);
        }
        h.advance(0.5);
    }
}

TEST_F(KeyPlay, AWholeGameByKeysAlone) {
    Random::seed(7);
    enter(false);
    ktest::Bot bot(7);
    int moves = 0;
    while (!probe.boardFull() && moves < 400) {
        ktest::BotMove m = bot.pick(probe.game());
        ASSERT_NE(m.steps, 0) << "no legal move with free cells left";
        cursorTo(m.from);
        h.pressKey(Key::Return);
        ASSERT_EQ(probe.selectedCell(), probe.cell(m.from));
        cursorTo(m.to);
        h.pressKey(Key::Space);
        finishTurn();
        ASSERT_TRUE(probe.takesInput());
        ++moves;
    }
    EXPECT_TRUE(probe.boardFull());
    EXPECT_NE(probe.panel(), nullptr) << "the game-over panel";
}

TEST_F(KeyPlay, EverySpeedPlaysTheSameGame) {
    struct Result {
        BoardText board;
        int score;
        std::vector<int> stepsSeen;
    };
    // Plays up to 40 turns at one speed. The engine's source and the bot get the same seeds each
    // time, so the speed is the only difference between the runs.
    auto playAt = [this](MoveSpeed speed) {
        GameOptions::setMoveSpeed(speed);
        Random::seed(11);
        enter(false);
        ktest::Bot bot(11);
        const double frame = Director::getInstance()->getAnimationInterval();
        Result r;
        for (int turn = 0; turn < 40 && !probe.boardFull(); ++turn) {
            ktest::BotMove m = bot.pick(probe.game());
            if (m.steps == 0) break;
            tapCell(m.from / 9, m.from % 9);
            tapCell(m.to / 9, m.to % 9);
            // The end of the move comes after exactly steps × the speed's step.
            int frames = 0;
            // Counts the frames until the move ends; the limit of 100 keeps a move that never ends
            // from hanging the test.
            while (probe.moving() && frames < 100) {
                h.frames(1);
                ++frames;
            }
            // At 0.01 s a step, for example, eight steps take 0.08 s; the fifth frame of 1/60 s,
            // at 0.083 s, is the first to reach that.
            const double wanted = m.steps * GameOptions::stepSecondsFor(speed);
            // A move can end only on a frame, so it may be off by up to one frame; the 1e-9 takes
            // up rounding.
            EXPECT_LE(std::abs(frames * frame - wanted), frame + 1e-9)
                << "turn " << turn << ": " << frames << " frames for " << m.steps << " steps";
            // The bot picks from the board it sees, so equal step counts show that the runs agreed
            // turn by turn and not just at the end.
            r.stepsSeen.push_back(m.steps);
        }
        h.advance(0.5);
        r.board = board();
        r.score = probe.score();
        return r;
    };
    const Result normal = playAt(MoveSpeed::NORMAL);
    for (MoveSpeed s : {MoveSpeed::FAST, MoveSpeed::INSTANT}) {
        const Result other = playAt(s);
        EXPECT_EQ(other.board, normal.board);
        EXPECT_EQ(other.score, normal.score);
        EXPECT_EQ(other.stepsSeen, normal.stepsSeen);
    }
}

TEST_F(KeyPlay, ReducedMotionKeepsTheBallStillAndDropsTheBursts) {
    GameOptions::setReducedMotion(true);
    setBoard({"11110...."});
    tapCell(0, 0);
    EXPECT_TRUE(cell(0, 0)->getIsSelected());
    ASSERT_NE(cell(0, 0)->getSelectRing(), nullptr);
    EXPECT_EQ(cell(0, 0)->getSelectEffect(), nullptr);
    // Over the ball, where it is seen whole.
    EXPECT_GT(cell(0, 0)->getSelectRing()->getLocalZOrder(),
              cell(0, 0)->getBall()->getLocalZOrder());
    // The touch's glow only fades where it is; no star sparkles.
    bool starSeen = false;
    for (int i = 0; i < 30; ++i) {
        h.frames(1);
        ASSERT_EQ(cell(0, 0)->getBall()->getPosition(), Point2(39, 36));
        for (Node* child : cell(0, 0)->getChildren()) {
            auto* sprite = dynamic_cast<Sprite*>(child);
            if (!sprite) continue;
            starSeen = starSeen || sprite->getFileName() == "effect/star-big-hd.png";
            if (sprite->getFileName() == "effect/bgr-ball-light4-hd.png") {
                EXPECT_FLOAT_EQ(sprite->getScale(), 1.0f);
            }
        }
    }
    EXPECT_FALSE(starSeen);
    // Another ball: the ring goes with the selection.
    tapCell(0, 4);
    EXPECT_EQ(cell(0, 0)->getSelectRing(), nullptr);
    // A run: no particle bursts anywhere on the board.
    setBoard({"1111.....", "....1...."});
    tapCell(1, 4);
    tapCell(0, 4);
    h.advance(0.1);
    EXPECT_EQ(board()[0], ".........");
    EXPECT_EQ(findUnder<ParticleSystem>(probe.boardLayer()), nullptr);
}

TEST_F(KeyPlay, InstantMovesShowTheBallAtOnceAndRunsFadeQuickly) {
    GameOptions::setMoveSpeed(MoveSpeed::INSTANT);
    setBoard({"1111.....", "....1....", "2........"});
    tapCell(2, 0);
    tapCell(2, 8);
    // The move is eight steps long, yet one frame must be enough to end it and show the ball.
    h.frames(1);
    EXPECT_EQ(cell(2, 8)->getType(), BALL);
    EXPECT_TRUE(cell(2, 8)->getBall()->isVisible());
    EXPECT_FALSE(probe.moving());
    h.advance(0.5);
    setBoard({"1111.....", "....1...."});
    tapCell(1, 4);
    tapCell(0, 4);
    h.frames(2);
    EXPECT_EQ(board()[0], ".........");
    // The ghosts of the run are gone within a fifth of a second.
    h.advance(0.2);
    // Counts sprites that carry the picture of the removed balls, skin 1 and colour 1. The cell's
    // own ball is left out by its pointer, since it is no ghost whatever picture it holds.
    int ghosts = 0;
    for (int c = 0; c < 5; ++c) {
        for (Node* child : cell(0, c)->getChildren()) {
            auto* sprite = dynamic_cast<Sprite*>(child);
            ghosts += sprite && sprite != cell(0, c)->getBall() &&
                      sprite->getFileName() == LineCell::ballPicture(1, 1);
        }
    }
    EXPECT_EQ(ghosts, 0);
}
