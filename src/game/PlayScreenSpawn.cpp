// New balls: the opening deal, the preview balls that grow at the end of a turn without a line,
// and the full board that ends the game. The random draws come in a fixed order, so a seeded
// game replays move for move.
#include <vector>

#include "engine/base/Random.h"
#include "engine/scene/Sprite.h"
#include "game/PlayScreen.h"

using namespace kovrat;

namespace {
constexpr int kColours = 8;
constexpr int kOpeningBalls = 6;
constexpr int kPreviewBalls = 3;

int randomColour() {
    return Random::next() % kColours;
}
}  // namespace

LineCell* PlayScreen::randomInitCell() {
    std::vector<LineCell*> empty;
    for (LineCell* cell : cells) {
        if (cell->getType() == EMPTY) empty.push_back(cell);
    }
    if (empty.empty()) return nullptr;
    return empty[static_cast<size_t>(Random::next()) % empty.size()];
}

void PlayScreen::dealFirstBalls() {
    for (int k = 0; k < kOpeningBalls; ++k) {
        LineCell* cell = randomInitCell();
        if (!cell) continue;
        cell->setLineCell(randomColour(), BALL);
        updateSaveCell(cell);
    }
    for (int k = 0; k < kPreviewBalls; ++k) {
        LineCell* cell = randomInitCell();
        if (!cell) continue;
        cell->setLineCell(randomColour(), NEXT);
        nextCells.pushBack(cell);
        updateSaveCell(cell);
    }
    // The dealt game is stored at once, so that leaving before the first move resumes this game
    // and not the one played before it.
    storeGame();
}

void PlayScreen::randomNewBall() {
    Sprite* previews[kPreviewBalls] = {previewBall1, previewBall2, previewBall3};
    int colours[kPreviewBalls];
    for (int k = 0; k < kPreviewBalls; ++k) {
        colours[k] = randomColour();
        setPreviewBall(previews[k], colours[k]);
    }
    // The new places are drawn before the old preview balls grow, so a new one never lands on an
    // old one, and cells freed by the lines that growing balls complete wait for the next turn.
    LineCell* placed[kPreviewBalls];
    for (int k = 0; k < kPreviewBalls; ++k) {
        placed[k] = randomInitCell();
        if (placed[k]) placed[k]->setLineCell(colours[k], NEXT);
    }
    // A copy: a growing ball's line may not touch the list, but the list is replaced right after.
    RefVector<LineCell> growing = nextCells;
    for (LineCell* cell : growing) {
        cell->setLineCell(cell->getValue(), BALL);
        checkEat(cell);
    }
    nextCells.clear();
    for (LineCell* cell : placed) {
        if (cell) nextCells.pushBack(cell);
    }
}

bool PlayScreen::isBoardFull() const {
    size_t full = 0;
    for (LineCell* cell : cells) {
        if (cell->getType() != BALL) break;
        ++full;
    }
    return !cells.empty() && full == cells.size();
}
