/*
 * Binds the field names used in JSON to the members of the collider structs, and registers those
 * structs and EntityContent under the type names that script entries give.
 */
#include "engine/scene/ColliderAuthoring.h"

#include "engine/scene/EntityContent.h"
#include "engine/scene/ScriptRegistry.h"

namespace eng {

// The inherited center and separateBody are listed here and in the two functions below, so a new
// field in the base needs a line in each of them.
void SphereColliderAuthoring::Describe(ScriptType<SphereColliderAuthoring>& t) {
    t.Field("center", &SphereColliderAuthoring::center);
    t.Field("separateBody", &SphereColliderAuthoring::separateBody);
    t.Field("radius", &SphereColliderAuthoring::radius);
}

void BoxColliderAuthoring::Describe(ScriptType<BoxColliderAuthoring>& t) {
    t.Field("center", &BoxColliderAuthoring::center);
    t.Field("separateBody", &BoxColliderAuthoring::separateBody);
    t.Field("size", &BoxColliderAuthoring::size);
}

void CapsuleColliderAuthoring::Describe(ScriptType<CapsuleColliderAuthoring>& t) {
    t.Field("center", &CapsuleColliderAuthoring::center);
    t.Field("separateBody", &CapsuleColliderAuthoring::separateBody);
    t.Field("radius", &CapsuleColliderAuthoring::radius);
    t.Field("height", &CapsuleColliderAuthoring::height);
    t.Field("direction", &CapsuleColliderAuthoring::direction);
}

// These strings are what a "type" key is matched against, so renaming one breaks the content that
// uses it.
void RegisterEngineScripts(ScriptRegistry& registry) {
    registry.Register<SphereColliderAuthoring>("SphereCollider");
    registry.Register<BoxColliderAuthoring>("BoxCollider");
    registry.Register<CapsuleColliderAuthoring>("CapsuleCollider");
    registry.Register<EntityContent>("EntityContent");
}

}  // namespace eng
