// New balls on the screen: the opening deal, and the preview balls that grow at the end of a
// turn without a line while new ones are announced. The model draws and places them; the cells
// and the top bar show them in the same order.
#include "engine/scene/Sprite.h"
#include "game/PlayScreen.h"

using namespace kovrat;

LineCell* PlayScreen::randomInitCell() {
    return cellAt(game_.randomInitCell(random_));
}

void PlayScreen::dealFirstBalls() {
    const Deal deal = game_.deal(random_);
    for (const Placed& p : deal.balls) {
        if (LineCell* cell = cellAt(p.cell)) cell->setLineCell(p.colour, BALL);
    }
    for (const Placed& p : deal.previews) {
        if (LineCell* cell = cellAt(p.cell)) cell->setLineCell(p.colour, NEXT);
    }
    // The dealt game is stored at once, so that leaving before the first move resumes this game
    // and not the one played before it.
    storeGame();
}

void PlayScreen::playSpawn(const SpawnResult& spawn) {
    Sprite* previews[] = {previewBall1, previewBall2, previewBall3};
    for (size_t k = 0; k < spawn.colours.size() && k < 3; ++k) {
        setPreviewBall(previews[k], spawn.colours[k]);
    }
    for (size_t k = 0; k < spawn.placed.size(); ++k) {
        if (LineCell* cell = cellAt(spawn.placed[k])) cell->setLineCell(spawn.colours[k], NEXT);
    }
    for (size_t i = 0; i < spawn.grown.size(); ++i) {
        if (LineCell* cell = cellAt(spawn.grown[i].cell)) {
            cell->setLineCell(spawn.grown[i].colour, BALL);
        }
        playRemoval(spawn.checks[i]);
    }
}

void PlayScreen::randomNewBall() {
    playSpawn(game_.randomNewBall(random_));
}
