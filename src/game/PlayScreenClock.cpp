// The clock of the game: whole seconds played, shown as hours, minutes and seconds.
#include "engine/scene/Label.h"
#include "game/PlayScreen.h"
#include "services/AppUtil.h"

std::string PlayScreen::formatPlayTime(int seconds) {
    const int hours = (seconds / 3600) % 24, minutes = (seconds / 60) % 60;
    return AppUtil::getFormat00(2, hours) + ":" + AppUtil::getFormat00(2, minutes) + ":" +
           AppUtil::getFormat00(2, seconds % 60);
}

void PlayScreen::updateTime(float) {
    if (paused_) return;
    game_.tick();
    showClock();
}

void PlayScreen::showClock() {
    if (timeLabel) timeLabel->setString(formatPlayTime(game_.position().playTime));
}
