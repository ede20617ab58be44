#include "Audio/Scripts/BasicAudioPlayer.h"

#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioSourceAuthoring.h"
#include "engine/scene/GameObject.h"

#include <memory>

void BasicAudioPlayer::Awake() {
    if (!GetGameObject().GetScript<eng::AudioSourceAuthoring>()) {
        auto source = std::make_unique<eng::AudioSourceAuthoring>();
        source->playOnAwake = false;
        GetGameObject().AddScript(std::move(source), eng::ScriptType<eng::AudioSourceAuthoring>::Get());
    }
}

void BasicAudioPlayer::OnEnable() {
    auto* source = GetGameObject().GetScript<eng::AudioSourceAuthoring>();
    audioSource = source ? &source->Source() : nullptr;
}

void BasicAudioPlayer::Start() { DontDestroyOnLoad(GetGameObject()); }

void BasicAudioPlayer::Play() {
    if (audioSource) audioSource->Play();
}

void BasicAudioPlayer::Play(const eng::AudioClipRef& clip) {
    if (audioSource) audioSource->PlayOneShot(eng::AudioClipLibrary::Default().Get(clip));
}
