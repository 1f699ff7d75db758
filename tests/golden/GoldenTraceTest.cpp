// Fifty seeded games played by the bot through the play screen, one line per turn: the board, the
// preview balls in order, the score, the stored game, the random draws and the sounds. The lines
// are compared with the traces kept under tests/data/golden/, so any change of what a player, a
// stored file or the random sequence sees shows up here. KOVRAT_RECORD_GOLDEN=1 rewrites them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "screens/PlayScreen.h"
#include "services/AppUtil.h"
#include "services/GameOptions.h"
#include "support/Bot.h"
#include "support/Harness.h"
#include "support/PlayProbe.h"

using namespace kovrat;

namespace {

constexpr int kGames = 50;
constexpr int kSlices = 5;
// Every so many turns the move is taken back and the bot plays on from there.
constexpr int kUndoEvery = 9;
// A small window: the same frames, far fewer pixels.
constexpr int kWidth = 90, kHeight = 160;

uint64_t fnv1a(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// What the player sees and what is stored, in one line.
class Tracer {
public:
    Tracer(ktest::Harness& h, PlayScreen* screen) : h_(h), probe_(screen) {}

    std::string line(const std::string& what) {
        std::ostringstream out;
        // What the cells show; the rules hold the same.
        const ktest::BoardText shown = probe_.shownBoard();
        EXPECT_EQ(shown, probe_.board()) << what;
        out << what << " b=";
        for (const std::string& row : shown) out << row;
        out << " p=";
        for (int cell : probe_.previews()) {
            out << cell << ':' << probe_.game().position().at(cell).colour << ',';
        }
        out << " top=";
        for (int colour : probe_.previewColours()) out << colour;
        out << " s=" << probe_.score() << '/' << probe_.scoreText();
        out << " c=" << probe_.playTime() << '/' << probe_.timeText();
        out << " sel=" << probe_.selected();
        SettingsStore* store = SettingsStore::getInstance();
        const std::string stored = store->getStringForKey("KEY_LOAD", "");
        out << " st=" << std::hex << fnv1a(stored) << std::dec << '/' << stored.size();
        out << " lt=" << store->getIntegerForKey("KEY_LOAD_TIME", -1);
        // The scores are stored scrambled with the device's identifier: compared by value.
        out << " cs=" << AppUtil::getInstance()->getHighScore("KEY_CURSCORE", -1);
        out << " hs=" << AppUtil::getInstance()->getHighScore("KEY_HIGHSCORE", -1);
        out << " r=" << (Random::drawCount() - draws_);
        draws_ = Random::drawCount();
        out << " snd=";
        for (const std::string& s : h_.sounds()) out << s.substr(s.rfind('/') + 1) << ',';
        h_.clearSounds();
        out << " over=" << (probe_.gameOverShown() ? 1 : 0);
        out << '\n';
        return out.str();
    }

private:
    ktest::Harness& h_;
    ktest::PlayProbe probe_;
    uint64_t draws_ = 0;
};

// At a chosen move speed and motion: the rules, the draws and what is stored do not change with
// them, and the frames waited for each move are those of the normal speed.
std::string playGame(uint32_t seed, bool greedy, MoveSpeed speed = MoveSpeed::NORMAL,
                     bool reducedMotion = false) {
    ktest::Harness h(kWidth, kHeight, seed);
    if (speed != MoveSpeed::NORMAL) GameOptions::setMoveSpeed(speed);
    if (reducedMotion) GameOptions::setReducedMotion(true);
    h.runScene(PlayScreen::createScene());
    PlayScreen* screen = PlayScreen::gI();
    ktest::PlayProbe probe(screen);
    Tracer tracer(h, screen);
    std::string trace = "game " + std::to_string(seed) + "\n";
    trace += tracer.line("deal");

    ktest::Bot bot(seed);
    std::mt19937 rng(seed);
    const double frame = Director::getInstance()->getAnimationInterval();
    auto tapIndex = [&](int index) {
        LineCell* c = probe.cell(index);
        Point2 p = c->getParent()->convertToWorldSpace(c->getPosition());
        h.tap(p.x, p.y);
    };
    for (int turn = 1; turn <= 400 && !screen->isBoardFull(); ++turn) {
        ktest::BotMove m = greedy ? ktest::seekLines(probe.game(), rng) : bot.pick(probe.game());
        if (m.steps == 0) {
            trace += "stuck\n";
            break;
        }
        tapIndex(m.from);
        tapIndex(m.to);
        h.frames(static_cast<int>(
            std::ceil(m.steps * GameOptions::stepSecondsFor(MoveSpeed::NORMAL) / frame)));
        std::ostringstream what;
        what << "t" << turn << ' ' << m.from << '-' << m.to << '/' << m.steps;
        trace += tracer.line(what.str());
        // Not under the game-over panel, whose buttons lie over the board.
        if (turn % kUndoEvery == 0 && !screen->isBoardFull()) {
            screen->clickUndo(nullptr);
            trace += tracer.line("undo");
        }
    }
    return trace;
}

// The traces of a slice of games against the file that holds them.
void compareWithRecorded(const std::string& name, const std::string& trace) {
    const std::string path = std::string(KOVRAT_TEST_DATA) + "/golden/" + name + ".txt";
    if (std::getenv("KOVRAT_RECORD_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << trace;
        GTEST_SKIP() << "recorded " << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "no trace at " << path;
    std::stringstream recorded;
    recorded << in.rdbuf();
    // Line by line, so that a difference names its game and turn.
    std::istringstream want(recorded.str()), got(trace);
    std::string w, g, game;
    int lineNo = 0;
    while (true) {
        const bool hw = static_cast<bool>(std::getline(want, w));
        const bool hg = static_cast<bool>(std::getline(got, g));
        ++lineNo;
        if (!hw && !hg) break;
        if (hw && w.rfind("game ", 0) == 0) game = w;
        ASSERT_EQ(hw ? w : "<end>", hg ? g : "<end>") << game << ", line " << lineNo;
    }
}

class GoldenTrace : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(GoldenTrace, SeededGamesPlayAsRecorded) {
    const int games = kGames / kSlices;
    const int first = GetParam() * games + 1;
    std::string trace;
    for (int seed = first; seed < first + games; ++seed)
        trace += playGame(static_cast<uint32_t>(seed), false);
    compareWithRecorded("games-" + std::to_string(first) + "-" + std::to_string(first + games - 1),
                        trace);
}

TEST(GoldenTraceLines, GamesThatSeekLinesPlayAsRecorded) {
    std::string trace;
    for (uint32_t seed = 101; seed <= 110; ++seed) trace += playGame(seed, true);
    compareWithRecorded("lines-101-110", trace);
}

TEST(GoldenTraceSpeeds, FastAndInstantMovesPlayAsRecorded) {
    if (std::getenv("KOVRAT_RECORD_GOLDEN")) GTEST_SKIP() << "recorded at the normal speed only";
    struct Case {
        const char* name;
        MoveSpeed speed;
        bool reducedMotion;
    };
    for (const Case& c : {Case{"fast", MoveSpeed::FAST, false},
                          Case{"instant, reduced motion", MoveSpeed::INSTANT, true}}) {
        SCOPED_TRACE(c.name);
        std::string lines, games;
        for (uint32_t seed = 101; seed <= 110; ++seed)
            lines += playGame(seed, true, c.speed, c.reducedMotion);
        compareWithRecorded("lines-101-110", lines);
        for (uint32_t seed = 1; seed <= 10; ++seed)
            games += playGame(seed, false, c.speed, c.reducedMotion);
        compareWithRecorded("games-1-10", games);
    }
}

INSTANTIATE_TEST_SUITE_P(FiftyGames, GoldenTrace, ::testing::Range(0, kSlices));
