// A started game in the headless harness: the application launched on the menu, a recording
// platform service, fresh single instances, and helpers that tap where a player would.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/GameApp.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "screens/MenuScreen.h"
#include "screens/PlayScreen.h"
#include "support/Harness.h"
#include "support/PlayProbe.h"
#include "support/RecordingPlatform.h"
#include "support/ScreenDriver.h"

// Full balls on the board.
int ballsOn(const PlayScreen* p);
inline ktest::PlayProbe probeOf(const PlayScreen* p) {
    return ktest::PlayProbe(p);
}

class ScreenTest : public ::testing::Test {
protected:
    explicit ScreenTest(int width = 720, int height = 1280);
    ~ScreenTest() override;

    // Launches the application as the engine does at start-up.
    void launch();
    // As if the program were closed and started again on the same data directory.
    void restartProgram();

    kovrat::Scene* running() const { return kovrat::Director::getInstance()->getRunningScene(); }
    MenuScreen* menu() const;
    PlayScreen* play() const;

    // Taps the button showing the picture, searched in the running scene; fails the test when it
    // is not there.
    void tapButton(const std::string& picture);
    void tapCell(int index);
    void tapSoundSwitch();
    // New game from the menu, and the slide-in over.
    void startNewGame();
    // Stores a game that one move fills: 78 balls and 3 preview balls in a pattern without runs;
    // cell 1 holds a preview ball and cell 0 a ball beside it.
    void storeNearlyFullGame(int score, int best);
    // That game stored and resumed from the menu, its last move still to play.
    void resumeNearlyFullGame(int score, int best);
    // That game resumed from the menu and ended by the move that fills the board.
    void finishGame(int score, int best);

    // Back to a fresh start on an empty data directory, for tests that run several games.
    void TearDownGame();

    ktest::Harness h;
    std::unique_ptr<ktest::RecordingPlatform> platform;
    std::unique_ptr<GameApp> app;
};
