/*
 * Turns a request to play a clip into a gain and a placement for an output, and lists the voices
 * it started so that later changes of volume or listener reach them. Play drops ended voices,
 * works out how audible the newcomer is, finds it room under the effect limit and adjusts the
 * shared effects bus before the sound starts. The bus follows the audibility of the listed
 * effects, so it is worked out again when a parameter or the listener changes, and in Update,
 * which lets it rise after sounds end.
 */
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
    // Worked out before Reapply, whose voice gains include it. SetEffectsBus is not needed here,
    // as Reapply sends every voice its gain anyway.
    effectsBus_ = BusFor(0);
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
    // The negated test also catches NaN. Above the floor, 20 dB is a factor of ten: -20 gives 0.1
    // and 0 gives 1, while -80 gives exactly 0 instead of 0.0001.
    if (!(decibels > MinDecibels)) return 0;
    return std::pow(10.0f, decibels / 20.0f);
}

float AudioMixer::Gain(AudioMixerGroup group) const {
    float groupDb = group == AudioMixerGroup::Music ? music_ : effects_;
    return DecibelsToGain(master_) * DecibelsToGain(groupDb);
}

float AudioMixer::VoiceGain(AudioMixerGroup group, float volume) const {
    const float bus = group == AudioMixerGroup::Effects ? effectsBus_ : 1.0f;
    return Gain(group) * std::max(volume, 0.0f) * bus;
}

float AudioMixer::BusFor(float newcomer) const {
    // Shots sum like noise, in power: the bus keeps their sum as loud as EffectsHeadroom voices
    // at full level at most, so a big battle does not clip into a buzz.
    const float g = Gain(AudioMixerGroup::Effects);
    float power = (g * newcomer) * (g * newcomer);
    for (const Voice& v : voices_)
        if (v.group == AudioMixerGroup::Effects) power += (g * v.audibility) * (g * v.audibility);
    const float level = std::sqrt(power);
    // Four effects at full level have power 4 and level 2, so the bus is 1.5 / 2 = 0.75; two have
    // level 1.41 and leave it at 1.
    return level > EffectsHeadroom ? EffectsHeadroom / level : 1.0f;
}

void AudioMixer::SetEffectsBus(float bus) {
    // A change under a thousandth of the present bus is skipped, which spares a SetGain for every
    // effect voice.
    if (std::fabs(bus - effectsBus_) < 1e-3f * effectsBus_) return;
    effectsBus_ = bus;
    for (const Voice& v : voices_)
        if (v.group == AudioMixerGroup::Effects) Out().SetGain(v.handle, VoiceGain(v.group, v.volume));
}

void AudioMixer::Update() {
    ForgetEnded();
    SetEffectsBus(BusFor(0));
}

void AudioMixer::ForgetEnded() {
    // The list stays as long as what sounds.
    std::erase_if(voices_, [this](const Voice& v) { return !Out().IsPlaying(v.handle); });
}

int AudioMixer::EffectVoices() const {
    int n = 0;
    for (const Voice& v : voices_)
        if (v.group == AudioMixerGroup::Effects && Out().IsPlaying(v.handle)) ++n;
    return n;
}

// Counts listed voices without asking the output, so ForgetEnded has to run first or ended ones
// would take up room. With a limit of 0 and no effects listed, `quietest` stays null and the
// newcomer is refused.
bool AudioMixer::MakeRoom(float audibility) {
    int taken = 0;
    const Voice* quietest = nullptr;
    for (const Voice& v : voices_) {
        if (v.group != AudioMixerGroup::Effects) continue;
        ++taken;
        // Strictly less: of equally audible voices the oldest, first in the list, goes.
        if (!quietest || v.audibility < quietest->audibility) quietest = &v;
    }
    if (taken < effectVoiceLimit_) return true;
    if (!quietest || quietest->audibility > audibility) return false;
    Stop(quietest->handle);
    return true;
}

VoiceHandle AudioMixer::Play(const AudioClip& clip, AudioMixerGroup group, float volume, bool loop,
                             const SpatialSound* at) {
    ForgetEnded();
    volume = std::max(volume, 0.0f);
    const VoicePlacement placement = at ? PlacementOf(*at) : VoicePlacement{};
    // The placement's distance is one minus the attenuation, not a length: 0 is full level and 1
    // is unheard.
    const float audibility = volume * (1.0f - placement.distance);
    // Out of hearing: no voice is spent on it.
    if (at && placement.distance >= 1.0f) return {};
    if (group == AudioMixerGroup::Effects && !MakeRoom(audibility)) return {};
    // Comes after MakeRoom, which may have removed a voice from the sum, and before the start, so
    // the newcomer's own gain already has the new bus.
    if (group == AudioMixerGroup::Effects) SetEffectsBus(BusFor(audibility));
    VoiceHandle handle = Out().Play(clip, loop, VoiceGain(group, volume), placement);
    if (handle.IsValid()) voices_.push_back({handle, group, volume, at != nullptr, at ? *at : SpatialSound{}, audibility});
    return handle;
}

// Falls as minDistance / distance, faded to zero over the last quarter of the range so that the
// sound does not cut off at its edge. With 40 and 400 the fade covers 90 units: distance 80 gives
// 0.5, and 355 gives 0.113 x 0.5 = 0.056.
float AudioMixer::Attenuation(float distance, float minDistance, float maxDistance) {
    minDistance = std::max(minDistance, 1e-3f);
    maxDistance = std::max(maxDistance, minDistance);
    if (distance >= maxDistance) return 0;
    if (distance <= minDistance) return 1;
    const float edge = 0.25f * (maxDistance - minDistance);
    return minDistance / distance * std::min((maxDistance - distance) / edge, 1.0f);
}

VoicePlacement AudioMixer::PlacementOf(const SpatialSound& at) const {
    if (!hasListener_) return {};
    const float3 offset = at.position - listenerPosition_;
    VoicePlacement p;
    p.distance = 1.0f - Attenuation(math::length(offset), at.minDistance, at.maxDistance);
    // Left or right on the ground plane: x along the listener's right, z ahead of it.
    float3 right(listenerRight_.x, 0.0f, listenerRight_.z);
    const float len = math::length(right);
    // A right vector pointing straight up or down has no horizontal part to normalize, so the
    // world's x axis is used.
    right = len > 1e-6f ? right / len : float3(1, 0, 0);
    const float3 ahead = math::cross(right, float3(0, 1, 0));
    const float x = math::dot(offset, right), z = math::dot(offset, ahead);
    if (x != 0 || z != 0) {
        // Zero is straight ahead and 90 is right; a sound on the left comes out as -90 and is
        // stored as 270.
        float degrees = std::atan2(x, z) * 57.2957795f;
        if (degrees < 0) degrees += 360.0f;
        p.angle = degrees;
    }
    return p;
}

void AudioMixer::SetListener(const float3& position, const float3& right) {
    if (hasListener_ && position == listenerPosition_ && right == listenerRight_) return;
    hasListener_ = true;
    listenerPosition_ = position;
    listenerRight_ = right;
    for (Voice& v : voices_)
        if (v.spatial) {
            const VoicePlacement p = PlacementOf(v.at);
            v.audibility = v.volume * (1.0f - p.distance);
            Out().SetPlacement(v.handle, p);
        }
    // Once, after the loop, because the bus needs the new audibility of all voices.
    SetEffectsBus(BusFor(0));
}

void AudioMixer::ClearListener() {
    if (!hasListener_) return;
    hasListener_ = false;
    for (Voice& v : voices_)
        if (v.spatial) {
            v.audibility = v.volume;
            Out().SetPlacement(v.handle, {});
        }
    SetEffectsBus(BusFor(0));
}

// Takes the handle by value: MakeRoom passes one from inside the list that is erased from here.
// The bus is left as it is until it is next worked out.
void AudioMixer::Stop(VoiceHandle voice) {
    if (!voice.IsValid()) return;
    Out().Stop(voice);
    std::erase_if(voices_, [&](const Voice& v) { return v.handle == voice; });
}

bool AudioMixer::IsPlaying(VoiceHandle voice) const { return voice.IsValid() && Out().IsPlaying(voice); }

// An invalid handle changes nothing, since only valid ones enter the list.
void AudioMixer::SetVolume(VoiceHandle voice, float volume) {
    for (Voice& v : voices_)
        if (v.handle == voice) {
            v.volume = volume;
            Out().SetGain(voice, VoiceGain(v.group, volume));
        }
}

void AudioMixer::Reapply() {
    for (const Voice& v : voices_) Out().SetGain(v.handle, VoiceGain(v.group, v.volume));
}

}  // namespace eng
