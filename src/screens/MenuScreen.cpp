// The menu screen's layout and its buttons.
#include "screens/MenuScreen.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/runtime/TransitionSlideInR.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "game/PlayScreen.h"
#include "services/AppUtil.h"
#include "services/SoundManager.h"

using namespace kovrat;

MenuScreen* MenuScreen::create() {
    auto* screen = new MenuScreen();
    if (!screen->init()) {
        delete screen;
        return nullptr;
    }
    screen->autorelease();
    return screen;
}

Scene* MenuScreen::createScene() {
    Scene* scene = Scene::create();
    if (MenuScreen* screen = MenuScreen::create()) scene->addChild(screen);
    return scene;
}

MenuScreen::~MenuScreen() = default;

bool MenuScreen::init() {
    // The window is measured here, before anything is placed.
    AppUtil::getInstance();
    if (!Layer::init()) return false;
    const Extent2 visible = Director::getInstance()->getVisibleSize();
    const float vw = visible.width, vh = visible.height, sy = AppUtil::scaleY;
    AppUtil::curScreen = this;

    Sprite* background = Sprite::create("res/bg.png");
    background->setPosition(vw / 2, vh / 2);
    AppUtil::setScale(background, SCALE_XY);
    addChild(background, 0);

    Sprite* demo = Sprite::create("res/demo.png");
    demo->setPosition(vw / 2, 960 * sy);
    AppUtil::setScale(demo, SCALE_MIN);
    addChild(demo, 0);

    auto button = [this](const char* picture, float x, float y, const Point2& anchor,
                         void (MenuScreen::*handler)(Ref*)) {
        Button* b = Button::create(picture);
        b->setAnchorPoint(anchor);
        b->setPosition(x, y);
        AppUtil::setScale(b, SCALE_MIN);
        b->addClickEventListener([this, handler](Ref* sender) { (this->*handler)(sender); });
        addChild(b, 0);
        return b;
    };
    const Point2 centre(0.5f, 0.5f);
    button("res/btn_newgame.png", vw / 2, 640 * sy, centre, &MenuScreen::clickNewGame);
    resumeButton = button("res/btn_resume.png", vw / 2, 510 * sy, centre, &MenuScreen::clickResume);
    const float rw = resumeButton->getBoundingBox().size.width;
    button("res/btn_share.png", vw / 2 - rw / 2, 380 * sy, Point2(0.0f, 0.5f), &MenuScreen::clickShare);
    button("res/btn_rate.png", vw / 2 + rw / 2, 380 * sy, Point2(1.0f, 0.5f), &MenuScreen::clickRate);
    button("res/btn_exit.png", vw / 2, 240 * sy, centre, &MenuScreen::clickExit);
    return true;
}

void MenuScreen::onEnter() {
    AbstractScreen::onEnter();
    AppUtil::curScreen = this;
    const std::string stored = SettingsStore::getInstance()->getStringForKey("KEY_LOAD", "");
    const bool canResume = !stored.empty();
    resumeButton->setEnabled(canResume);
    resumeButton->setOpacity(canResume ? 255 : 200);
}

void MenuScreen::openPlayScreen(bool resume) {
    PlayScreen::isLoad = resume;
    SoundManager::gI()->playSound("sound/click.wav");
    Director::getInstance()->pushScene(TransitionSlideInR::create(0.2f, PlayScreen::createScene()));
}

void MenuScreen::clickNewGame(Ref*) { openPlayScreen(false); }

void MenuScreen::clickResume(Ref*) { openPlayScreen(true); }

void MenuScreen::clickShare(Ref*) { shareFb(); }

void MenuScreen::clickRate(Ref*) { goToStore(KOVRAT_APP_ID); }

void MenuScreen::clickExit(Ref*) { Director::getInstance()->end(); }
