// The boards other than the classic one, as a player meets them: chosen in the options, dealt
// from the menu, laid out in the width of the classic board, stored with their id, resumed after
// a restart, undone, finished, and recorded under their own board, in their own table, in each
// window shape the game meets.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "ScreenFixture.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/scene/Label.h"
#include "game/GameStore.h"
#include "json/JSONUtils.h"
#include "play/BoardMarks.h"
#include "play/PlayLayout.h"
#include "screens/ConfirmPanel.h"
#include "screens/KeyBindings.h"
#include "screens/OptionsPanel.h"
#include "screens/ScoresScreen.h"
#include "services/AppUtil.h"
#include "services/GameHistory.h"
#include "services/GameOptions.h"
#include "support/Bot.h"

using namespace kovrat;

namespace {

struct Window {
    int width, height;
};

class Boards : public ScreenTest, public ::testing::WithParamInterface<Window> {
protected:
    Boards() : ScreenTest(GetParam().width, GetParam().height) {}

    // One move of the line seeker, tapped on the cells; the ball's walk and its turn played out.
    void playOneMove(std::mt19937& rng) {
        const ktest::BotMove m = ktest::seekLines(probeOf(play()).game(), rng);
        ASSERT_GT(m.steps, 0);
        tapCell(m.from);
        tapCell(m.to);
        h.advance(1.0);
        ASSERT_FALSE(probeOf(play()).moving());
    }
    // The stored undo point's cells.
    size_t storedCells() const {
        const Variant v = JSONUtils::gI()->valueFromString(
            SettingsStore::getInstance()->getStringForKey("KEY_LOAD", ""));
        return v.getType() == Variant::Type::VECTOR ? v.asVector().size() : 0;
    }
};

// A full small board without a run anywhere (neighbours along every line differ), but for a
// preview ball at the middle beside a ball: moving that ball onto it fills the board.
ktest::BoardText lastMoveOfSmall() {
    ktest::BoardText rows(7, std::string(7, '.'));
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 7; ++c) rows[r][c] = static_cast<char>('0' + (3 * r + c) % 5);
    }
    rows[3][3] = static_cast<char>(rows[3][3] - '0' + 'a');  // a preview ball of its colour
    return rows;
}

}  // namespace

TEST_P(Boards, ASmallBoardGameIsPlayedStoredResumedUndoneFinishedAndRecordedUnderItsBoard) {
    launch();
    // The board of new games, chosen in the options: classic, then small.
    tapButton("res/btn_options.png");
    OptionsPanel* options = ktest::findUnder<OptionsPanel>(menu());
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->valueText(OptionsPanel::BOARD), "CLASSIC");
    h.tapNode(options->getRowButton(OptionsPanel::BOARD));
    EXPECT_EQ(options->valueText(OptionsPanel::BOARD), "SMALL");
    h.pressKey(Key::Escape);
    EXPECT_EQ(GameOptions::getBoard(), "small");

    // Dealt on the small board, as wide as the classic one, with two preview pictures.
    startNewGame();
    ktest::PlayProbe probe = probeOf(play());
    const Rules& small = *Rules::preset("small");
    EXPECT_EQ(probe.game().rules().id, "small");
    ASSERT_EQ(probe.cellCount(), 49u);
    EXPECT_EQ(ballsOn(play()), small.openingBalls);
    EXPECT_EQ(probe.previews().size(), static_cast<size_t>(small.previews));
    EXPECT_EQ(probeOf(play()).previewColours().size(), 2u);
    const float boardWidth = probe.boardLayer()->getBoundingBox().size.width;
    EXPECT_FLOAT_EQ(boardWidth, 702.0f * PlayLayout::current().scale);
    EXPECT_EQ(play()->cursor(), 24) << "the cursor starts in the middle";
    EXPECT_EQ(SettingsStore::getInstance()->getStringForKey(GameStore::kRules, ""), "small");
    EXPECT_EQ(storedCells(), 49u);

    // Two moves by taps at this window's cell positions, then the program ends and starts again.
    std::mt19937 rng(7);
    playOneMove(rng);
    playOneMove(rng);
    const ktest::BoardText played = probeOf(play()).board();
    const int moves = probeOf(play()).tally().moves;
    restartProgram();
    tapButton("res/btn_resume.png");
    h.advance(0.25);
    ASSERT_NE(play(), nullptr);
    EXPECT_EQ(probeOf(play()).game().rules().id, "small");
    EXPECT_EQ(probeOf(play()).board(), played);
    EXPECT_EQ(probeOf(play()).shownBoard(), played);
    EXPECT_EQ(probeOf(play()).tally().moves, moves);
    EXPECT_EQ(probeOf(play()).tally().rules, "small");

    // Undo goes back one move, on the small board.
    ASSERT_TRUE(probeOf(play()).canUndo());
    play()->clickUndo(nullptr);
    EXPECT_NE(probeOf(play()).board(), played);
    EXPECT_EQ(probeOf(play()).tally().undos, 1);
    EXPECT_EQ(storedCells(), 49u);

    // The last move fills the board: the game ends, and is recorded under its board.
    probeOf(play()).setBoard(lastMoveOfSmall());
    probeOf(play()).setScore(35);
    h.frames(1);
    tapCell(3 * 7 + 4);
    tapCell(3 * 7 + 3);
    h.advance(1.0);
    ASSERT_TRUE(probeOf(play()).gameOverShown());
    const GameHistory* smallGames = GameHistory::getInstance("small");
    ASSERT_EQ(smallGames->games().size(), 1u);
    EXPECT_EQ(smallGames->games()[0].rules, "small");
    EXPECT_EQ(smallGames->games()[0].score, 35);
    EXPECT_TRUE(GameHistory::getInstance()->games().empty()) << "the classic history is apart";
    EXPECT_EQ(AppUtil::getInstance()->getHighScore("KEY_HIGHSCORE_SMALL", -1), 35);
    EXPECT_EQ(AppUtil::getInstance()->getHighScore("KEY_HIGHSCORE", -1), -1);
    EXPECT_EQ(probeOf(play()).bestText(), "00035");

    // Its table on the scores screen: the small board first, as the board new games are on.
    tapButton("res/btn_back.png");
    h.advance(0.5);
    tapButton("res/btn_scores.png");
    h.advance(0.5);
    auto* scores = ktest::findUnder<ScoresScreen>(running());
    ASSERT_NE(scores, nullptr);
    EXPECT_EQ(scores->getBoard(), "small");
    auto rows = [scores] {
        int n = 0;
        for (Node* child : scores->getContent()->getChildren())
            n += child->getName() == ScoresScreen::kRow;
        return n;
    };
    EXPECT_EQ(rows(), 1);
    Label* name = nullptr;
    for (Node* child : scores->getContent()->getChildren()) {
        if (child->getName() == ScoresScreen::kBoardName) name = dynamic_cast<Label*>(child);
    }
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getString(), "SMALL BOARD 7X7");
    // The next board is the large one, with no game yet; then the classic one.
    tapButton("res/btn_board.png");
    EXPECT_EQ(scores->getBoard(), "large");
    EXPECT_EQ(rows(), 0);
    h.pressKey(keyOf('b'));
    EXPECT_EQ(scores->getBoard(), "classic");
    EXPECT_EQ(rows(), 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, Boards,
                         ::testing::Values(Window{720, 1280}, Window{720, 960}, Window{1280, 720}),
                         [](const ::testing::TestParamInfo<Window>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// A new game from the panels, after another board was chosen, is dealt on that board on the same
// screen: the cells, the marks and the preview pictures follow the board's size.
TEST_F(ScreenTest, ANewGameFromThePanelTakesTheBoardChosenSince) {
    launch();
    startNewGame();
    ASSERT_EQ(probeOf(play()).cellCount(), 81u);
    GameOptions::setBoard("large");
    tapButton("res/btn_menu1.png");
    tapButton("res/btn_newgame.png");
    // A game is in progress: the question first, then yes.
    ConfirmPanel* question = ktest::findUnder<ConfirmPanel>(running());
    if (question) h.tapNode(ktest::findButton(question, "res/btn_newgame.png"));
    h.advance(0.5);
    ktest::PlayProbe probe = probeOf(play());
    EXPECT_EQ(probe.game().rules().id, "large");
    EXPECT_EQ(probe.cellCount(), 121u);
    EXPECT_EQ(probe.shownBoard(), probe.board());
    EXPECT_EQ(probe.previewColours().size(), 5u);
    EXPECT_FLOAT_EQ(probe.boardLayer()->getBoundingBox().size.width,
                    702.0f * AppUtil::layout().scaleX);
    // The corner cells sit in the board's corners.
    const Rect board = probe.boardLayer()->getBoundingBox();
    for (int corner : {0, 10, 110, 120}) {
        LineCell* c = probe.cell(corner);
        const Point2 at = c->getParent()->convertToWorldSpace(c->getPosition());
        const float half = board.size.width / 22;
        EXPECT_NEAR(std::abs(at.x - board.getMidX()), board.size.width / 2 - half, 0.5f) << corner;
        EXPECT_NEAR(std::abs(at.y - board.getMidY()), board.size.height / 2 - half, 0.5f) << corner;
    }
    // The keyboard's cursor reaches the last cell, and the marks show it there.
    for (int i = 0; i < 10; ++i) h.pressKeys({Key::Down, Key::Right});
    EXPECT_EQ(play()->cursor(), 120);
    EXPECT_EQ(probe.marks()->getCursor(), 120);
    // A tap lands on the cell under it: the cell size is the board's own.
    const int ball = [&probe] {
        for (int i = 0; i < 121; ++i) {
            if (probe.game().position().at(i).type == BALL) return i;
        }
        return -1;
    }();
    ASSERT_GE(ball, 0);
    tapCell(ball);
    EXPECT_EQ(probeOf(play()).selected(), ball);
    EXPECT_EQ(play()->cursor(), ball);
}
