// What the sound device plays: a fixed number of effect voices and one music track, mixed into
// the buffer the device asks for. Sounds are kept as 16-bit samples in the device's own byte
// order, rate and channel count, so mixing is only a scaled, clipped sum (SDL_MixAudioFormat).
// The owner serialises calls with the device's callback (SDL_LockAudioDevice).
#pragma once

#include <SDL_audio.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kovrat {

// Samples ready to mix: AUDIO_S16SYS, whole frames of the mixer's channel count.
struct SoundSamples {
    std::vector<Uint8> bytes;
};

class SoundMixer {
public:
    static constexpr int kMaxVolume = SDL_MIX_MAXVOLUME;

    SoundMixer(int channels, int voices);

    // Starts `sound` on the first free voice, or, with all of them busy, in place of the one that
    // started longest ago. Volume 0..kMaxVolume; left and right 0..255 scale the two sides of a
    // stereo output (255 and 255 leave the sound as it is; other outputs are not panned). False
    // for an empty sound. The sound must outlive its playing.
    bool play(const SoundSamples* sound, bool loop, int volume, Uint8 left, Uint8 right);
    // Every voice silent at once.
    void stopVoices();
    int busyVoices() const;

    // The music track, from its start (and no longer paused); it replaces the one playing.
    void playMusic(const SoundSamples* music, bool loop);
    void stopMusic();
    void setMusicPaused(bool paused);
    // Started and neither finished nor paused.
    bool isMusicPlaying() const;

    // Fills `len` bytes of `stream`: silence, then the music, then each playing voice in turn.
    void mix(Uint8* stream, int len);

private:
    struct Track {
        const SoundSamples* sound = nullptr;  // null: free
        std::size_t offset = 0;
        bool loop = false;
        int volume = kMaxVolume;
        Uint8 left = 255, right = 255;
        std::uint64_t started = 0;  // order of the play requests
    };
    // Adds what is left of `track` (from the start again while it loops) to `len` bytes of
    // `stream`; the track is freed when it runs out.
    void mixTrack(Track& track, Uint8* stream, int len);

    int channels_;
    std::vector<Track> voices_;
    Track music_;
    bool musicPaused_ = false;
    std::uint64_t requests_ = 0;
    std::vector<Uint8> panned_;  // a panned voice's samples before they are added
};

}  // namespace kovrat
