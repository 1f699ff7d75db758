// Start-up of the game: a 720 × 1280 portrait design, 60 frames a second, the menu first.
#include "app/GameApp.h"

#include "engine/runtime/AudioOutput.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "game/PlayScreen.h"
#include "screens/MenuScreen.h"

using namespace kovrat;

void GameApp::initGLContextAttrs() {
    ContextAttrs attrs;
    attrs.redBits = attrs.greenBits = attrs.blueBits = attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    View::setContextAttrs(attrs);
}

bool GameApp::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    if (!director->getView()) director->setView(View::create("My Game"));
    director->setDesignResolutionSize(720, 1280, ResolutionPolicy::FIXED_WIDTH);
    director->setAnimationInterval(1.0f / 60);
    director->runWithScene(MenuScreen::createScene());
    if (startSeed_) {
        PlayScreen::nextSeed = startSeed_;
        director->pushScene(PlayScreen::createScene());
    }
    return true;
}

void GameApp::applicationDidEnterBackground() {
    // The clock stops with the frame loop; a game that never comes back keeps it.
    if (PlayScreen* play = PlayScreen::gI()) play->storeClock();
    Director::getInstance()->stopAnimation();
    AudioOutput::getInstance()->pauseBackgroundMusic();
}

void GameApp::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
    AudioOutput::getInstance()->resumeBackgroundMusic();
}
