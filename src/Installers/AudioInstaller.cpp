#include "Installers/AudioInstaller.h"

#include "engine/di/Container.h"

void AudioInstaller::InstallBindings() {
    GetContainer().BindInstance<AudioMixerManager>(audioMixerManager);
    // Only requests naming "buttonSoundPlayer" get this player.
    GetContainer().BindInstance<BasicAudioPlayer>(buttonSoundPlayer, "buttonSoundPlayer");
}
