// The board of a stored game: named beside it, so that a game on another board resumes on that
// board; a settings file without the name (every file of a game before boards had names) holds a
// classic game, and so does a classic record that an older copy stored over a named one; a name
// this copy does not know is not offered.
#include <filesystem>

#include "game/GameStore.h"
#include "game/PlayFixture.h"
#include "services/GameHistory.h"
#include "support/LogCapture.h"

using namespace kovrat;

namespace {

class StoredBoard : public ktest::PlayFixture {
protected:
    // A stored game of `cells` empty cells but for a ball in the first, under the board name given
    // (none: not written at all).
    void writeStored(size_t cells, const char* rules) {
        SettingsStore::destroyInstance();
        std::filesystem::remove(h.dataDir() + SettingsStore::kFileName);
        VariantVector record;
        for (size_t i = 0; i < cells; ++i) record.push_back(ktest::recordEntry(i == 0 ? 2 : 0, 3));
        store()->setStringForKey("KEY_LOAD", JSONUtils::gI()->JSONStringFromArray(record));
        if (rules) store()->setStringForKey(GameStore::kRules, rules);
        ASSERT_TRUE(store()->flush());
    }
};

}  // namespace

TEST_F(StoredBoard, TheStoredBoardIsTheOneAResumeShows) {
    struct Case {
        const char* name;
        size_t cells;
        const char* rules;  // as stored; null: not stored
        bool offered;
        const char* resumesOn;
        const char* logged;  // a line with this, or null
    } cases[] = {
        {"a game of today's files, no board named", 81, nullptr, true, "classic", nullptr},
        {"a small game", 49, "small", true, "small", nullptr},
        {"a large game", 121, "large", true, "large", nullptr},
        {"a classic record an older copy stored over a small game", 81, "small", true, "classic",
         "holds a classic board, not a small one"},
        {"a board this copy does not know", 81, "huge", false, nullptr, "\"huge\" is not one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeStored(c.cells, c.rules);
        ktest::LogCapture log;
        EXPECT_EQ(GameStore::hasStoredGame(), c.offered);
        SavedGame saved;
        EXPECT_EQ(GameStore::read(saved), c.resumesOn != nullptr);
        if (c.logged) {
            EXPECT_GE(log.count(c.logged), 1) << c.logged;
        }
        if (!c.resumesOn) continue;
        EXPECT_EQ(saved.rules, c.resumesOn);
        enter(true);
        EXPECT_EQ(probe.game().rules().id, c.resumesOn);
        EXPECT_EQ(probe.cellCount(), static_cast<size_t>(Rules::preset(c.resumesOn)->cellCount()));
        EXPECT_EQ(probe.game().position().at(0).type, BALL);
        // Stored again with its board's name, as every store does.
        EXPECT_EQ(store()->getStringForKey(GameStore::kRules, ""), c.resumesOn);
    }
}

TEST_F(StoredBoard, EachBoardKeepsItsOwnBest) {
    EXPECT_EQ(GameStore::bestKey("classic"), "KEY_HIGHSCORE");
    EXPECT_EQ(GameStore::bestKey("small"), "KEY_HIGHSCORE_SMALL");
    EXPECT_EQ(GameStore::bestKey("large"), "KEY_HIGHSCORE_LARGE");
    writeStored(121, "large");
    AppUtil::getInstance()->saveScore(500, "KEY_HIGHSCORE");
    AppUtil::getInstance()->saveScore(40, "KEY_HIGHSCORE_LARGE");
    enter(true);
    EXPECT_EQ(probe.bestText(), "00040");
    screen->initGameOver();
    // A score of 0 beats nothing; the classic best is not touched by a large game's end.
    EXPECT_EQ(AppUtil::getInstance()->getHighScore("KEY_HIGHSCORE", 0), 500);
    EXPECT_EQ(AppUtil::getInstance()->getHighScore("KEY_HIGHSCORE_LARGE", 0), 40);
    EXPECT_EQ(GameHistory::getInstance("large")->games().size(), 1u);
    EXPECT_TRUE(GameHistory::getInstance()->games().empty());
}
