#pragma once
#include "engine/audio/AudioMixerGroup.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/AudioClipRef.h"
#include "engine/scene/ScriptType.h"

namespace eng {

// "AudioSource": a sound source on a scene object, or, on a template object, baked into a
// managed AudioSource companion of the object's entity.
//   { "type": "AudioSource", "clip": { "clip": "sounds/Click.wav" }, "loop": false,
//     "playOnAwake": false, "volume": 1, "group": "Effects",
//     "spatial": true, "minDistance": 40, "maxDistance": 400 }
// A spatial source is heard from where it is (an entity's world position as it starts),
// relative to the main camera; see AudioMixer for the distance rule.
// On a scene object a playOnAwake source starts when the script is enabled and stops when it is
// disabled; an entity's starts when the instance is created (AudioSourceStartSystem).
class AudioSourceAuthoring : public Script {
public:
    AudioClipRef clip;
    bool loop = false;
    bool playOnAwake = true;
    float volume = 1;
    AudioMixerGroup group = AudioMixerGroup::Effects;
    bool spatial = false;
    float minDistance = 1;
    float maxDistance = 500;

    static void Describe(ScriptType<AudioSourceAuthoring>& t) {
        t.Field("clip", &AudioSourceAuthoring::clip);
        t.Field("loop", &AudioSourceAuthoring::loop);
        t.Field("playOnAwake", &AudioSourceAuthoring::playOnAwake);
        t.Field("volume", &AudioSourceAuthoring::volume);
        t.Field("group", &AudioSourceAuthoring::group);
        t.Field("spatial", &AudioSourceAuthoring::spatial);
        t.Field("minDistance", &AudioSourceAuthoring::minDistance);
        t.Field("maxDistance", &AudioSourceAuthoring::maxDistance);
    }

    // The runtime source, set up from the fields on first use.
    AudioSource& Source();
    // A source set up from the fields, for baking.
    AudioSource MakeSource() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    AudioSource source_;
    bool configured_ = false;
};

}  // namespace eng
