// One key never loses a game: every way to a new game over a stored one asks first, with the
// keys' focus on keeping it, and the game given up goes into the history as unfinished. The skin
// the player chose stays over new games and restarts.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>

#include "ScreenFixture.h"
#include "engine/runtime/SettingsStore.h"
#include "screens/ConfirmPanel.h"
#include "screens/FocusRing.h"
#include "screens/ScoresScreen.h"
#include "services/AppUtil.h"
#include "services/GameHistory.h"
#include "services/GameOptions.h"
#include "services/ScoreTable.h"

using namespace kovrat;
using ktest::findButton;
using ktest::findUnder;

namespace {
class NewGameQuestionTest : public ScreenTest {
protected:
    // A game with one move made, left on the menu: what a player who quits mid-game leaves.
    void leaveAGameWithAMove() {
        launch();
        startNewGame();
        makeAMove();
        tapButton("res/btn_menu1.png");
        tapButton("res/btn_back.png");
        h.frames(2);
        ASSERT_NE(menu(), nullptr);
        ASSERT_TRUE(PlayScreen::hasStoredGame());
        stored = SettingsStore::getInstance()->getStringForKey("KEY_POSITION", "");
        storedScore = AppUtil::getInstance()->getHighScore("KEY_POSITION_SCORE", -1);
    }

    void makeAMove() {
        PlayScreen* p = play();
        const auto& cells = probeOf(p).cells();
        for (int i = 0; i < 81; ++i) {
            for (int j : {i - 9, i + 9, i - 1, i + 1}) {
                if (j < 0 || j >= 81 || (j % 9 != i % 9 && j / 9 != i / 9)) continue;
                if (cells[i]->getType() != BALL || cells[j]->getType() == BALL) continue;
                ASSERT_TRUE(p->command(PlayScreen::Command::select(i)));
                ASSERT_TRUE(p->command(PlayScreen::Command::moveTo(j)));
                h.advance(1.0);
                return;
            }
        }
        FAIL() << "no ball with a free neighbour";
    }

    ConfirmPanel* question() const { return findUnder<ConfirmPanel>(running()); }

    // The question is up with the focus on keeping; Return keeps the stored game as it was.
    void expectReturnKeeps(const char* way) {
        ConfirmPanel* q = question();
        ASSERT_NE(q, nullptr) << way << ": no question";
        EXPECT_EQ(q->getFocusRing()->getFocused(), findButton(q, "res/btn_back.png")) << way;
        h.pressKey(Key::Return);
        h.advance(0.3);
        EXPECT_EQ(question(), nullptr) << way;
        EXPECT_TRUE(GameHistory::getInstance()->games().empty()) << way;
        EXPECT_EQ(SettingsStore::getInstance()->getStringForKey("KEY_POSITION", ""), stored)
            << way << ": the stored game was kept";
    }

    // Yes: the game left is in the history as unfinished, and a new one is dealt.
    void answerYes(const char* way) {
        ConfirmPanel* q = question();
        ASSERT_NE(q, nullptr) << way;
        h.tapNode(findButton(q, "res/btn_newgame.png"));
        h.advance(0.3);
        ASSERT_NE(play(), nullptr) << way;
        EXPECT_EQ(ballsOn(play()), 6) << way;
        const std::vector<GameRecord>& games = GameHistory::getInstance()->games();
        ASSERT_EQ(games.size(), 1u) << way;
        EXPECT_TRUE(games[0].unfinished) << way;
        EXPECT_EQ(games[0].moves, 1) << way;
        EXPECT_EQ(games[0].score, storedScore) << way;
        EXPECT_TRUE(ScoreTable::best(games).empty()) << way << ": no finished score";
        EXPECT_EQ(AppUtil::getInstance()->getHighScore("KEY_HIGHSCORE", 0), 0) << way;
    }

    std::string stored;
    int storedScore = -1;
};
}  // namespace

TEST_F(NewGameQuestionTest, EveryWayToANewGameOverAStoredOneAsksFirst) {
    struct Way {
        const char* name;
        std::function<void()> reach;   // from the menu the stored game was left on
        std::function<void()> ask;     // from there, each time
        std::optional<uint32_t> seed;  // the new game's, when the way deals one
    };
    const uint32_t today = ScoreTable::dailySeed(std::time(nullptr));
    const auto resume = [&] {
        tapButton("res/btn_resume.png");
        h.advance(0.3);
    };
    const Way ways[] = {
        {"the menu's new game", [] {}, [&] { tapButton("res/btn_newgame.png"); }, std::nullopt},
        {"the game of the day",
         [&] {
             tapButton("res/btn_scores.png");
             h.advance(0.3);
         },
         [&] { tapButton("res/btn_daily.png"); }, today},
        {"a seed given at the start", [] {},
         [&] {
             app.reset();
             h.restart();
             app = std::make_unique<GameApp>(std::optional<uint32_t>(4242));
             ASSERT_TRUE(app->launch());
             h.frames(2);
         },
         4242u},
        {"N in play", resume, [&] { h.pressKey(keyOf('n')); }, std::nullopt},
        {"the pause panel's new game", resume,
         [&] {
             if (!probeOf(play()).pausePanelShown()) tapButton("res/btn_menu1.png");
             tapButton("res/btn_newgame.png");
         },
         std::nullopt},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        leaveAGameWithAMove();
        way.reach();
        way.ask();
        expectReturnKeeps(way.name);
        way.ask();
        answerYes(way.name);
        EXPECT_EQ(probeOf(play()).tally().seed, way.seed);
        TearDownGame();
    }
}

// Nothing to lose: without a stored game new game deals at once; a dealt game nobody moved in
// is given up after the question without a record.
TEST_F(NewGameQuestionTest, NothingPlayedLeavesNoRecord) {
    launch();
    tapButton("res/btn_newgame.png");
    EXPECT_EQ(question(), nullptr);
    h.advance(0.3);
    ASSERT_NE(play(), nullptr);
    tapButton("res/btn_menu1.png");
    tapButton("res/btn_back.png");
    h.frames(2);
    tapButton("res/btn_newgame.png");
    ASSERT_NE(question(), nullptr);
    h.tapNode(findButton(question(), "res/btn_newgame.png"));
    h.advance(0.3);
    ASSERT_NE(play(), nullptr);
    EXPECT_TRUE(GameHistory::getInstance()->games().empty());
}

// A game that ended is in the history once, as finished: a new game from its panel adds nothing.
TEST_F(NewGameQuestionTest, AFinishedGameIsNotRecordedAgainAsUnfinished) {
    storeNearlyFullGame(30, 100);
    launch();
    tapButton("res/btn_resume.png");
    h.advance(0.3);
    tapCell(0);
    tapCell(1);
    h.advance(2.0);
    ASSERT_EQ(play()->phase(), PlayScreen::Phase::Over);
    tapButton("res/btn_newgame.png");
    EXPECT_EQ(question(), nullptr);
    h.advance(0.3);
    const std::vector<GameRecord>& games = GameHistory::getInstance()->games();
    ASSERT_EQ(games.size(), 1u);
    EXPECT_FALSE(games[0].unfinished);
}

TEST_F(NewGameQuestionTest, TheSkinChosenLastStaysOverNewGamesAndRestarts) {
    launch();
    startNewGame();
    EXPECT_EQ(probeOf(play()).cells()[0]->getSkin(), 1);
    for (int press = 0; press < 2; ++press) {
        tapButton("res/btn_skin1.png");
        h.advance(0.5);
    }
    EXPECT_EQ(GameOptions::getSkin(), 3);
    h.pressKey(keyOf('n'));
    h.pressKeys({Key::Up, Key::Return});
    h.advance(0.3);
    for (LineCell* c : probeOf(play()).cells()) EXPECT_EQ(c->getSkin(), 3);
    restartProgram();
    startNewGame();
    for (LineCell* c : probeOf(play()).cells()) EXPECT_EQ(c->getSkin(), 3);
    // A stored value the game does not know is the first skin.
    SettingsStore::getInstance()->setIntegerForKey("KEY_SKIN", 9);
    EXPECT_EQ(GameOptions::getSkin(), 1);
}
