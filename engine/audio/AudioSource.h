#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/audio/VoiceHandle.h"

namespace eng {

// A sound source: a current clip that Play starts (again) from its beginning, and one-shot clips
// played over it. On a scene object it lives in the "AudioSource" script; on an entity it is a
// managed companion (EntityManager::AddComponentObject), copied into every instance of a
// template. A copy has the settings and is silent; destroying a source silences it.
// Main thread only.
class AudioSource {
public:
    AudioSource() = default;
    AudioSource(const AudioSource& other);
    AudioSource& operator=(const AudioSource& other);
    ~AudioSource();

    const std::shared_ptr<const AudioClip>& Clip() const { return clip_; }
    // A new clip stops the current one.
    void SetClip(std::shared_ptr<const AudioClip> clip);
    bool Loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    float Volume() const { return volume_; }
    void SetVolume(float volume);
    AudioMixerGroup Group() const { return group_; }
    void SetGroup(AudioMixerGroup group) { group_ = group; }
    // Whether the source starts by itself: when its script is enabled, or when an entity
    // instance carrying it is created.
    bool playOnAwake = true;
    // A spatial source is heard from its position (see AudioMixer): where an entity's source
    // starts, its entity's world position.
    bool Spatial() const { return spatial_; }
    void SetSpatial(bool spatial) { spatial_ = spatial; }
    void SetDistances(float minDistance, float maxDistance) {
        at_.minDistance = minDistance;
        at_.maxDistance = maxDistance;
    }
    const SpatialSound& Placement() const { return at_; }
    // For the voices started from now on.
    void SetPosition(const float3& position) { at_.position = position; }
    // Null: AudioMixer::Default().
    void SetMixer(AudioMixer* mixer) { mixer_ = mixer; }

    // Plays the current clip from its beginning; one that is playing restarts.
    void Play();
    // Plays `clip` once over whatever plays, leaving the current clip as it is.
    void PlayOneShot(const std::shared_ptr<const AudioClip>& clip);
    // Stops the current clip and every one-shot.
    void Stop();
    // Whether the current clip is sounding.
    bool IsPlaying() const;

private:
    AudioMixer& Mixer() const { return mixer_ ? *mixer_ : AudioMixer::Default(); }

    std::shared_ptr<const AudioClip> clip_;
    bool loop_ = false;
    float volume_ = 1;
    AudioMixerGroup group_ = AudioMixerGroup::Effects;
    AudioMixer* mixer_ = nullptr;
    bool spatial_ = false;
    SpatialSound at_;
    VoiceHandle voice_;
    std::vector<VoiceHandle> oneShots_;
};

}  // namespace eng
