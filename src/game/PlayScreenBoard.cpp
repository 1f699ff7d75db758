// The play screen's board: laying out its 81 cells and filling them from the record.
#include "engine/actions/Action.h"
#include "game/PlayScreen.h"

using namespace kovrat;

namespace {
constexpr float kCell = LineCell::kSize;
}  // namespace

// Only maps are ever written; anything else is a damaged record, and so is a state or colour the
// game cannot have. Either way the cell stays empty rather than stopping the game.
void PlayScreen::readRecordEntry(const Variant& entry, int& num, int& type) {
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

void PlayScreen::restoreCell(LineCell* cell, const Variant& entry) {
    int num, type;
    readRecordEntry(entry, num, type);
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

    for (int r = 0; r < kBoardSize; ++r) {
        for (int c = 0; c < kBoardSize; ++c) {
            LineCell* cell = LineCell::create();
            if (!cell) continue;
            cell->setPosition(kCell / 2 + kCell * c, kCell / 2 + kCell * (kBoardSize - 1 - r));
            boardLayer->addChild(cell);
            cell->setPos(Point2(static_cast<float>(c), static_cast<float>(r)));
            cells.pushBack(cell);

            size_t index = static_cast<size_t>(r * kBoardSize + c);
            if (index < saveCells.size()) restoreCell(cell, saveCells[index]);
        }
    }

    if (!isLoad) dealFirstBalls();
    showPreviewColours();
    refreshMarks();
}
