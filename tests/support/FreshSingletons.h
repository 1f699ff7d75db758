// Single instances that outlive a test: its metrics, sound switches, next seed, game history
// and the save notices told would leak into the next one.
#pragma once

#include "screens/AbstractScreen.h"
#include "screens/PlayScreen.h"
#include "services/AppUtil.h"
#include "services/GameHistory.h"
#include "services/SoundManager.h"

namespace ktest {

// Forgets those instances when made and again when gone.
struct FreshSingletons {
    FreshSingletons() { reset(); }
    ~FreshSingletons() { reset(); }
    static void reset() {
        AppUtil::destroyInstance();
        SoundManager::destroyInstance();
        PlayScreen::nextSeed.reset();
        GameHistory::destroyInstance();
        AbstractScreen::forgetSaveNotices();
    }
};

}  // namespace ktest
