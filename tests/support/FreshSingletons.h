// Single instances that outlive a test: its metrics and sound switches would leak into the next
// one.
#pragma once

#include "services/AppUtil.h"
#include "services/SoundManager.h"

namespace ktest {

// Forgets those instances when made and again when gone.
struct FreshSingletons {
    FreshSingletons() { reset(); }
    ~FreshSingletons() { reset(); }
    static void reset() {
        AppUtil::destroyInstance();
        SoundManager::destroyInstance();
    }
};

}  // namespace ktest
