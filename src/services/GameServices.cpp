// The services in force are a chain: a set built while another lives (a test's harness in a
// process that already made its own) stands in front of it until it goes.
#include "services/GameServices.h"

#include "services/GameHistory.h"
#include "services/SoundManager.h"

namespace {
GameServices* installed = nullptr;
}  // namespace

GameServices::GameServices() : previous_(installed) {
    installed = this;
}

SoundManager& GameServices::sound() {
    // Made when first played through, so that the settings are not opened (and their folder's
    // lock not taken) before the game needs them.
    if (!sound_) sound_ = std::make_unique<SoundManager>();
    return *sound_;
}

GameServices::~GameServices() {
    if (installed == this) installed = previous_;
}

GameServices& GameServices::current() {
    if (installed) return *installed;
    static GameServices* process = new GameServices();  // lives as long as the process
    return *process;
}
