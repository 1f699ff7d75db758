// A child process plays seeded moves headlessly and is killed with SIGKILL at random moments;
// after every kill the settings file must read whole, the stored position and the undo point must
// each be a whole position of one game, and the next child must resume exactly that (it checks
// the screen against the settings and says so first thing). Children that finish a game, killed
// before, between and after its two writes (the history's record, then the settings that let the
// stored game go), must leave it recorded exactly once.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>

#include "engine/backend/headless/HeadlessEngine.h"
#include "engine/runtime/FileUtils.h"
#include "engine/runtime/SettingsStore.h"
#include "game/GameStore.h"
#include "json/JSONUtils.h"
#include "services/AppUtil.h"
#include "services/GameHistory.h"
#include "support/Harness.h"
#include "support/LogCapture.h"

using namespace kovrat;

namespace {

constexpr int kKills = 200;
constexpr size_t kCells = 81;
constexpr int kLongestWaitMs = 25;  // after the child has resumed, or told of a stored move

struct Child {
    pid_t pid = -1;
    int out = -1;  // the child's stdout
};

// A child playing on (finish empty), or finishing the stored game as `finish` says.
Child spawn(const std::string& dir, uint32_t seed, const char* finish = nullptr) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    const std::string seedText = std::to_string(seed);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        if (finish) {
            execl(KOVRAT_CRASH_PLAYER, KOVRAT_CRASH_PLAYER, dir.c_str(), KOVRAT_SOURCE_RESOURCES,
                  seedText.c_str(), "finish", finish, static_cast<char*>(nullptr));
        } else {
            execl(KOVRAT_CRASH_PLAYER, KOVRAT_CRASH_PLAYER, dir.c_str(), KOVRAT_SOURCE_RESOURCES,
                  seedText.c_str(), static_cast<char*>(nullptr));
        }
        _exit(127);
    }
    close(pipeFds[1]);
    return {pid, pipeFds[0]};
}

// The child's next line, or what went wrong waiting for it.
std::string nextLine(const Child& child) {
    std::string line;
    for (;;) {
        pollfd p{child.out, POLLIN, 0};
        if (poll(&p, 1, 30000) <= 0) return "bad: no answer from the child";
        char c;
        if (read(child.out, &c, 1) != 1) return "bad: the child ended: " + line;
        if (c == '\n') return line;
        line.push_back(c);
    }
}

// Everything the child wrote after its first line, until it ended.
std::string restOf(const Child& child) {
    std::string text;
    char buf[256];
    ssize_t n;
    while ((n = read(child.out, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    return text;
}

struct StoredCell {
    int type = -1, num = -1;
};

// The cells of a stored record, or a reason why it is not a whole board.
std::string cellsOf(const std::string& text, std::vector<StoredCell>& cells) {
    const Variant v = JSONUtils::gI()->valueFromString(text);
    if (v.getType() != Variant::Type::VECTOR) return "not a list";
    if (v.asVector().size() != kCells) return "not 81 cells";
    cells.clear();
    for (const Variant& e : v.asVector()) {
        if (e.getType() != Variant::Type::MAP) return "an entry that is not a cell";
        StoredCell c;
        c.type = valueForKey(e.asMap(), "TYPE").asInt();
        c.num = valueForKey(e.asMap(), "NUM").asInt();
        if (c.type < 0 || c.type > 2 || c.num < 0 || c.num > 7) return "a cell out of range";
        cells.push_back(c);
    }
    return "";
}

int count(const std::vector<StoredCell>& cells, int type) {
    return static_cast<int>(std::count_if(cells.begin(), cells.end(),
                                          [type](const StoredCell& c) { return c.type == type; }));
}

struct Tally {
    int forgotten = 0;  // killed after a game over, before the next deal
    int unmoved = 0;    // the position is the undo point (deal, move start, undo, resume)
    int moved = 0;      // one move past the undo point
};

// What the settings of the directory hold after a kill; empty when it is all as it should be.
std::string checkStored(const std::string& dir, Tally& tally) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().filename().string().rfind("settings.txt.damaged", 0) == 0) {
            return "the settings file was damaged";
        }
    }
    SettingsStore::destroyInstance();
    SettingsStore* store = SettingsStore::getInstance();
    const std::string undoText = store->getStringForKey("KEY_LOAD", "");
    const std::string text = store->getStringForKey(GameStore::kPosition, "");
    if (undoText.empty()) {
        if (!text.empty()) return "a position without its undo point";
        ++tally.forgotten;
        return "";
    }
    std::vector<StoredCell> undo, left;
    std::string damage = cellsOf(undoText, undo);
    if (!damage.empty()) return "undo point: " + damage;
    damage = cellsOf(text, left);
    if (!damage.empty()) return "position: " + damage;

    ktest::LogCapture log;
    SavedGame resume;
    if (!GameStore::read(resume)) return "the stored game does not read";
    if (log.count("Stored game") != 0) return "reading it found damage";

    // The preview order names exactly the position's preview cells.
    std::vector<int> previews;
    for (size_t i = 0; i < left.size(); ++i) {
        if (left[i].type == NEXT) previews.push_back(static_cast<int>(i));
    }
    std::vector<int> order;
    const Variant stored =
        JSONUtils::gI()->valueFromString(store->getStringForKey(GameStore::kPositionNext, ""));
    if (stored.getType() != Variant::Type::VECTOR) return "no preview order";
    for (const Variant& v : stored.asVector()) order.push_back(v.asInt());
    if (!resume.hasLeft) return "the position was not taken";
    GameModel game;
    game.load(resume.undoPoint.record, resume.undoPoint.score, resume.undoPoint.playTime);
    game.resumeAt(resume.left.record, resume.left.previews, resume.left.score, resume.left.playTime,
                  resume.canUndo);
    if (order != game.position().previews) return "the preview order was not taken whole";
    std::sort(order.begin(), order.end());
    if (order != previews) return "the preview order names other cells";
    if (previews.size() > 3) return "more than three preview balls";

    const SavedGame::Stored& a = resume.undoPoint;
    const SavedGame::Stored& b = resume.left;
    if (b.playTime < a.playTime) return "the clock runs back from the undo point";
    if (!resume.canUndo) {
        ++tally.unmoved;
        for (size_t i = 0; i < undo.size(); ++i) {
            if (undo[i].type != left[i].type ||
                (undo[i].type != EMPTY && undo[i].num != left[i].num)) {
                return "without undo, the position is not its undo point";
            }
        }
        if (a.score != b.score) return "without undo, the score is not the undo point's";
        return "";
    }
    // One move: either nothing was removed and every preview ball grew (one may have been lost
    // to a full board), or a line of five or more went and scored.
    ++tally.moved;
    const int grown = count(undo, BALL) + count(undo, NEXT);
    const int gain = b.score - a.score;
    if (gain < 0) return "the score runs back";
    if (gain == 0) {
        if (count(left, BALL) != grown && count(left, BALL) != grown - 1) {
            return "balls appeared or went without a line";
        }
    } else if (gain < 5 || count(left, BALL) > grown - 5) {
        return "a score without a line of five";
    }
    return "";
}

}  // namespace

TEST(CrashTest, KilledAtRandomMomentsTheStoredGameReadsWholeAndResumes) {
    const std::string dir = ktest::Harness::makeTempDir("kovrat-crash-");
    ASSERT_FALSE(dir.empty());
    std::mt19937 rng(20261224);
    Tally tally;
    {
        // Scores are read through the device identifier of the same directory.
        HeadlessEngine engine(360, 640, dir, KOVRAT_SOURCE_RESOURCES);
        for (int kill = 0; kill < kKills; ++kill) {
            SCOPED_TRACE(kill);
            // The store holds the folder while it lives: it goes before each child starts.
            SettingsStore::destroyInstance();
            Child child = spawn(dir, static_cast<uint32_t>(rng()));
            ASSERT_GT(child.pid, 0);
            const std::string answer = nextLine(child);
            // Some kills are timed from the resume, the others from a move the child has told
            // is on disk: on a slow machine kills timed from the resume alone may all fall
            // before the first move is stored.
            const int movesFirst = static_cast<int>(rng() % 3);
            std::string told = "stored";
            for (int i = 0; i < movesFirst && told == "stored"; ++i) told = nextLine(child);
            usleep(static_cast<useconds_t>(rng() % (kLongestWaitMs * 1000)));
            ::kill(child.pid, SIGKILL);
            int status = 0;
            waitpid(child.pid, &status, 0);
            close(child.out);
            ASSERT_EQ(answer.rfind("ok", 0), 0u) << answer;
            ASSERT_EQ(told, "stored");
            ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself";
            const std::string failure = checkStored(dir, tally);
            ASSERT_EQ(failure, "");
        }
        // The last kill's game resumes as well.
        SettingsStore::destroyInstance();
        Child last = spawn(dir, 1);
        const std::string answer = nextLine(last);
        ::kill(last.pid, SIGKILL);
        waitpid(last.pid, nullptr, 0);
        close(last.out);
        EXPECT_EQ(answer.rfind("ok", 0), 0u) << answer;
    }
    std::printf(
        "crash test: %d kills; stored as the undo point %d, one move on %d, "
        "after a game over %d\n",
        kKills, tally.unmoved, tally.moved, tally.forgotten);
    EXPECT_GT(tally.moved, 0);
    EXPECT_GT(tally.unmoved, 0);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

namespace {

// A stored game one move from a full board, as an older copy stores it (no count, no identity):
// cell 0 onto the preview ball of cell 1 fills it.
void storeNearlyFullGame() {
    VariantVector record;
    for (int i = 0; i < 81; ++i) {
        // Neighbours along every line differ, so there is no run anywhere.
        const int colour = (i / 9 + 2 * (i % 9)) % 8;
        const int type = (i == 1 || i == 40 || i == 80) ? NEXT : BALL;
        record.push_back(Variant(VariantMap{{"TYPE", Variant(type)}, {"NUM", Variant(colour)}}));
    }
    SettingsStore* store = SettingsStore::getInstance();
    store->setStringForKey("KEY_LOAD", JSONUtils::gI()->JSONStringFromArray(record));
    store->setIntegerForKey("KEY_LOAD_TIME", 100);
    AppUtil::getInstance()->saveScore(40, "KEY_CURSCORE");
    store->flush();
    SettingsStore::destroyInstance();
}

// The records in the folder's history.
size_t recordsIn(const std::string& dir) {
    std::string text;
    std::vector<GameRecord> games;
    GameHistory::Earlier earlier;
    std::string why;
    if (FileUtils::readWholeFile(dir + GameHistory::kFileName, text) != 0) return 0;
    return GameHistory::fromText(text, games, earlier, why) ? games.size() : 0;
}

}  // namespace

// One game, finished by children one after another: each run of children is one game a player
// finished (perhaps more than once, after an undo), killed where the two writes of its end meet.
// However it went, the history holds it once.
TEST(CrashTest, AFinishedGameIsRecordedOnceWhereverTheKillFalls) {
    const struct {
        const char* what;
        std::vector<const char*> children;  // how each child finishes, in turn
    } cases[] = {
        {"no kill", {"none"}},
        {"killed before the history is written", {"before-history", "none"}},
        {"killed between the history and the settings", {"between", "none"}},
        {"undone under the panel and finished again", {"undo", "none"}},
        {"undone, then killed between the two writes", {"undo", "between", "none"}},
        {"killed between the two writes twice", {"between", "between", "none"}},
    };
    int finished = 0;
    size_t recorded = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = ktest::Harness::makeTempDir("kovrat-crash-");
        ASSERT_FALSE(dir.empty());
        {
            HeadlessEngine engine(360, 640, dir, KOVRAT_SOURCE_RESOURCES);
            storeNearlyFullGame();
            for (const char* how : c.children) {
                SCOPED_TRACE(how);
                SettingsStore::destroyInstance();
                if (!GameStore::hasStoredGame()) break;  // let go already: nothing to finish
                SettingsStore::destroyInstance();
                Child child = spawn(dir, 7, how);
                ASSERT_GT(child.pid, 0);
                const std::string answer = nextLine(child);
                const std::string rest = restOf(child);
                int status = 0;
                waitpid(child.pid, &status, 0);
                close(child.out);
                ASSERT_EQ(answer.rfind("ok", 0), 0u) << answer;
                const bool killed =
                    std::string(how) == "before-history" || std::string(how) == "between";
                EXPECT_EQ(WIFSIGNALED(status), killed) << rest;
                if (!killed) {
                    EXPECT_EQ(rest, "finished\n");
                }
            }
            SettingsStore::destroyInstance();
            EXPECT_FALSE(GameStore::hasStoredGame()) << "the finished game is let go";
            SettingsStore::destroyInstance();
        }
        ++finished;
        const size_t records = recordsIn(dir);
        EXPECT_EQ(records, 1u);
        recorded += records;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::printf("crash test: %zu games recorded for %d finished\n", recorded, finished);
    EXPECT_EQ(recorded, static_cast<size_t>(finished));
}
