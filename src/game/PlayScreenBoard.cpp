// The play screen's board: laying out its cells and showing the model's position on them.
#include "engine/actions/Action.h"
#include "game/PlayScreen.h"

using namespace kovrat;

namespace {
constexpr float kCell = LineCell::kSize;
}  // namespace

LineCell* PlayScreen::cellAt(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= cells.size()) return nullptr;
    return cells[static_cast<size_t>(index)];
}

int PlayScreen::indexOf(const LineCell* cell) const {
    if (!cell) return -1;
    const int index =
        game_.rules().index(static_cast<int>(cell->getPos().x), static_cast<int>(cell->getPos().y));
    return cellAt(index) == cell ? index : -1;
}

void PlayScreen::showCell(int index) {
    LineCell* cell = cellAt(index);
    if (!cell) return;
    const Cell& c = game_.position().at(index);
    cell->setLineCell(c.colour, c.type);
}

void PlayScreen::initPlay() {
    for (LineCell* cell : cells) cell->removeFromParent();
    cells.clear();
    selected_ = -1;
    // A turn still on its way belongs to the old board: its picture is never played.
    if (pendingMoveEnd) {
        stopAction(pendingMoveEnd);
        pendingMoveEnd = nullptr;
    }
    pendingTurn_.reset();

    const int size = game_.rules().boardSize;
    for (int r = 0; r < size; ++r) {
        for (int c = 0; c < size; ++c) {
            LineCell* cell = LineCell::create();
            if (!cell) continue;
            cell->setPosition(kCell / 2 + kCell * c, kCell / 2 + kCell * (size - 1 - r));
            boardLayer->addChild(cell);
            cell->setBoardSize(size);
            cell->setPos(Point2(static_cast<float>(c), static_cast<float>(r)));
            cells.pushBack(cell);
            showCell(game_.rules().index(c, r));
        }
    }

    if (!resume_) dealFirstBalls();
    showPreviewColours();
    // A resumed game's clock shows at once, a new game's starts from nothing.
    showClock();
    refreshMarks();
}
