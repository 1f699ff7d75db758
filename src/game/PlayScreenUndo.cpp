// One step back: the model returns to the board and score of the start of the last move, and the
// cells show it.
#include "engine/runtime/SettingsStore.h"
#include "game/PlayScreen.h"
#include "services/SoundManager.h"

using namespace kovrat;

void PlayScreen::clickUndo(Ref*) {
    SoundManager::gI()->playSound("sound/click.wav");
    command(Command::of(Command::Kind::Undo));
}

void PlayScreen::undo() {
    if (!game_.undo()) return;
    // Whatever the step back stores is one write.
    SettingsStore::Batch batch;
    // Counted, and a seeded game's source goes back with the board, so the same move made again
    // gives the same turn.
    tally_.countUndo();
    random_ = randomBeforeTurn_;
    // Every cell is shown anew, which also stops the selected ball's animation.
    selected_ = -1;
    refreshMarks();
    for (size_t i = 0; i < cells.size(); ++i) showCell(static_cast<int>(i));
    showScore();
    showPreviewColours();
    // Stored at once, as the position and the undo point both: leaving now must not bring the
    // undone move back, and after game over (which let the stored game go) the game lives again.
    storeGame();
}
