// Start-up of the game: a 720 × 1280 portrait design, 60 frames a second, the menu first.
#include "app/GameApp.h"

#include <algorithm>

#include "engine/runtime/AudioOutput.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/runtime/View.h"
#include "engine/scene/Scene.h"
#include "screens/HelpOverlay.h"
#include "screens/MenuScreen.h"
#include "screens/NewGameQuestion.h"
#include "screens/PlayScreen.h"
#include "screens/ToolTip.h"
#include "services/GameOptions.h"

using namespace kovrat;

void GameApp::initGLContextAttrs() {
    ContextAttrs attrs;
    attrs.redBits = attrs.greenBits = attrs.blueBits = attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    View::setContextAttrs(attrs);
}

float GameApp::visibleHeightFor(float fittedHeight) {
    float h = std::clamp(fittedHeight, kSquarestHeight, kTallestHeight);
    if (h > kTabletHeight && h < kFullBarsHeight) h = kTabletHeight;
    return h;
}

void GameApp::setUpDisplay(Director* director) {
    director->setDesignResolutionSize(720, 1280, ResolutionPolicy::FIXED_WIDTH);
    director->setVisibleHeightRule(&GameApp::visibleHeightFor);
    // The background art, dimmed, frames the layout in a window of another shape.
    director->setBackdrop("res/bg.png", Color4B(150, 150, 165, 255));
    director->setAnimationInterval(1.0f / 60);
}

bool GameApp::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    if (!director->getView()) director->setView(View::create("My Game"));
    setUpDisplay(director);
    ToolTip::install();
    Scene* menu = MenuScreen::createScene();
    director->runWithScene(menu);
    if (demo_) {
        // The demo (of the seed's game) over the menu, which it gives way to.
        MenuScreen::startDemo(startSeed_);
    } else if (startSeed_) {
        // Straight on the seed's game, over the menu; a stored game is not given up unasked.
        NewGameQuestion::openPlayScreen(menu, startSeed_, false);
    } else if (rulesOnFirstStart_) {
        SettingsStore* store = SettingsStore::getInstance();
        if (!store->getBoolForKey(kRulesShownKey, false)) {
            HelpOverlay::show(menu, HelpOverlay::Page::Rules);
            store->setBoolForKey(kRulesShownKey, true);
            store->flush();
        }
    }
    return true;
}

void GameApp::applicationDidEnterBackground() {
    // The clock stops with the frame loop; a game that never comes back keeps it.
    if (PlayScreen* play = PlayScreen::gI()) play->storeClock();
    Director::getInstance()->stopAnimation();
    AudioOutput::getInstance()->pauseBackgroundMusic();
}

void GameApp::applicationFocusChanged(bool focused) {
    if (focused || !GameOptions::getPauseWhenAway()) return;
    PlayScreen* play = PlayScreen::gI();
    // A finished game has no clock left to stop, and its panel stays as it is.
    if (!play || !play->isRunning() || play->phase() == PlayScreen::Phase::Over) return;
    play->command(PlayScreen::Command::of(PlayScreen::Command::Kind::Pause));
}

void GameApp::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
    AudioOutput::getInstance()->resumeBackgroundMusic();
}
