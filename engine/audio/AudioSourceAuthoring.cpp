/*
 * Builds a sound source from a script's fields and ties its playing to the script being enabled.
 * The runtime source is set up once, on first use, so later changes to the fields do not reach it.
 */
#include "engine/audio/AudioSourceAuthoring.h"

#include "engine/audio/AudioClipLibrary.h"

namespace eng {

AudioSource AudioSourceAuthoring::MakeSource() const {
    AudioSource s;
    s.SetClip(AudioClipLibrary::Default().Get(clip));
    s.SetLoop(loop);
    s.SetVolume(volume);
    s.SetGroup(group);
    s.playOnAwake = playOnAwake;
    s.SetSpatial(spatial);
    s.SetDistances(minDistance, maxDistance);
    return s;
}

AudioSource& AudioSourceAuthoring::Source() {
    if (!configured_) {
        source_ = MakeSource();
        configured_ = true;
    }
    return source_;
}

void AudioSourceAuthoring::Awake() { Source(); }

void AudioSourceAuthoring::OnEnable() {
    if (Source().playOnAwake) Source().Play();
}

void AudioSourceAuthoring::OnDisable() { Source().Stop(); }

}  // namespace eng
