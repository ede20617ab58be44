#pragma once

namespace eng {
class World;
class ScriptRegistry;
class BakerRegistry;
}  // namespace eng

// The game's registrations, in one place so that the order of systems is visible.
// Script types content files may name, and the enums their fields use.
void RegisterGameScripts(eng::ScriptRegistry& registry);
// One baker per authoring class.
void RegisterGameBakers(eng::BakerRegistry& registry);
// The engine's stages and every game system, in frame order.
void AddGameSystems(eng::World& world);
