// The play screen's life: building it (background, bars, board layer, touch and back-key
// listeners), entering it (load or deal, start the clock) and letting it go.
#include "engine/backend/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListener.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/BoardMarks.h"
#include "game/PlayScreen.h"
#include "screens/ScreenPictures.h"
#include "services/AppUtil.h"

using namespace kovrat;

PlayScreen* PlayScreen::instance = nullptr;

namespace {
const char* const kClockKey = "updateTime";
}  // namespace

// No scene without its screen: an empty scene pushed by the menu would leave the player stuck.
Scene* PlayScreen::createScene(bool resume) {
    PlayScreen* screen = PlayScreen::create(resume);
    if (!screen) return nullptr;
    Scene* scene = Scene::create();
    if (scene) scene->addChild(screen);
    return scene;
}

PlayScreen* PlayScreen::create(bool resume) {
    auto* screen = new PlayScreen(resume);
    if (!screen->init()) {
        delete screen;
        return nullptr;
    }
    screen->autorelease();
    return screen;
}

PlayScreen::~PlayScreen() {
    // The screen holds its own reference to each listener, so these pointers stay good even when
    // the dispatcher has let go of the listeners first.
    EventDispatcher* dispatcher = EventDispatcher::getInstance();
    if (touchListener) dispatcher->removeEventListener(touchListener);
    if (backListener) dispatcher->removeEventListener(backListener);
    if (keyListener) dispatcher->removeEventListener(keyListener);
    if (mouseListener) dispatcher->removeEventListener(mouseListener);
    safeRelease(touchListener);
    safeRelease(backListener);
    safeRelease(keyListener);
    safeRelease(mouseListener);
    if (instance == this) instance = nullptr;
}

bool PlayScreen::init() {
    if (!AbstractScreen::init()) return false;
    // The layout below needs the window measured; the menu does that first in the game, but a
    // play screen must not depend on it.
    AppUtil::getInstance();
    instance = this;
    visibleSize = Director::getInstance()->getVisibleSize();

    Sprite* background = Sprite::create("res/bg.png");
    AppUtil::setScale(background, SCALE_XY);
    background->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    addChild(background);

    initTopComponent();

    const float board = LineCell::kSize * static_cast<float>(game_.rules().boardSize);
    boardLayer = LayerColor::create(Color4B(100, 100, 100, 100), board, board);
    if (!boardLayer) return false;
    boardLayer->setIgnoreAnchorPointForPosition(false);
    boardLayer->setAnchorPoint(Point2(0.5f, 1.0f));
    AppUtil::setScale(boardLayer, SCALE_X);
    // The board hangs right under the top bar.
    boardLayer->setPosition(visibleSize.width / 2, visibleSize.height - 8 * AppUtil::scaleY -
                                                       topBar->getBoundingBox().size.height);
    addChild(boardLayer);
    // Over the cells: the keyboard's cursor, reachable cells, the route preview.
    marks = BoardMarks::create(game_.rules().boardSize, LineCell::kSize);
    if (marks) {
        boardLayer->addChild(marks, 10);
        marks->setCursor(cursor_);
    }

    initBottomComponent();

    // Not swallowing, and asked after the buttons drawn above the board.
    touchListener = EventListenerTouchOneByOne::create();
    touchListener->retain();
    touchListener->setSwallowTouches(false);
    touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(touchListener,
                                                                           boardLayer);

    backListener = EventListenerBack::create([this] { onBackKey(); });
    backListener->retain();
    EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(backListener, this);

    // Keys and the pointer: asked after the panels drawn above the board.
    keyListener = EventListenerKeyboard::create([this](const KeyEvent& k) { return onKey(k); });
    keyListener->retain();
    EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(keyListener, this);
    auto* mouse = EventListenerMouse::create();
    mouse->onMouseMove = [this](const Point2& p) { onMouseMove(p); };
    mouse->onSecondaryClick = [this](const Point2& p) { return onSecondaryClick(p); };
    mouseListener = mouse;
    mouseListener->retain();
    EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(mouseListener, this);
    return true;
}

void PlayScreen::onEnter() {
    AbstractScreen::onEnter();
    {
        // A new game's score reset, deal and clock are one write.
        SettingsStore::Batch batch;
        loadData();
        initPlay();
    }
    // The panels and the next skin decoded ahead, before the player first asks for them.
    TextureCache::getInstance().keepReady(
        ScreenPictures::whilePlaying(cells.empty() ? 1 : cells[0]->getSkin()));
    schedule([this](float dt) { updateTime(dt); }, 1.0f, kClockKey);
}

void PlayScreen::onExit() {
    storeClock();
    AbstractScreen::onExit();
}

void PlayScreen::onBackKey() {
    // Back closes the pause panel; anywhere else it opens it, as the menu button does.
    if (paused_ && panelLayer && pausePanelShown) {
        clickResume(nullptr);
    } else {
        clickMenu(nullptr);
    }
}
