#pragma once
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/audio/AudioOutput.h"

namespace eng {

// The master volume and the music and effects groups, as three exposed parameters in decibels:
//   "MasterVolume", "MusicVolume", "VfxVolume"   (0 dB = full volume, the starting value)
// A voice sounds at master gain x group gain x its source's volume. Parameters are kept within
// [MinDecibels, MaxDecibels]; MinDecibels and below (also -inf, and NaN) is silence. Changes reach
// the voices already playing. Main thread only.
class AudioMixer {
public:
    static constexpr float MinDecibels = -80.0f;
    static constexpr float MaxDecibels = 20.0f;

    // The game's mixer, playing through AudioDevice::Output().
    static AudioMixer& Default();

    // `output` null: AudioDevice::Output(), looked up at each use.
    explicit AudioMixer(AudioOutput* output = nullptr);

    // False, changing nothing, for a name that is not exposed.
    bool SetFloat(std::string_view name, float decibels);
    bool GetFloat(std::string_view name, float& decibels) const;

    // Linear gain of a group, master included.
    float Gain(AudioMixerGroup group) const;
    static float DecibelsToGain(float decibels);

    VoiceHandle Play(const AudioClip& clip, AudioMixerGroup group, float volume, bool loop);
    void Stop(VoiceHandle voice);
    bool IsPlaying(VoiceHandle voice) const;
    void SetVolume(VoiceHandle voice, float volume);

private:
    struct Voice {
        VoiceHandle handle;
        AudioMixerGroup group;
        float volume;
    };
    AudioOutput& Out() const;
    float* Parameter(std::string_view name);
    void Reapply();

    AudioOutput* output_;
    float master_ = 0, music_ = 0, effects_ = 0;  // decibels
    std::vector<Voice> voices_;                   // started here and maybe still sounding
};

}  // namespace eng
