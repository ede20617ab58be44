#pragma once
#include <vector>

#include "Audio/Scripts/BasicAudioPlayer.h"
#include "engine/scene/AudioClipRef.h"
#include "engine/scene/ScriptType.h"

// Plays the music pieces in random order, one after another, for the life of the game. A scene
// with the same pieces as the music already playing lets it play on; one with other pieces
// (the battle after the menus) takes over.
class MusicAudioPlayer : public BasicAudioPlayer {
public:
    std::vector<eng::AudioClipRef> musicClips;

    static void Describe(eng::ScriptType<MusicAudioPlayer>& t) { t.Field("musicClips", &MusicAudioPlayer::musicClips); }

    void Start() override;
    // A piece that ends (or anything else that stops the source) is followed by another.
    void Update() override;

    // Any piece, the one just played included, from its beginning.
    void RandomMusic();

protected:
    bool KeepsSurvivor(const BasicAudioPlayer& survivor) const override;
};
