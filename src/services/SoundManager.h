// The one place the game plays its sound effects through, with the sound, music and vibration
// switches read from the settings when the manager is made.
#pragma once

#include <string>

class SoundManager {
public:
    // The running game's (GameServices).
    static SoundManager* gI();

    // Reads the stored switches.
    SoundManager();
    virtual ~SoundManager() = default;

    // The setters last for the running process; nothing is written back to the settings.
    virtual bool getIsSound() const { return isSound_; }
    virtual void setIsSound(bool on) { isSound_ = on; }
    virtual bool getIsBG() const { return isBG_; }
    virtual void setIsBG(bool on) { isBG_ = on; }
    virtual bool getIsVibrate() const { return isVibrate_; }
    virtual void setIsVibrate(bool on) { isVibrate_ = on; }

    // Plays the effect once, without waiting, when the sound switch is on.
    void playSound(const std::string& path);

private:
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    bool isSound_ = true;
    bool isBG_ = true;
    bool isVibrate_ = true;
};
