#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioDevice.h"

namespace eng {

AudioMixer& AudioMixer::Default() {
    static AudioMixer mixer;
    return mixer;
}

AudioMixer::AudioMixer(AudioOutput* output) : output_(output) {}

AudioOutput& AudioMixer::Out() const { return output_ ? *output_ : AudioDevice::Output(); }

float* AudioMixer::Parameter(std::string_view name) {
    if (name == "MasterVolume") return &master_;
    if (name == "MusicVolume") return &music_;
    if (name == "VfxVolume") return &effects_;
    return nullptr;
}

bool AudioMixer::SetFloat(std::string_view name, float decibels) {
    float* p = Parameter(name);
    if (!p) return false;
    // A linear volume of 0 arrives as -inf and a negative one as NaN: both are silence.
    *p = std::isnan(decibels) ? MinDecibels : std::clamp(decibels, MinDecibels, MaxDecibels);
    Reapply();
    return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& decibels) const {
    const float* p = const_cast<AudioMixer*>(this)->Parameter(name);
    if (!p) return false;
    decibels = *p;
    return true;
}

float AudioMixer::DecibelsToGain(float decibels) {
    if (!(decibels > MinDecibels)) return 0;
    return std::pow(10.0f, decibels / 20.0f);
}

float AudioMixer::Gain(AudioMixerGroup group) const {
    float groupDb = group == AudioMixerGroup::Music ? music_ : effects_;
    return DecibelsToGain(master_) * DecibelsToGain(groupDb);
}

VoiceHandle AudioMixer::Play(const AudioClip& clip, AudioMixerGroup group, float volume, bool loop) {
    // Forget voices that have ended, so the list stays as long as what sounds.
    std::erase_if(voices_, [this](const Voice& v) { return !Out().IsPlaying(v.handle); });
    VoiceHandle handle = Out().Play(clip, loop, Gain(group) * std::max(volume, 0.0f));
    if (handle.IsValid()) voices_.push_back({handle, group, volume});
    return handle;
}

void AudioMixer::Stop(VoiceHandle voice) {
    if (!voice.IsValid()) return;
    Out().Stop(voice);
    std::erase_if(voices_, [&](const Voice& v) { return v.handle == voice; });
}

bool AudioMixer::IsPlaying(VoiceHandle voice) const { return voice.IsValid() && Out().IsPlaying(voice); }

void AudioMixer::SetVolume(VoiceHandle voice, float volume) {
    for (Voice& v : voices_)
        if (v.handle == voice) {
            v.volume = volume;
            Out().SetGain(voice, Gain(v.group) * std::max(volume, 0.0f));
        }
}

void AudioMixer::Reapply() {
    for (const Voice& v : voices_) Out().SetGain(v.handle, Gain(v.group) * std::max(v.volume, 0.0f));
}

}  // namespace eng
