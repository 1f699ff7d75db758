// The started game of the screen tests.
#include "ScreenFixture.h"

#include <cstdio>

#include "engine/base/Variant.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/ui/CheckBox.h"
#include "json/JSONUtils.h"
#include "screens/ConfirmPanel.h"
#include "services/AppUtil.h"
#include "services/GameHistory.h"

using namespace kovrat;

// Drives a started game for the screen tests, from launch to the move that fills the board. The
// constructor prepares the harness and the platform but starts no application; launch() does that,
// and the finders and taps then look at the running scene afresh on each call. A stored game is
// written before launch() and resumed from the menu. A failed ASSERT ends only the helper it
// stands in, so a caller that goes on has to check for itself.
ScreenTest::ScreenTest(int width, int height) : h(width, height) {
    platform = std::make_unique<ktest::RecordingPlatform>();
}

ScreenTest::~ScreenTest() {
    // The application goes first, while the Director, the platform and the harness still exist.
    app.reset();
    Director::getInstance()->reset();
}

void ScreenTest::launch() {
    app = std::make_unique<GameApp>();
    ASSERT_TRUE(app->launch());
    h.frames(1);
}

void ScreenTest::restartProgram() {
    app.reset();
    h.restart();
    launch();
}

MenuScreen* ScreenTest::menu() const {
    Scene* s = running();
    if (!s) return nullptr;
    for (Node* child : s->getChildren()) {
        if (auto* m = dynamic_cast<MenuScreen*>(child)) return m;
    }
    return nullptr;
}

PlayScreen* ScreenTest::play() const {
    Scene* s = running();
    if (!s) return nullptr;
    for (Node* child : s->getChildren()) {
        if (auto* p = dynamic_cast<PlayScreen*>(child)) return p;
    }
    return nullptr;
}

int ballsOn(const PlayScreen* p) {
    int n = 0;
    for (LineCell* c : probeOf(p).cells()) n += c->getType() == BALL;
    return n;
}

void ScreenTest::tapButton(const std::string& picture) {
    Button* b = ktest::findButton(running(), picture);
    ASSERT_NE(b, nullptr) << "no button " << picture << " on screen";
    h.tapNode(b);
}

void ScreenTest::tapCell(int index) {
    PlayScreen* p = play();
    ASSERT_NE(p, nullptr);
    // at() throws on an index outside the board instead of reading past its end.
    LineCell* cell = probeOf(p).cells().at(static_cast<size_t>(index));
    // The cell's position is in its parent's space, so the parent converts it, not the cell.
    Point2 world = cell->getParent()->convertToWorldSpace(cell->getPosition());
    h.tap(world.x, world.y);
}

void ScreenTest::tapSoundSwitch() {
    CheckBox* c = ktest::findCheckBox(running());
    ASSERT_NE(c, nullptr) << "no sound switch on screen";
    h.tapNode(c);
}

void ScreenTest::startNewGame() {
    tapButton("res/btn_newgame.png");
    // Over a stored game, the question first; yes.
    if (ConfirmPanel* question = ktest::findUnder<ConfirmPanel>(running())) {
        h.tapNode(ktest::findButton(question, "res/btn_newgame.png"));
    }
    h.advance(0.25);
    ASSERT_NE(play(), nullptr);
}

void ScreenTest::storeNearlyFullGame(int score, int best) {
    VariantVector record;
    for (int i = 0; i < 81; ++i) {
        // A step right adds 2 to the colour, a step down 1, a diagonal step 3 or -1; none is a
        // multiple of 8, so % 8 leaves neighbours different. Cell 40 is r 4, c 4: 12 % 8 = 4.
        int r = i / 9, c = i % 9;
        // Neighbours along every line differ, so there is no run anywhere.
        int colour = (r + 2 * c) % 8;
        int type = (i == 1 || i == 40 || i == 80) ? 1 : 2;
        record.push_back(Variant(VariantMap{{"TYPE", Variant(type)}, {"NUM", Variant(colour)}}));
    }
    SettingsStore* store = SettingsStore::getInstance();
    store->setStringForKey("KEY_LOAD", JSONUtils::gI()->JSONStringFromArray(record));
    store->setIntegerForKey("KEY_LOAD_TIME", 100);
    store->flush();
    AppUtil::getInstance()->saveScore(score, "KEY_CURSCORE");
    AppUtil::getInstance()->saveScore(best, "KEY_HIGHSCORE");
}

void ScreenTest::resumeNearlyFullGame(int score, int best) {
    storeNearlyFullGame(score, best);
    launch();
    tapButton("res/btn_resume.png");
    h.advance(0.25);
    ASSERT_NE(play(), nullptr);
    ASSERT_EQ(probeOf(play()).score(), score);
}

void ScreenTest::finishGame(int score, int best) {
    resumeNearlyFullGame(score, best);
    // Without this the taps would go on after a failed resume, with perhaps no play screen to
    // probe.
    if (HasFatalFailure()) return;
    tapCell(0);
    tapCell(1);  // onto the preview ball beside it
    h.advance(0.2);
    ASSERT_TRUE(probeOf(play()).boardFull());
    ASSERT_NE(probeOf(play()).panel(), nullptr);
}

void ScreenTest::TearDownGame() {
    app.reset();
    h.restart();
    // Then a first start: nothing stored, and nothing read before.
    std::remove((h.dataDir() + SettingsStore::kFileName).c_str());
    std::remove((h.dataDir() + GameHistory::kFileName).c_str());
    // The files are removed between two restarts, so this run starts with neither the files nor
    // anything read from them. No application is running afterwards; the next game needs launch().
    h.restart();
}
