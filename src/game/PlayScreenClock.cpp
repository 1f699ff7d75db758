// The clock of the game: whole seconds played, shown as hours, minutes and seconds.
#include <cstdio>

#include "engine/scene/Label.h"
#include "game/PlayScreen.h"

namespace {
std::string twoDigits(int n) {
    char text[16];
    std::snprintf(text, sizeof text, n < 10 ? "0%d" : "%d", n);
    return text;
}
}  // namespace

std::string PlayScreen::formatPlayTime(int seconds) {
    const int hours = (seconds / 3600) % 24, minutes = (seconds / 60) % 60;
    char text[32];
    std::snprintf(text, sizeof text, "%s:%s:%s", twoDigits(hours).c_str(),
                  twoDigits(minutes).c_str(), twoDigits(seconds % 60).c_str());
    return text;
}

void PlayScreen::updateTime(float) {
    if (isPaused) return;
    ++playTime;
    if (timeLabel) timeLabel->setString(formatPlayTime(playTime));
}
