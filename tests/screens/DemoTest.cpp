// The demo: the menu left alone opens it, it plays the solver's moves by itself, any input brings
// the menu back, and nothing of its games is stored or recorded; `--demo --seed N` plays that
// seed.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "ScreenFixture.h"
#include "app/CommandLine.h"
#include "engine/runtime/Keys.h"
#include "engine/runtime/SettingsStore.h"
#include "screens/DemoScreen.h"
#include "screens/HelpOverlay.h"
#include "screens/OptionsPanel.h"
#include "services/GameHistory.h"
#include "support/BoardText.h"

using namespace kovrat;

namespace {

DemoScreen* demoOn(Scene* scene) {
    if (!scene) return nullptr;
    for (Node* child : scene->getChildren()) {
        if (auto* d = dynamic_cast<DemoScreen*>(child)) return d;
    }
    return nullptr;
}

// Frames at the demo's pace while the solver thinks on its thread, in real time, until it has
// played that many moves (at most a few thousand frames).
void watch(ktest::Harness& h, const DemoScreen* demo, int moves) {
    for (int i = 0; i < 20000 && demo->movesPlayed() < moves; ++i) {
        h.frames(1);
        if (i % 4 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// What the data directory holds: names and sizes.
std::vector<std::pair<std::string, uintmax_t>> filesIn(const std::string& dir) {
    std::vector<std::pair<std::string, uintmax_t>> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        out.emplace_back(e.path().filename().string(), e.is_regular_file() ? e.file_size() : 0);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST_F(ScreenTest, TheMenuLeftAloneShowsTheDemoAndAnyInputEndsIt) {
    launch();
    ASSERT_NE(menu(), nullptr);
    // Input now and then keeps it away.
    for (int i = 0; i < 3; ++i) {
        h.advance(MenuScreen::kDemoAfterSeconds - 5);
        h.hover(100 + 10 * i, 100);
    }
    EXPECT_EQ(demoOn(running()), nullptr);
    h.advance(MenuScreen::kDemoAfterSeconds + 1.5);
    DemoScreen* demo = demoOn(running());
    ASSERT_NE(demo, nullptr);
    const auto files = filesIn(h.dataDir());

    watch(h, demo, 6);
    EXPECT_GE(demo->movesPlayed(), 6);
    // Every move the solver chose was one the rules took.
    EXPECT_EQ(demo->session().tally().moves, demo->movesPlayed());
    // Nothing was stored and nothing recorded.
    EXPECT_EQ(filesIn(h.dataDir()), files);
    EXPECT_TRUE(SettingsStore::getInstance()->getStringForKey("KEY_LOAD", "").empty());
    EXPECT_TRUE(GameHistory::getInstance()->games().empty());

    // A key: the menu is back, and waits its thirty seconds again.
    h.pressKey(keyOf('x'));
    h.frames(2);
    EXPECT_EQ(demoOn(running()), nullptr);
    ASSERT_NE(menu(), nullptr);
    h.advance(MenuScreen::kDemoAfterSeconds - 3);
    EXPECT_EQ(demoOn(running()), nullptr);
    h.advance(4.5);
    demo = demoOn(running());
    ASSERT_NE(demo, nullptr);

    // A tap, a click of the right button, or the pointer moved away: the same.
    struct Input {
        const char* name;
        std::function<void()> send;
    };
    const Input inputs[] = {
        {"a tap", [&] { h.tap(360, 640); }},
        {"the right button", [&] { h.rightClick(360, 640); }},
        {"the pointer moved",
         [&] {
             h.hover(300, 600);
             h.hover(300 + 2 * DemoScreen::kPointerSlack, 600);
         }},
    };
    for (const Input& in : inputs) {
        SCOPED_TRACE(in.name);
        if (!demoOn(running())) {
            MenuScreen::startDemo();
            h.frames(2);
        }
        ASSERT_NE(demoOn(running()), nullptr);
        in.send();
        h.frames(2);
        EXPECT_EQ(demoOn(running()), nullptr);
        EXPECT_NE(menu(), nullptr);
    }
}

TEST_F(ScreenTest, TheDemoOfASeedDealsThatSeedsGame) {
    launch();
    MenuScreen::startDemo(4242u);
    h.frames(2);
    DemoScreen* demo = demoOn(running());
    ASSERT_NE(demo, nullptr);
    GameModel model;
    SeededRandom random(4242);
    model.deal(random);
    EXPECT_EQ(ktest::textOf(demo->session().game().position().cells),
              ktest::textOf(model.position().cells));
    EXPECT_EQ(demo->session().tally().seed, std::optional<uint32_t>(4242u));
    // The pointer resting where it is does not stop it.
    h.hover(200, 200);
    h.hover(201, 201);
    watch(h, demo, 3);
    EXPECT_EQ(demoOn(running()), demo);
    EXPECT_GE(demo->movesPlayed(), 3);
}

TEST(DemoStart, TheCommandLineAsksForTheDemoOfASeed) {
    const kovrat::CommandLine c = kovrat::CommandLine::parse({"--demo", "--seed", "12"});
    EXPECT_TRUE(c.error.empty()) << c.error;
    EXPECT_TRUE(c.demo);
    EXPECT_EQ(c.seed, std::optional<uint32_t>(12u));
    EXPECT_FALSE(kovrat::CommandLine::parse({"--demo", "--solve"}).error.empty());
    EXPECT_FALSE(kovrat::CommandLine::parse({"--demo", "--scores"}).error.empty());
    // The help says how long the menu waits.
    for (const kovrat::CommandLine::Option& o : kovrat::CommandLine::options()) {
        if (std::string(o.name) != "--demo") continue;
        EXPECT_NE(
            std::string(o.help).find(std::to_string(MenuScreen::kDemoAfterSeconds) + " seconds"),
            std::string::npos);
    }
}

// A panel the player has open on the menu (the rules of a first start, the options) is being read:
// the demo waits until it is closed, then its thirty seconds.
TEST_F(ScreenTest, TheDemoNeverStartsOverAnOpenPanel) {
    struct Panel {
        const char* name;
        std::function<ModalLayer*(Node*)> open;
    };
    const Panel panels[] = {
        {"the rules", [](Node* menu) { return HelpOverlay::show(menu); }},
        {"the options", [](Node* menu) { return OptionsPanel::show(menu); }},
        {"the rules over the scene",
         [](Node* menu) { return HelpOverlay::show(menu->getParent()); }},
    };
    for (const Panel& p : panels) {
        SCOPED_TRACE(p.name);
        launch();
        ASSERT_NE(menu(), nullptr);
        ModalLayer* panel = p.open(menu());
        ASSERT_NE(panel, nullptr);
        h.advance(2 * MenuScreen::kDemoAfterSeconds + 2);
        EXPECT_EQ(demoOn(running()), nullptr);
        panel->close();
        h.frames(2);
        h.advance(MenuScreen::kDemoAfterSeconds + 1.5);
        EXPECT_NE(demoOn(running()), nullptr);
        TearDownGame();
    }
}
