#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/scene/AudioClipRef.h"
#include "engine/scene/Script.h"

// Plays the sound source of its own object (one is added with the player when the object has
// none). Survives scene changes from its start on; a scene loaded again brings one more.
class BasicAudioPlayer : public eng::Script {
public:
    void Awake() override;
    void OnEnable() override;
    // Marks the object to survive scene changes.
    void Start() override;

    // The current clip from its beginning; a clip that is playing restarts.
    void Play();
    // `clip` once over whatever plays; the current clip stays as it is.
    void Play(const eng::AudioClipRef& clip);

protected:
    eng::AudioSource* audioSource = nullptr;
};
