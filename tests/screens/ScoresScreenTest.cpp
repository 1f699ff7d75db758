// The scores screen: reached from the menu, its table, statistics and charts made from the
// history, the game of the day, and `--seed` opening straight on a seeded game.
#include <ctime>

#include "ScreenFixture.h"
#include "engine/scene/Label.h"
#include "screens/ConfirmPanel.h"
#include "screens/ScoreChart.h"
#include "screens/ScoresScreen.h"
#include "services/GameHistory.h"
#include "services/ScoreTable.h"

using namespace kovrat;

namespace {

// Gathers the direct children of that name in child order. The tests read the result as table rows
// from the top and as bars from left to right, so the screens must add them in that order.
std::vector<Node*> named(Node* parent, const std::string& name) {
    std::vector<Node*> out;
    for (Node* c : parent->getChildren()) {
        if (c->getName() == name) out.push_back(c);
    }
    return out;
}

// Adds the games an hour apart, so the last score in the list is the latest game. Times vary with
// the score (40 gives 140 seconds), and each game gets one run of 5, 6 or 7 in turn.
void addGames(const std::vector<int>& scores) {
    for (size_t i = 0; i < scores.size(); ++i) {
        GameRecord g;
        g.score = scores[i];
        g.finishedAt = 1798000000 + static_cast<int64_t>(i) * 3600;
        g.seconds = 100 + scores[i];
        g.countRun(5 + static_cast<int>(i % 3));
        GameHistory::getInstance()->add(g);
    }
}

class ScoresTest : public ScreenTest {
protected:
    // The size is a parameter so that the tablet fixture below can reuse the helpers with another
    // window.
    explicit ScoresTest(int width = 720, int height = 1280) : ScreenTest(width, height) {}

    // Null when the running scene holds no scores screen, which is how the tests tell that it is
    // closed.
    ScoresScreen* scores() const {
        for (Node* child : running()->getChildren()) {
            if (auto* s = dynamic_cast<ScoresScreen*>(child)) return s;
        }
        return nullptr;
    }
    void openScores() {
        tapButton("res/btn_scores.png");
        h.advance(0.3);
        ASSERT_NE(scores(), nullptr);
    }
    // Usable only while the scores screen is open, since the result of scores() is used without a
    // check.
    Node* content() const { return scores()->getContent(); }
};

class TabletScoresTest : public ScoresTest {
protected:
    TabletScoresTest() : ScoresTest(720, 960) {}
};

// Every bar's height, in chart order.
std::vector<float> heights(Node* chart, const char* part) {
    std::vector<float> out;
    for (Node* bar : named(chart, part)) out.push_back(bar->getContentSize().height);
    return out;
}

}  // namespace

TEST_F(ScoresTest, TheMenuOpensItWithoutMovingItsButtonsAndBackReturns) {
    launch();
    Button* scoresButton = ktest::findButton(running(), "res/btn_scores.png");
    ASSERT_NE(scoresButton, nullptr);
    for (const char* other : {"res/btn_newgame.png", "res/btn_resume.png", "res/btn_share.png",
                              "res/btn_rate.png", "res/btn_exit.png"}) {
        const Rect a = scoresButton->getBoundingBox(),
                   b = ktest::findButton(running(), other)->getBoundingBox();
        EXPECT_TRUE(a.getMaxX() <= b.getMinX() || b.getMaxX() <= a.getMinX() ||
                    a.getMaxY() <= b.getMinY() || b.getMaxY() <= a.getMinY())
            << other;
    }
    EXPECT_EQ(ktest::findButton(running(), "res/btn_exit.png")->getPosition(), Point2(360, 240));

    h.clearSounds();
    openScores();
    EXPECT_EQ(h.sounds(), std::vector<std::string>{"sound/click.wav"});
    tapButton("res/btn_back.png");
    h.frames(2);
    EXPECT_NE(menu(), nullptr);
    // The back key leaves it too.
    openScores();
    h.pressBack();
    h.frames(1);
    EXPECT_NE(menu(), nullptr);
    // And T opens it from the menu; with Ctrl held it is not the shortcut.
    h.pressKey(keyOf('t'), KEYMOD_CTRL);
    h.advance(0.3);
    EXPECT_EQ(scores(), nullptr);
    h.pressKey(keyOf('t'));
    h.advance(0.3);
    EXPECT_NE(scores(), nullptr);
}

TEST_F(ScoresTest, TheTableIsTheBestTenWithTheLatestGameMarked) {
    struct Case {
        const char* what;
        // In the order of play, so the last one is the latest game. In the third case that is a 1:
        // of twelve games the 5 and the 1 miss the table, and no row is marked.
        std::vector<int> scores;
        std::vector<int> table;
        bool marked;
    } cases[] = {
        {"no games", {}, {}, false},
        {"the latest game made the table", {40, 300, 12, 300, 75}, {300, 300, 75, 40, 12}, true},
        {"the latest game did not",
         {90, 80, 70, 60, 50, 40, 30, 20, 10, 5, 100, 1},
         {100, 90, 80, 70, 60, 50, 40, 30, 20, 10},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Added before the launch. TearDownGame() has to leave the history empty again, or a 300
        // from the second case would head the third table.
        addGames(c.scores);
        launch();
        openScores();
        std::vector<int> table;
        // A row carries its score as its tag, which spares the test from reading the labels.
        for (Node* row : named(content(), ScoresScreen::kRow)) table.push_back(row->getTag());
        EXPECT_EQ(table, c.table);
        const std::vector<Node*> marks = named(content(), ScoresScreen::kMarked);
        EXPECT_EQ(marks.size(), c.marked ? 1u : 0u);
        TearDownGame();
    }
}

TEST_F(ScoresTest, StatisticsAndChartsFollowTheHistory) {
    std::vector<int> played;
    for (int i = 0; i < 60; ++i) played.push_back((i * 37) % 200);
    addGames(played);
    // Two games left for new ones, one of them with a score above every finished one: counted as
    // unfinished, and in neither the table nor the chart.
    for (int score : {900, 3}) {
        GameRecord left;
        left.score = score;
        left.unfinished = true;
        GameHistory::getInstance()->add(left);
    }
    launch();
    openScores();
    std::vector<std::string> stats;
    for (Node* n : named(content(), ScoresScreen::kStat)) {
        stats.push_back(static_cast<Label*>(n)->getString());
    }
    const ScoreTable::Statistics s = ScoreTable::statistics(*GameHistory::getInstance());
    char average[16], median[16];
    std::snprintf(average, sizeof average, "%.1f", s.average);
    std::snprintf(median, sizeof median, "%.1f", s.median);
    EXPECT_EQ(stats, (std::vector<std::string>{"60", std::to_string(s.best), average, median,
                                               ScoreTable::duration(s.seconds), "60", "7", "2"}));
    EXPECT_EQ(s.best, 199);
    std::vector<int> table;
    for (Node* row : named(content(), ScoresScreen::kRow)) table.push_back(row->getTag());
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(table[0], 199);

    // The chart: the last fifty games, oldest on the left.
    Node* chart = named(content(), ScoresScreen::kScores).at(0);
    std::vector<Node*> bars = named(chart, ScoreChart::kBar);
    ASSERT_EQ(bars.size(), 50u);
    int top = 0;
    for (int score : played) top = std::max(top, score);
    const float height = chart->getContentSize().height;
    for (size_t i = 0; i < bars.size(); ++i) {
        const int score = played[10 + i];
        EXPECT_NEAR(bars[i]->getContentSize().height,
                    std::max(ScoreChart::kStub, height * score / top), 0.01f)
            << i;
        if (i > 0) {
            EXPECT_GT(bars[i]->getPositionX(), bars[i - 1]->getPositionX());
        }
    }
    // Runs of 5, 6 and 7 in turn: 20 of each.
    EXPECT_EQ(heights(named(content(), ScoresScreen::kRuns).at(0), ScoreChart::kRun).size(), 5u);
}

TEST(ScoreChart, BarsFollowTheScoresAndTheBestStepsOverThem) {
    ktest::Harness h;  // the charts' labels need the font; the charts go with the harness
    struct Case {
        const char* what;
        std::vector<int> scores;
        int bestBefore;
        std::vector<float> bars;  // heights, of a chart 100 high
        std::vector<float> best;  // the running best's steps, one a bar, then its risers
    } cases[] = {
        {"a first game", {40}, 0, {100}, {100 - 1.5f}},
        {"rising and falling",
         {10, 40, 20, 0},
         0,
         {25, 100, 50, ScoreChart::kStub},
         {25 - 1.5f, 100 - 1.5f, 25, 100 - 1.5f, 100 - 1.5f}},
        {"an older best above them all", {50, 100}, 200, {25, 50}, {100 - 1.5f, 100 - 1.5f}},
        {"nothing scored yet", {0, 0}, 0, {ScoreChart::kStub, ScoreChart::kStub}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* chart = ScoreChart::createScores(c.scores, c.bestBefore, 500, 100);
        EXPECT_EQ(heights(chart, ScoreChart::kBar), c.bars);
        std::vector<float> best;
        // A step is centred on the best's height; a riser starts at the old best.
        for (Node* n : named(chart, ScoreChart::kBest)) best.push_back(n->getPositionY());
        EXPECT_EQ(best, c.best);
    }
    // Fewer than fifty games keep the slots of a full chart; never wider than the chart.
    Node* two = ScoreChart::createScores({5, 6}, 0, 500, 100);
    EXPECT_FLOAT_EQ(named(two, ScoreChart::kBar).at(1)->getPositionX() -
                        named(two, ScoreChart::kBar).at(0)->getPositionX(),
                    10.0f);

    Node* runs = ScoreChart::createRuns({8, 4, 0, 2, 0}, 200, 126);
    EXPECT_EQ(heights(runs, ScoreChart::kRun),
              (std::vector<float>{100, 50, ScoreChart::kStub, 25, ScoreChart::kStub}));
}

TEST_F(ScoresTest, TheGameOfTheDayPlaysTodaysSeed) {
    launch();
    openScores();
    tapButton("res/btn_daily.png");
    h.advance(0.3);
    ASSERT_NE(play(), nullptr);
    // Computed by the test from the same clock, so that the screen's choice of seed is checked and
    // not just its presence.
    const uint32_t today = ScoreTable::dailySeed(std::time(nullptr));
    EXPECT_EQ(probeOf(play()).tally().seed, std::optional<uint32_t>(today));
    // The same deal as --seed with the date gives.
    std::vector<int> deal;
    // Packs type and value into one number, so a difference in either shows; type 1 with value 3
    // would give 11.
    for (LineCell* c : probeOf(play()).cells()) deal.push_back(c->getType() * 8 + c->getValue());
    TearDownGame();
    // The app is made by hand because launch() takes no seed. The first game was taken down
    // before, so the second deal cannot be what was left of the first.
    app = std::make_unique<GameApp>(today);
    ASSERT_TRUE(app->launch());
    h.frames(2);
    ASSERT_NE(play(), nullptr);
    std::vector<int> again;
    for (LineCell* c : probeOf(play()).cells()) again.push_back(c->getType() * 8 + c->getValue());
    EXPECT_EQ(again, deal);
}

TEST_F(ScoresTest, SeedOpensStraightOnTheGameWithTheMenuUnderIt) {
    app = std::make_unique<GameApp>(std::optional<uint32_t>(31337));
    ASSERT_TRUE(app->launch());
    h.frames(2);
    ASSERT_NE(play(), nullptr);
    EXPECT_EQ(probeOf(play()).tally().seed, std::optional<uint32_t>(31337u));
    EXPECT_EQ(ballsOn(play()), 6);
    EXPECT_EQ(Director::getInstance()->getSceneCount(), 2u);
    // Only the first game is seeded: new game from the pause panel deals as it comes.
    tapButton("res/btn_menu1.png");
    tapButton("res/btn_newgame.png");
    h.tapNode(ktest::findButton(ktest::findUnder<ConfirmPanel>(play()), "res/btn_newgame.png"));
    EXPECT_FALSE(probeOf(play()).tally().seed.has_value());
    tapButton("res/btn_menu1.png");
    tapButton("res/btn_back.png");
    h.frames(2);
    EXPECT_NE(menu(), nullptr);
}

TEST_F(TabletScoresTest, EverythingFitsASquarerWindow) {
    std::vector<int> played;
    // Thirty games are more than the ten rows of the table hold, so the fit is tested with the
    // table full.
    for (int i = 0; i < 30; ++i) played.push_back(i * 11 % 97);
    addGames(played);
    launch();
    openScores();
    const Rect box = content()->getBoundingBox();
    EXPECT_GE(box.getMinY(), 0.0f);
    EXPECT_LE(box.getMaxY(), 960.0f);
    EXPECT_GE(box.getMinX(), 0.0f);
    EXPECT_LE(box.getMaxX(), 720.0f);
    Button* back = ktest::findButton(running(), "res/btn_back.png");
    // The button's own position is relative to its parent, so its world position is what must lie
    // above the window's lower edge.
    EXPECT_GT(back->getParent()->convertToWorldSpace(back->getPosition()).y, 0.0f);
}

// A game in which a hint was shown carries the hint's sign in its row, and only such a game.
TEST_F(ScoresTest, GamesPlayedWithAHintCarryItsSign) {
    addGames({120, 300, 75});
    GameRecord hinted;
    hinted.score = 200;
    hinted.finishedAt = 1799000000;
    hinted.hinted = true;
    GameHistory::getInstance()->add(hinted);
    launch();
    openScores();
    std::vector<int> signed_;
    for (Node* row : named(content(), ScoresScreen::kRow)) {
        const std::vector<Node*> signs = named(row, ScoresScreen::kHinted);
        if (!signs.empty()) signed_.push_back(row->getTag());
        EXPECT_LE(signs.size(), 1u);
    }
    EXPECT_EQ(signed_, std::vector<int>{200});
}
