#pragma once
// Marks a scene object whose children are entity content rather than scene objects: when the
// scene is loaded, each child tree is baked, as a template would be, straight into live entities
// of the default world (units placed in advance, the spawner, spawn zones), placed where the
// child stands in the scene. Objects of one child may refer to another child's objects; those
// references become entity references between the live entities. Templates they refer to are
// baked as template entities. The marked object is then deactivated: its objects are data and
// run no callbacks.
//
//   { "name": "Battlefield", "scripts": [ { "type": "EntityContent" } ], "children": [
//       { "include": "units/usa/Rifleman", "position": [5, 0, 2] },
//       { "name": "Spawner", "scripts": [ { "type": "SpawnerAuthoring", ... } ] } ] }
//
// Everything baked carries SceneEntityTag and is destroyed when the scene is replaced.
#include "engine/scene/Script.h"

namespace eng {

class BakerRegistry;
class EntityManager;
class Scene;

class EntityContent : public Script {
public:
    // Bakes the entity content of every marked object that is active in the hierarchy, then
    // deactivates those objects. Warnings of the bakers are logged. Returns the entities made.
    static int BakeScene(Scene& scene, EntityManager& manager, const BakerRegistry& bakers);
    // Destroys every entity carrying SceneEntityTag, templates included.
    static void DestroySceneEntities(EntityManager& manager);
};

}  // namespace eng
