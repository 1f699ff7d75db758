// One step back: the board and the score as they were when the last move started.
#include "engine/runtime/SettingsStore.h"
#include "game/PlayScreen.h"
#include "services/SoundManager.h"

using namespace kovrat;

void PlayScreen::clickUndo(Ref*) {
    SoundManager::gI()->playSound("sound/click.wav");
    if (!isPlaying || isPaused || !canUndo) return;
    // Whatever the step back stores is one write.
    SettingsStore::Batch batch;
    selectedCell = nullptr;
    refreshMarks();
    nextCells.clear();
    for (size_t i = 0; i < cells.size() && i < saveCells.size(); ++i) {
        restoreCell(cells[i], saveCells[i]);
    }
    score = undoScore;
    showScore();
    canUndo = false;
    showPreviewColours();
}
