// The sound device's mixing: effect voices and a music track summed into its buffer.
#include "engine/backend/sdl/SoundMixer.h"

#include <algorithm>
#include <cstring>

namespace kovrat {

// Requests only set up tracks: play() and playMusic() store a pointer to the samples and reset the
// offset, and no sample is read until mix() runs. mix() then passes the music and the voices
// through mixTrack(), which moves each offset on and nulls the sound pointer of a track that has
// finished. That pointer alone marks a track as busy, and both sides write it, so these calls must
// not overlap with mix().
SoundMixer::SoundMixer(int channels, int voices)
    : channels_(channels), voices_(static_cast<std::size_t>(std::max(voices, 0))) {}

bool SoundMixer::play(const SoundSamples* sound, bool loop, int volume, Uint8 left, Uint8 right) {
    if (!sound || sound->bytes.empty() || voices_.empty()) return false;
    auto chosen = std::find_if(voices_.begin(), voices_.end(),
                               [](const Track& t) { return t.sound == nullptr; });
    if (chosen == voices_.end()) {
        // The smallest start number is the oldest request: with voices started as 5, 3 and 4, the
        // second is replaced, even if it loops.
        chosen = std::min_element(voices_.begin(), voices_.end(),
                                  [](const Track& a, const Track& b) {
                                      return a.started < b.started;
                                  });
    }
    Track& t = *chosen;
    t.sound = sound;
    t.offset = 0;
    t.loop = loop;
    t.volume = std::clamp(volume, 0, kMaxVolume);
    t.left = left;
    t.right = right;
    t.started = ++requests_;
    return true;
}

void SoundMixer::stopVoices() {
    for (Track& t : voices_) t.sound = nullptr;
}

int SoundMixer::busyVoices() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(),
                                          [](const Track& t) { return t.sound != nullptr; }));
}

void SoundMixer::playMusic(const SoundSamples* music, bool loop) {
    // Cleared before the check, so a null or empty sound still stops the current music.
    music_ = Track{};
    musicPaused_ = false;
    if (!music || music->bytes.empty()) return;
    music_.sound = music;
    music_.loop = loop;
}

void SoundMixer::stopMusic() {
    music_ = Track{};
    musicPaused_ = false;
}

void SoundMixer::setMusicPaused(bool paused) {
    musicPaused_ = paused;
}

bool SoundMixer::isMusicPlaying() const {
    return music_.sound != nullptr && !musicPaused_;
}

void SoundMixer::mix(Uint8* stream, int len) {
    // AUDIO_S16SYS is signed: its silence is zero.
    std::memset(stream, 0, static_cast<std::size_t>(std::max(len, 0)));
    // A paused track is skipped, which leaves its offset alone, so it resumes at the same sample.
    if (!musicPaused_) mixTrack(music_, stream, len);
    for (Track& t : voices_) mixTrack(t, stream, len);
}

void SoundMixer::mixTrack(Track& track, Uint8* stream, int len) {
    const bool pan = channels_ == 2 && !(track.left == 255 && track.right == 255);
    const float leftScale = static_cast<float>(track.left) / 255.0f;
    const float rightScale = static_cast<float>(track.right) / 255.0f;
    int index = 0;
    // A short looping sound goes round several times: 400 bytes into a len of 1000 adds 400, 400
    // and 200, leaving offset at 200. An empty looping sound would never advance index, which is
    // why play() and playMusic() refuse one.
    while (track.sound && index < len) {
        const std::vector<Uint8>& bytes = track.sound->bytes;
        const int n = static_cast<int>(
            std::min<std::size_t>(bytes.size() - track.offset, static_cast<std::size_t>(len - index)));
        const Uint8* from = bytes.data() + track.offset;
        // Scaling works on a copy, as the sound's own bytes may be playing on other voices and are
        // read again on a loop.
        if (pan) {
            // Each side scaled on its own, truncated toward zero, before the volume applies.
            panned_.assign(from, from + n);
            for (int at = 0; at + 4 <= n; at += 4) {
                Sint16 side[2];
                std::memcpy(side, panned_.data() + at, sizeof side);
                side[0] = static_cast<Sint16>(static_cast<float>(side[0]) * leftScale);
                side[1] = static_cast<Sint16>(static_cast<float>(side[1]) * rightScale);
                std::memcpy(panned_.data() + at, side, sizeof side);
            }
            from = panned_.data();
        }
        SDL_MixAudioFormat(stream + index, from, AUDIO_S16SYS, static_cast<Uint32>(n),
                           track.volume);
        track.offset += static_cast<std::size_t>(n);
        index += n;
        if (track.offset >= bytes.size()) {
            if (track.loop) {
                track.offset = 0;
            } else {
                track.sound = nullptr;
            }
        }
    }
}

}  // namespace kovrat
