/*
 * Gives each moving unit a point to head for: the position of the enemy found through the frame's
 * candidates or, without them, through a walk of the spatial snapshot. It relies on isStoped
 * having been decided beforehand.
 */
#include "Movement/SetMovementTargetJob.h"

void SetMovementTargetJob::Execute(TargetMovementComponent& targetMovement, const eng::LocalToWorld& transform,
                                   const OwnerComponent& owner) {
    if (targetMovement.isStoped) return;
    const eng::float3 position = transform.Position();
    eng::Entity target = candidates ? candidates->FindNearest(position, owner.owner)
                                    : FindByNearing(position, owner.owner);
    // With no enemy found, or one without a transform, the previous moveTargetPosition stays in
    // force.
    if (const eng::LocalToWorld* targetTransform = entitiesWithPositions.TryGetPtr(target))
        targetMovement.moveTargetPosition = targetTransform->Position();
}

eng::Entity SetMovementTargetJob::FindByNearing(const eng::float3& position, CountryOwner owner) const {
    std::vector<eng::Entity> list = spatial.GetEntitiesByNearing(position);
    for (eng::Entity e : list) {
        OwnerComponent other;
        if (deadEntities.HasComponent(e) || !entitiesWithOwners.TryGetComponent(e, other) || other.owner == owner)
            continue;
        // Nowhere to drive to without a world position.
        if (!entitiesWithPositions.HasComponent(e)) continue;
        // The list comes nearest first, so the first entry to pass the filters is the answer.
        return e;
    }
    return eng::Entity::Null();
}
