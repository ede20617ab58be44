#pragma once
// Sound: clips, the mixer with its three volumes, sound sources on scene objects and entities.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSourceAuthoring.h"
#include "engine/audio/AudioSourceBaker.h"
#include "engine/audio/AudioSourceStartSystem.h"
#include "engine/audio/AudioSourceStartedTag.h"
#include "engine/audio/SpatialSound.h"
#include "engine/audio/VoicePlacement.h"

namespace eng {

class ScriptRegistry;
class BakerRegistry;
class World;

// "AudioSource" and the enum "AudioMixerGroup" (Music, Effects).
void RegisterAudioScripts(ScriptRegistry& registry);
void RegisterAudioBakers(BakerRegistry& registry);
// The start of new entities' sound sources.
void AddAudioSystems(World& world);

}  // namespace eng
