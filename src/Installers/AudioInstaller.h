#pragma once
#include "Audio/Scripts/AudioMixerManager.h"
#include "Audio/Scripts/BasicAudioPlayer.h"
#include "engine/di/Installer.h"
#include "engine/scene/ScriptType.h"

// Makes the scene's mixer manager and the shared click-sound player available for injection.
class AudioInstaller : public eng::Installer {
public:
    AudioMixerManager* audioMixerManager = nullptr;
    BasicAudioPlayer* buttonSoundPlayer = nullptr;

    static void Describe(eng::ScriptType<AudioInstaller>& t) {
        t.Field("audioMixerManager", &AudioInstaller::audioMixerManager);
        t.Field("buttonSoundPlayer", &AudioInstaller::buttonSoundPlayer);
    }

    void InstallBindings() override;
};
