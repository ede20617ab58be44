#pragma once
namespace eng {

// On every entity that a scene's entity content brought into the world, and so on every instance
// of those templates: the scene's entities, destroyed when the scene is replaced. Entities that
// systems make for themselves (singletons) carry none and stay.
struct SceneEntityTag {};

}  // namespace eng
