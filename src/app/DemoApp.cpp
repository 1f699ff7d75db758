// The first scene: background, title picture and one animated ball.
#include "app/DemoApp.h"

#include "engine/actions/RepeatForever.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/runtime/AudioOutput.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace kovrat {

// Builds one fixed scene at launch and hands it to the Director; the two other callbacks pause and
// resume the animation and the music together. A view is made only when none is installed yet, and
// the design resolution is set before the visible size is read, since the sprites are placed by
// fractions of that size.
bool DemoApp::applicationDidFinishLaunching() {
    Director* d = Director::getInstance();
    if (!d->getView()) d->setView(View::create("Kovrat"));
    d->setDesignResolutionSize(720, 1280, ResolutionPolicy::FIXED_WIDTH);
    d->setAnimationInterval(1.0f / 60);
    Extent2 size = d->getVisibleSize();
    Scene* scene = Scene::create();
    Sprite* bg = Sprite::create("res/bg.png");
    bg->setPosition(size.width / 2, size.height / 2);
    // A picture of zero width would make the scale a division by zero. Each axis gets its own
    // factor, so the background covers the screen even if its proportions change.
    if (bg->getContentSize().width > 0) {
        bg->setScale(size.width / bg->getContentSize().width, size.height / bg->getContentSize().height);
    }
    scene->addChild(bg);
    Sprite* title = Sprite::create("res/demo.png");
    title->setPosition(size.width / 2, size.height * 0.65f);
    scene->addChild(title);
    Sprite* ball = Sprite::create("res/skin1/4-hd.png");
    ball->setPosition(size.width / 2, size.height * 0.3f);
    ball->setScale(2.0f);
    // One round takes 1.2 s, stretching wide and then tall, 0.2 either side of the resting scale
    // of 2.
    ball->runAction(RepeatForever::create(
        Sequence::create({ScaleTo::create(0.6, 2.2f, 1.8f), ScaleTo::create(0.6, 1.8f, 2.2f)})));
    scene->addChild(ball);
    d->runWithScene(scene);
    return true;
}

void DemoApp::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
    AudioOutput::getInstance()->pauseBackgroundMusic();
}

void DemoApp::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
    AudioOutput::getInstance()->resumeBackgroundMusic();
}

}  // namespace kovrat
