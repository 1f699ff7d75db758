// The play screen's board: laying out its 81 cells and filling them from the record.
#include "engine/actions/Action.h"
#include "game/PlayScreen.h"

using namespace kovrat;

namespace {
constexpr float kCell = LineCell::kSize;
}  // namespace

void PlayScreen::restoreCell(LineCell* cell, const Variant& entry) {
    int num, type;
    StoredGame::readEntry(entry, num, type);
    cell->setLineCell(num, static_cast<TypeCell>(type));
    if (type == NEXT) nextCells.pushBack(cell);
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

    // A resume shows the position the player left; otherwise the board is the record.
    const VariantVector& shown = resumed_ ? resumed_->record : saveCells;
    for (int r = 0; r < kBoardSize; ++r) {
        for (int c = 0; c < kBoardSize; ++c) {
            LineCell* cell = LineCell::create();
            if (!cell) continue;
            cell->setPosition(kCell / 2 + kCell * c, kCell / 2 + kCell * (kBoardSize - 1 - r));
            boardLayer->addChild(cell);
            cell->setPos(Point2(static_cast<float>(c), static_cast<float>(r)));
            cells.pushBack(cell);

            size_t index = static_cast<size_t>(r * kBoardSize + c);
            if (index < shown.size()) restoreCell(cell, shown[index]);
        }
    }

    if (resumed_) {
        // The preview balls grow in the order they were placed, as before leaving.
        nextCells.clear();
        for (int index : resumed_->previews) {
            if (index >= 0 && index < static_cast<int>(cells.size())) {
                nextCells.pushBack(cells[static_cast<size_t>(index)]);
            }
        }
        resumed_.reset();
        // Also turns a game stored by an older copy into one that keeps its clock.
        storeCurrent();
    }
    if (!isLoad) dealFirstBalls();
    showPreviewColours();
}
