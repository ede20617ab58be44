#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/scene/AudioClipRef.h"
#include "engine/scene/Script.h"

// Plays the sound source of its own object (one is added with the player when the object has
// none). Survives scene changes from its start on, one player of each kind: a scene that brings
// a player of a kind that already survives keeps only one of the two (see KeepsSurvivor), so
// loading a scene again does not double the clicks or the music.
class BasicAudioPlayer : public eng::Script {
public:
    void Awake() override;
    void OnEnable() override;
    // Marks the object to survive scene changes, or gives way to the survivor of its kind.
    void Start() override;

    // The current clip from its beginning; a clip that is playing restarts.
    void Play();
    // `clip` once over whatever plays; the current clip stays as it is.
    void Play(const eng::AudioClipRef& clip);

protected:
    // Whether `survivor`, a player of the same kind from an earlier scene, stays and this one
    // goes. By default the newcomer stays: the scene's installer has handed it to its buttons.
    virtual bool KeepsSurvivor(const BasicAudioPlayer& survivor) const { return false; }
    // True once this player has given way to a survivor; it is destroyed at the end of the frame.
    bool GaveWay() const { return gaveWay_; }

    eng::AudioSource* audioSource = nullptr;

private:
    bool gaveWay_ = false;
};
