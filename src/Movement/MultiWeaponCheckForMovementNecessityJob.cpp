/*
 * Decides whether a unit whose weapons sit on its child entities holds or drives on, by the stop
 * test of its first child with a primary weapon.
 */
#include "Movement/MultiWeaponCheckForMovementNecessityJob.h"

#include "Movement/MovementStopTest.h"

// For callers without the child list at hand; the system's loop reads it from the chunk and calls
// the other overload.
void MultiWeaponCheckForMovementNecessityJob::Execute(eng::Entity entity, TargetMovementComponent& targetMovement,
                                                      const eng::LocalToWorld& transform) {
    eng::DynamicBuffer<eng::Child> childList;
    if (children.TryGetBuffer(entity, childList)) Execute(childList, targetMovement, transform);
}

void MultiWeaponCheckForMovementNecessityJob::Execute(const eng::DynamicBuffer<eng::Child>& childList,
                                                      TargetMovementComponent& targetMovement,
                                                      const eng::LocalToWorld& transform) {
    if (childList.IsEmpty()) return;
    for (const eng::Child& child : childList) {
        const WeaponComponent* weapon = entitiesThatCanAttack.TryGetPtr(child.Value);
        // If no child passes, isStoped keeps its earlier value.
        if (!weapon || !weapon->primary) continue;
        // Position and facing are the unit's, not the child's.
        targetMovement.isStoped = MovementStopTest::ShouldStop(*weapon, transform.Position(), transform.Forward(),
                                                               entitiesWithPositions, deadEntities, physicsWorld);
        // Going on would let a later primary weapon overwrite this answer.
        return;
    }
}
