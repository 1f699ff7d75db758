// The game's sound player: effects by resource name, and the background music switch.
#pragma once

#include <string>

namespace kovrat {

class AudioDevice;

class AudioOutput {
public:
    static AudioOutput* getInstance();

    // The device that plays; the director sets it from the back end. Without one, nothing plays.
    void setDevice(AudioDevice* device) { device_ = device; }
    AudioDevice* getDevice() const { return device_; }
    // A device was asked for and there is none to be had (see AudioDevice::isUnavailable).
    bool isUnavailable() const;

    // Plays an effect (a resource name, found through FileUtils) once or looping, without
    // waiting. False when it cannot: no device (silently), or no such file (with a log line).
    bool playEffect(const std::string& name, bool loop = false, float pitch = 1.0f,
                    float pan = 0.0f, float gain = 1.0f);
    bool playBackgroundMusic(const std::string& name, bool loop = true);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();

private:
    AudioDevice* device_ = nullptr;
};

}  // namespace kovrat
