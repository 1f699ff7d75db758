// The play screen's board: building the screen's board layer and laying out its 81 cells.
#include "engine/actions/Action.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListener.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/PlayScreen.h"
#include "services/AppUtil.h"

using namespace kovrat;

bool PlayScreen::isLoad = false;
PlayScreen* PlayScreen::instance = nullptr;

namespace {
constexpr float kCell = LineCell::kSize;
constexpr float kBoard = kCell * PlayScreen::kBoardSize;  // 702

// A record entry as the board reads it. Only maps are ever written; anything else is a damaged
// record, and so is a state or colour the game cannot have. Either way the cell stays empty
// rather than stopping the game.
void readEntry(const Variant& entry, int& num, int& type) {
    num = 0;
    type = EMPTY;
    if (entry.getType() != Variant::Type::MAP) return;
    const VariantMap& map = entry.asMap();
    int n = valueForKey(map, "NUM").asInt();
    int t = valueForKey(map, "TYPE").asInt();
    if (t < EMPTY || t > BALL || n < 0 || n > 7) return;
    num = n;
    type = t;
}
}  // namespace

Scene* PlayScreen::createScene() {
    PlayScreen* screen = PlayScreen::create();
    if (!screen) return nullptr;
    Scene* scene = Scene::create();
    if (scene) scene->addChild(screen);
    return scene;
}

PlayScreen* PlayScreen::create() {
    auto* screen = new PlayScreen();
    if (!screen->init()) {
        delete screen;
        return nullptr;
    }
    screen->autorelease();
    return screen;
}

PlayScreen::~PlayScreen() {
    if (touchListener) EventDispatcher::getInstance()->removeEventListener(touchListener);
    if (instance == this) instance = nullptr;
    if (AppUtil::curScreen == this) AppUtil::curScreen = nullptr;
}

bool PlayScreen::init() {
    if (!AbstractScreen::init()) return false;
    // The layout below needs the window measured; the menu does that first in the game, but a
    // play screen must not depend on it.
    AppUtil* util = AppUtil::getInstance();
    AppUtil::curScreen = this;
    instance = this;
    visibleSize = Director::getInstance()->getVisibleSize();

    boardLayer = LayerColor::create(Color4B(100, 100, 100, 100), kBoard, kBoard);
    if (!boardLayer) return false;
    boardLayer->setIgnoreAnchorPointForPosition(false);
    boardLayer->setAnchorPoint(Point2(0.5f, 1.0f));
    AppUtil::setScale(boardLayer, SCALE_X);
    // The board hangs right under the top bar.
    float barHeight = topBarHeight(util->getIsTable());
    boardLayer->setPosition(visibleSize.width / 2,
                            visibleSize.height - 8 * AppUtil::scaleY - barHeight);
    addChild(boardLayer);
    return true;
}

float PlayScreen::topBarHeight(bool tablet) const {
    // Measured on a bar picture scaled as the bars are: by the smaller factor on a tablet.
    Sprite* bar = Sprite::create("res/bg_top.png");
    if (!bar) return 0.0f;
    AppUtil::setScale(bar, tablet ? SCALE_MIN : SCALE_X);
    return bar->getBoundingBox().size.height;
}

void PlayScreen::initPlay() {
    for (LineCell* cell : cells) cell->removeFromParent();
    cells.clear();
    nextCells.clear();
    selectedCell = nullptr;
    targetCell = nullptr;
    if (pendingMoveEnd) {
        stopAction(pendingMoveEnd);
        pendingMoveEnd = nullptr;
    }

    for (int r = 0; r < kBoardSize; ++r) {
        for (int c = 0; c < kBoardSize; ++c) {
            LineCell* cell = LineCell::create();
            if (!cell) continue;
            cell->setPosition(kCell / 2 + kCell * c, kCell / 2 + kCell * (kBoardSize - 1 - r));
            boardLayer->addChild(cell);
            cell->setPos(Point2(static_cast<float>(c), static_cast<float>(r)));
            cells.pushBack(cell);

            size_t index = static_cast<size_t>(r * kBoardSize + c);
            if (index < saveCells.size()) {
                int num, type;
                readEntry(saveCells[index], num, type);
                cell->setLineCell(num, static_cast<TypeCell>(type));
                if (type == NEXT) nextCells.pushBack(cell);
            }
        }
    }
}
