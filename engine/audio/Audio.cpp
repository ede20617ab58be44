/*
 * Plugs sound into the engine in three separate steps: the script and enum names, the baker that
 * handles sound sources, and the system added to a world.
 */
#include "engine/audio/Audio.h"

#include "engine/scene/BakeContext.h"
#include "engine/scene/ScriptRegistry.h"

namespace eng {

void RegisterAudioScripts(ScriptRegistry& registry) {
    registry.Enums().Register<AudioMixerGroup>("AudioMixerGroup",
                                               {{"Music", AudioMixerGroup::Music}, {"Effects", AudioMixerGroup::Effects}});
    registry.Register<AudioSourceAuthoring>("AudioSource");
}

void RegisterAudioBakers(BakerRegistry& registry) { registry.Register<AudioSourceBaker>(); }

void AddAudioSystems(World& world) { world.AddSystem<AudioSourceStartSystem>(); }

}  // namespace eng
