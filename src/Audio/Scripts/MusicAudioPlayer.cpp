/*
 * Keeps music going by drawing a random piece at start and again whenever the source is found
 * silent, unless this player has given way to a survivor.
 */
#include "Audio/Scripts/MusicAudioPlayer.h"

#include "engine/audio/AudioClipLibrary.h"
#include "engine/math/SharedRandom.h"

void MusicAudioPlayer::Start() {
    BasicAudioPlayer::Start();
    if (!GaveWay()) RandomMusic();
}

void MusicAudioPlayer::Update() {
    if (!GaveWay() && audioSource && !audioSource->IsPlaying()) RandomMusic();
}

bool MusicAudioPlayer::KeepsSurvivor(const BasicAudioPlayer& survivor) const {
    // The cast holds because BasicAudioPlayer::Start asks only about players of exactly this type.
    const auto& pieces = static_cast<const MusicAudioPlayer&>(survivor).musicClips;
    if (pieces.size() != musicClips.size()) return false;
    // Order counts: {a, b} and {b, a} are different lists, so the newcomer would take over.
    for (size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i].path != musicClips[i].path) return false;
    return true;
}

void MusicAudioPlayer::RandomMusic() {
    // An empty list has nothing to play; drawing from it would pick outside it.
    if (!audioSource || musicClips.empty()) return;
    int index = eng::SharedRandom::Range(0, int(musicClips.size()));
    audioSource->SetClip(eng::AudioClipLibrary::Default().Get(musicClips[size_t(index)]));
    audioSource->Play();
}
