#pragma once
#include "Audio/Scripts/BasicAudioPlayer.h"
#include "engine/scene/InjectionType.h"
#include "engine/scene/Script.h"

// On a button: its click plays the shared click sound. The button calls PlaySound on click.
class ButtonClickedSoundPlayer : public eng::Script {
public:
    BasicAudioPlayer* audioPlayer = nullptr;

    static void Inject(eng::InjectionType<ButtonClickedSoundPlayer>& t) {
        t.Field("audioPlayer", &ButtonClickedSoundPlayer::audioPlayer, "buttonSoundPlayer");
    }

    // From its beginning, also while the previous click still sounds.
    void PlaySound() {
        if (audioPlayer) audioPlayer->Play();
    }
};
