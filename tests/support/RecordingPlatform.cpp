// Installing and removing the recording platform service.
#include "support/RecordingPlatform.h"

namespace ktest {

// Puts the recorder in the game's global platform pointer and restores the earlier one on
// destruction, so nested recorders must go in reverse order of creation.
RecordingPlatform::RecordingPlatform() : previous_(PlatformHelper::s_platformhelper) {
    PlatformHelper::s_platformhelper = this;
}

RecordingPlatform::~RecordingPlatform() { PlatformHelper::s_platformhelper = previous_; }

std::vector<RecordingPlatform::Call> RecordingPlatform::callsNamed(const std::string& name) const {
    std::vector<Call> out;
    for (const Call& c : calls) {
        if (c.name == name) out.push_back(c);
    }
    return out;
}

}  // namespace ktest
