/*
 * Gives a sound player a source on its own object and settles at start which player of a kind
 * lives on across scenes. Awake makes sure a source script exists, OnEnable then takes the pointer
 * both Play methods use, and Start compares this player with those in the persistent scene.
 */
#include "Audio/Scripts/BasicAudioPlayer.h"

#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioSourceAuthoring.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneRuntime.h"

#include <memory>
#include <typeinfo>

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

void BasicAudioPlayer::Start() {
    eng::SceneRuntime* runtime = GetRuntime();
    if (runtime && &GetGameObject().GetScene() != &runtime->PersistentScene()) {
        for (const auto& root : runtime->PersistentScene().Roots()) {
            if (runtime->IsMarkedForDestroy(*root)) continue;
            for (BasicAudioPlayer* survivor : root->GetScriptsInChildren<BasicAudioPlayer>(true)) {
                // The exact type must match, so a music player and a plain click player never
                // displace each other.
                if (survivor == this || typeid(*survivor) != typeid(*this)) continue;
                if (KeepsSurvivor(*survivor)) {
                    // Destruction waits until the end of the frame, so derived code that still
                    // runs needs this flag to stay quiet.
                    gaveWay_ = true;
                    Destroy(GetGameObject());
                    return;
                }
                Destroy(survivor->GetGameObject());
            }
        }
    }
    DontDestroyOnLoad(GetGameObject());
}

void BasicAudioPlayer::Play() {
    if (audioSource) audioSource->Play();
}

void BasicAudioPlayer::Play(const eng::AudioClipRef& clip) {
    if (audioSource) audioSource->PlayOneShot(eng::AudioClipLibrary::Default().Get(clip));
}
