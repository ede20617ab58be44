/*
 * Starts and stops a source's sounds through its mixer, holding handles to the current clip's
 * voice and to the one-shots. Copies take the settings but not the handles, or destroying one
 * source would silence the other's sounds. Loop, group and position are read when a voice starts,
 * while a volume change reaches voices already playing.
 */
#include "engine/audio/AudioSource.h"

namespace eng {

AudioSource::AudioSource(const AudioSource& other)
    : playOnAwake(other.playOnAwake),
      clip_(other.clip_),
      loop_(other.loop_),
      volume_(other.volume_),
      group_(other.group_),
      mixer_(other.mixer_),
      spatial_(other.spatial_),
      at_(other.at_) {}

AudioSource& AudioSource::operator=(const AudioSource& other) {
    if (this == &other) return *this;
    // Has to come before `mixer_` is overwritten, as the handles belong to the mixer that started
    // them.
    Stop();
    playOnAwake = other.playOnAwake;
    clip_ = other.clip_;
    loop_ = other.loop_;
    volume_ = other.volume_;
    group_ = other.group_;
    mixer_ = other.mixer_;
    spatial_ = other.spatial_;
    at_ = other.at_;
    return *this;
}

AudioSource::~AudioSource() { Stop(); }

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    if (clip == clip_) return;
    if (voice_.IsValid()) Mixer().Stop(voice_);
    voice_ = {};
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    volume_ = volume;
    if (!voice_.IsValid() && oneShots_.empty()) return;
    Mixer().SetVolume(voice_, volume);
    for (VoiceHandle v : oneShots_) Mixer().SetVolume(v, volume);
}

void AudioSource::Play() {
    // Without this the earlier voice would play on with no handle left to stop it.
    Mixer().Stop(voice_);
    voice_ = clip_ ? Mixer().Play(*clip_, group_, volume_, loop_, spatial_ ? &at_ : nullptr) : VoiceHandle{};
}

void AudioSource::PlayOneShot(const std::shared_ptr<const AudioClip>& clip) {
    if (!clip) return;
    // Ended one-shots are dropped here, so the list does not grow with every shot.
    std::erase_if(oneShots_, [this](VoiceHandle v) { return !Mixer().IsPlaying(v); });
    VoiceHandle v = Mixer().Play(*clip, group_, volume_, false, spatial_ ? &at_ : nullptr);
    if (v.IsValid()) oneShots_.push_back(v);
}

void AudioSource::Stop() {
    // A source that never sounded does not touch the mixer (sources may outlive it at exit).
    if (!voice_.IsValid() && oneShots_.empty()) return;
    Mixer().Stop(voice_);
    voice_ = {};
    for (VoiceHandle v : oneShots_) Mixer().Stop(v);
    oneShots_.clear();
}

bool AudioSource::IsPlaying() const { return Mixer().IsPlaying(voice_); }

}  // namespace eng
