#pragma once
#include "engine/math/Math.h"
#include "engine/scene/ScriptType.h"

namespace eng {

class ScriptRegistry;

// Collider shapes on template objects. They bake into the physics collider of the template's
// root (all shapes of one template are one body), unless `separateBody` gives the object a body
// of its own.
struct ColliderAuthoringBase : Script {
    float3 center{0, 0, 0};
    bool separateBody = false;
};

struct SphereColliderAuthoring : ColliderAuthoringBase {
    float radius = 0.5f;
    static void Describe(ScriptType<SphereColliderAuthoring>& t);
};

struct BoxColliderAuthoring : ColliderAuthoringBase {
    float3 size{1, 1, 1};
    static void Describe(ScriptType<BoxColliderAuthoring>& t);
};

struct CapsuleColliderAuthoring : ColliderAuthoringBase {
    float radius = 0.5f;
    float height = 2;
    int direction = 1;  // the axis it runs along: 0 x, 1 y, 2 z
    static void Describe(ScriptType<CapsuleColliderAuthoring>& t);
};

// Registers the engine's own scripts ("SphereCollider", "BoxCollider", "CapsuleCollider", "EntityContent").
void RegisterEngineScripts(ScriptRegistry& registry);

}  // namespace eng
