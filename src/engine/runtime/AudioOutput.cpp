// Turns resource names into files for the audio device, so the game never deals in paths.
#include "engine/runtime/AudioOutput.h"

#include "engine/backend/Platform.h"
#include "engine/base/Log.h"
#include "engine/runtime/FileUtils.h"

namespace kovrat {

namespace {

// Empty (after one log line) when the sound is not among the resources.
std::string soundPath(const std::string& name) {
    std::string path = FileUtils::getInstance()->fullPathForFilename(name);
    if (path.empty()) klogWarning("AudioOutput: sound file not found: %s", name.c_str());
    return path;
}

}  // namespace

AudioOutput* AudioOutput::getInstance() {
    static AudioOutput instance;
    return &instance;
}

bool AudioOutput::isUnavailable() const {
    return device_ && device_->isUnavailable();
}

bool AudioOutput::playEffect(const std::string& name, bool loop, float pitch, float pan,
                             float gain) {
    if (!device_) return false;
    std::string path = soundPath(name);
    return !path.empty() && device_->playEffect(path, loop, pitch, pan, gain);
}

bool AudioOutput::playBackgroundMusic(const std::string& name, bool loop) {
    if (!device_) return false;
    std::string path = soundPath(name);
    return !path.empty() && device_->playMusic(path, loop);
}

void AudioOutput::pauseBackgroundMusic() {
    if (device_) device_->pauseMusic();
}

void AudioOutput::resumeBackgroundMusic() {
    if (device_) device_->resumeMusic();
}

}  // namespace kovrat
