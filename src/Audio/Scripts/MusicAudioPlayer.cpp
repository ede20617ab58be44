#include "Audio/Scripts/MusicAudioPlayer.h"

#include "engine/audio/AudioClipLibrary.h"
#include "engine/math/SharedRandom.h"

void MusicAudioPlayer::Start() {
    BasicAudioPlayer::Start();
    RandomMusic();
}

void MusicAudioPlayer::Update() {
    if (audioSource && !audioSource->IsPlaying()) RandomMusic();
}

void MusicAudioPlayer::RandomMusic() {
    // An empty list has nothing to play; drawing from it would pick outside it.
    if (!audioSource || musicClips.empty()) return;
    int index = eng::SharedRandom::Range(0, int(musicClips.size()));
    audioSource->SetClip(eng::AudioClipLibrary::Default().Get(musicClips[size_t(index)]));
    audioSource->Play();
}
