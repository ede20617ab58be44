#pragma once
#include "Combat/DeadTag.h"
#include "Combat/OwnerComponent.h"
#include "Combat/RotationComponent.h"
#include "Combat/WeaponComponent.h"
#include "engine/ecs/Ecs.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/transforms/TransformComponents.h"

// Per weapon: aim at the current target and fire one shot when ready, in range, facing the aim
// and with a clear line of fire.
struct AttackEnemyJob {
    float deltaTime = 0;
    eng::ComponentLookup<DeadTag> deadEntities;
    eng::ComponentLookup<OwnerComponent> entitiesWithOwners;
    const eng::PhysicsWorld* physicsWorld = nullptr;

    // One weapon's shot of an update: what to make and where it starts.
    struct Shot {
        bool fired = false;
        eng::Entity templates[3];  // shell, muzzle effect, sound; null: none
        eng::LocalTransform transform;
        eng::Entity copies[3];     // from Take: the copies Fill still has to write; null: none
    };
    // Per sort key, this update's shot; each execution writes only its own. The system makes them
    // after the pass, in sort-key order: the order a command buffer would have played them back in.
    Shot* shots = nullptr;
    // Makes the shell, muzzle effect and sound of a shot, in that order, each placed at the muzzle
    // when its template has a transform: Take (main thread, in shot order) makes the copies, and
    // Fill (any thread, once per shot, before the next structural change) writes their values.
    static void Take(eng::EntityManager& em, Shot& shot);
    static void Fill(eng::EntityManager& em, const Shot& shot);

    // `target`: the world matrix of the weapon's target, null when it has none or it is dead;
    // `aim`, with a target: Aim(transform, *target).
    void Execute(eng::SortKey sortKey, const eng::LocalToWorld& transform, RotationComponent& rotation,
                 WeaponComponent& weapon, const OwnerComponent& owner, const eng::LocalToWorld* target,
                 const eng::quaternion& aim);
    // The rotation of a weapon with world matrix `transform` that looks at its target's aim point.
    static eng::quaternion Aim(const eng::LocalToWorld& transform, const eng::LocalToWorld& target) {
        return eng::math::lookRotation(AimPoint(target) - transform.Position());
    }
    // Where a weapon aims on a target with world matrix `target`: above its origin.
    static eng::float3 AimPoint(const eng::LocalToWorld& target);

    // The yaw of a rotation in degrees, [0, 360).
    static float Heading(const eng::quaternion& rotation);
    // The smaller angle between two headings, folded across the 0/360 seam.
    static float HeadingDifference(float a, float b);
    // Whether a weapon with world matrix `transform` faces `aim` closely enough to fire: their
    // headings at most 10 degrees apart. The literal test turns the matrix into a rotation first.
    static bool FacesAimLiteral(const eng::LocalToWorld& transform, const eng::quaternion& aim);
    // The literal test's answer for every input. It compares the two forward axes' horizontal
    // directions straight away, and leaves to the literal test what lies within a tenth of a degree
    // of the limit, or is too steep, skewed or broken to compare that way.
    static bool FacesAim(const eng::LocalToWorld& transform, const eng::quaternion& aim);
};
