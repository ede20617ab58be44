#pragma once
#include "Audio/Scripts/BasicAudioPlayer.h"
#include "engine/scene/InjectionType.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Script.h"
#include "engine/ui/Button.h"

// On a button: its click plays the shared click sound.
class ButtonClickedSoundPlayer : public eng::Script {
public:
    BasicAudioPlayer* audioPlayer = nullptr;
    eng::Button* button = nullptr;

    // Listens to the button of its own object; the listener stays for the button's life.
    void OnEnable() override {
        button = GetGameObject().GetScript<eng::Button>();
        if (button) button->clicked += {this, &ButtonClickedSoundPlayer::PlaySound};
    }

    static void Inject(eng::InjectionType<ButtonClickedSoundPlayer>& t) {
        t.Field("audioPlayer", &ButtonClickedSoundPlayer::audioPlayer, "buttonSoundPlayer");
    }

    // From its beginning, also while the previous click still sounds.
    void PlaySound() {
        if (audioPlayer) audioPlayer->Play();
    }
};
