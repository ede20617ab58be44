#pragma once
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/SpatialSound.h"
#include "engine/math/Math.h"

namespace eng {

// The master volume and the music and effects groups, as three exposed parameters in decibels:
//   "MasterVolume", "MusicVolume", "VfxVolume"   (0 dB = full volume, the starting value)
// A voice sounds at master gain x group gain x its source's volume. Parameters are kept within
// [MinDecibels, MaxDecibels]; MinDecibels and below (also -inf, and NaN) is silence. Changes reach
// the voices already playing.
//
// Effects share a limited number of voices (DefaultEffectVoices): when all are taken, a new one
// takes the place of the least audible (the oldest of equals) if it is at least as audible, and
// is not played otherwise, so the nearest and newest shots of a big battle are heard.
// Effects also pass a bus that turns their sum down when many loud ones sound at once (see
// EffectsHeadroom), so a big battle stays a battle rather than a clipped buzz.
// A spatial voice is placed relative to the listener (the main camera): attenuated by distance
// and panned left or right. Without a listener it sounds centred at full level.
// Main thread only.
class AudioMixer {
public:
    static constexpr float MinDecibels = -80.0f;
    static constexpr float MaxDecibels = 20.0f;
    static constexpr int DefaultEffectVoices = 32;
    // The loudest the effects' sum may be, counted in voices at full level summed in power:
    // beyond it the effects bus turns every effect voice down alike.
    static constexpr float EffectsHeadroom = 1.5f;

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

    // `at` null: not placed. An invalid handle when the effect voices are all taken by more
    // audible ones, or the output cannot play.
    VoiceHandle Play(const AudioClip& clip, AudioMixerGroup group, float volume, bool loop,
                     const SpatialSound* at = nullptr);
    void Stop(VoiceHandle voice);
    bool IsPlaying(VoiceHandle voice) const;
    void SetVolume(VoiceHandle voice, float volume);

    // The listener's position and its right-hand direction (only the horizontal part counts);
    // voices already sounding are placed anew when it moves.
    void SetListener(const float3& position, const float3& right);
    void ClearListener();
    bool HasListener() const { return hasListener_; }
    // How a sound at `at` is heard from the listener now.
    VoicePlacement PlacementOf(const SpatialSound& at) const;
    static float Attenuation(float distance, float minDistance, float maxDistance);

    void SetEffectVoiceLimit(int voices) { effectVoiceLimit_ = voices < 0 ? 0 : voices; }
    int EffectVoiceLimit() const { return effectVoiceLimit_; }
    // Effect voices sounding now.
    int EffectVoices() const;
    // The effects bus's gain now (1 while few sound).
    float EffectsBus() const { return effectsBus_; }
    // Once a frame: forgets ended voices and lets the effects bus come back up as they end.
    void Update();

private:
    struct Voice {
        VoiceHandle handle;
        AudioMixerGroup group;
        float volume;
        bool spatial;
        SpatialSound at;
        float audibility;  // volume x distance attenuation, what the voice limit compares
    };
    AudioOutput& Out() const;
    float* Parameter(std::string_view name);
    void Reapply();
    void ForgetEnded();
    float VoiceGain(AudioMixerGroup group, float volume) const;
    // The bus gain for the effect voices sounding, with a newcomer of `newcomer` audibility.
    float BusFor(float newcomer) const;
    void SetEffectsBus(float bus);
    // Frees an effect voice for a newcomer of `audibility`; false when every one is louder.
    bool MakeRoom(float audibility);

    AudioOutput* output_;
    float master_ = 0, music_ = 0, effects_ = 0;  // decibels
    std::vector<Voice> voices_;                   // started here and maybe still sounding, oldest first
    int effectVoiceLimit_ = DefaultEffectVoices;
    float effectsBus_ = 1;
    bool hasListener_ = false;
    float3 listenerPosition_{0.0f};
    float3 listenerRight_{1, 0, 0};
};

}  // namespace eng
