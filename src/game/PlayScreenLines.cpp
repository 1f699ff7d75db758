// Lines on the screen: the model removes the runs and scores them; the cells burst.
#include "engine/scene/Label.h"
#include "game/PlayScreen.h"
#include "services/AppUtil.h"
#include "services/SoundManager.h"

using namespace kovrat;

void PlayScreen::playRemoval(const Removal& removal) {
    // Where runs cross, the shared cell bursts once for each run.
    for (int index : removal.cells) {
        if (LineCell* cell = cellAt(index)) cell->effectDestroy();
    }
    if (scoreLabel) scoreLabel->setString(AppUtil::getFormat00(5, removal.scoreAfter));
    if (removal.removed()) SoundManager::gI()->playSound("sound/destroy.wav");
}

bool PlayScreen::checkEat(LineCell* cell) {
    const int index = indexOf(cell);
    if (index < 0) return false;
    const Removal removal = game_.checkEat(index);
    playRemoval(removal);
    return removal.removed();
}
