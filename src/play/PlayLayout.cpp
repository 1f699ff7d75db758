// The play screen's column measured against the view.
#include "play/PlayLayout.h"

#include <algorithm>

#include "engine/runtime/Director.h"
#include "engine/scene/Sprite.h"
#include "game/model/Rules.h"
#include "play/LineCell.h"

using namespace kovrat;

PlayLayout PlayLayout::fit(const Extent2& visible, float barHeight, float boardSide,
                           float designWidth) {
    PlayLayout l;
    const float natural =
        kTopMargin + barHeight + boardSide + kBoardGap + barHeight + kBottomMargin;
    if (natural <= 0 || designWidth <= 0) return l;
    l.scale = std::min(visible.width / designWidth, visible.height / natural);
    // The bars keep to the view's edges and the board sits between them, what the view has to
    // spare shared above and below it.
    const float free = visible.height - natural * l.scale;
    l.topBarTop = visible.height - kTopMargin * l.scale;
    l.boardTop = l.topBarTop - barHeight * l.scale - free / 2;
    l.bottom = kBottomMargin * l.scale;
    l.bottomBarTop = l.bottom + barHeight * l.scale;
    return l;
}

PlayLayout PlayLayout::current() {
    Director* director = Director::getInstance();
    // Both bars are the one picture; its height as drawn for the design.
    float barHeight = 150.0f;
    if (Sprite* bar = Sprite::create("res/bg_top.png")) barHeight = bar->getContentSize().height;
    const float boardSide = LineCell::kSize * static_cast<float>(Rules().boardSize);
    return fit(director->getVisibleSize(), barHeight, boardSide,
               director->getDesignResolutionSize().width);
}
