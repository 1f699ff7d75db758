// The menu screen's layout and its buttons.
#include "screens/MenuScreen.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/TransitionSlideInR.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "game/PlayScreen.h"
#include "screens/ScoresScreen.h"
#include "services/AppUtil.h"
#include "services/SoundManager.h"

using namespace kovrat;

namespace {
const char* const kBackground = "res/bg.png";
const char* const kDemo = "res/demo.png";
const char* const kNewGame = "res/btn_newgame.png";
const char* const kResume = "res/btn_resume.png";
const char* const kShare = "res/btn_share.png";
const char* const kRate = "res/btn_rate.png";
const char* const kExit = "res/btn_exit.png";
const char* const kScores = "res/btn_scores.png";
}  // namespace

std::vector<std::string> MenuScreen::pictures() {
    return {kBackground, kDemo, kNewGame, kResume, kShare, kRate, kExit, kScores};
}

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

    Sprite* background = Sprite::create(kBackground);
    background->setPosition(vw / 2, vh / 2);
    AppUtil::setScale(background, SCALE_XY);
    addChild(background, 0);

    Sprite* demo = Sprite::create(kDemo);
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
    button(kNewGame, vw / 2, 640 * sy, centre, &MenuScreen::clickNewGame);
    resumeButton = button(kResume, vw / 2, 510 * sy, centre, &MenuScreen::clickResume);
    const float rw = resumeButton->getBoundingBox().size.width;
    button(kShare, vw / 2 - rw / 2, 380 * sy, Point2(0.0f, 0.5f), &MenuScreen::clickShare);
    button(kRate, vw / 2 + rw / 2, 380 * sy, Point2(1.0f, 0.5f), &MenuScreen::clickRate);
    Button* exit = button(kExit, vw / 2, 240 * sy, centre, &MenuScreen::clickExit);
    // The scores button sits in the exit button's row, halfway between its left edge and the
    // screen's, so the five buttons above keep their places.
    const float exitLeft = vw / 2 - exit->getBoundingBox().size.width / 2;
    button(kScores, exitLeft / 2, 240 * sy, centre, &MenuScreen::clickScores);
    AbstractScreen::onLetter(this, 't', [this] { clickScores(nullptr); });
    return true;
}

void MenuScreen::onEnter() {
    AbstractScreen::onEnter();
    const bool canResume = PlayScreen::hasStoredGame();
    resumeButton->setEnabled(canResume);
    resumeButton->setOpacity(canResume ? 255 : 200);
}

void MenuScreen::openPlayScreen(bool resume) {
    SoundManager::gI()->playSound("sound/click.wav");
    Director::getInstance()->pushScene(
        TransitionSlideInR::create(0.2f, PlayScreen::createScene(resume)));
}

void MenuScreen::clickNewGame(Ref*) {
    openPlayScreen(false);
}

void MenuScreen::clickResume(Ref*) {
    openPlayScreen(true);
}

void MenuScreen::clickShare(Ref*) {
    shareFb();
}

void MenuScreen::clickRate(Ref*) {
    goToStore(KOVRAT_APP_ID);
}

void MenuScreen::clickScores(Ref*) {
    SoundManager::gI()->playSound("sound/click.wav");
    Director::getInstance()->pushScene(TransitionSlideInR::create(0.2f, ScoresScreen::createScene()));
}

void MenuScreen::clickExit(Ref*) {
    Director::getInstance()->end();
}
