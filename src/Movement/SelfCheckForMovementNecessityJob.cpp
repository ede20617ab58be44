/*
 * Joins two reasons for a unit to stand still: the shared stop test on its own weapon and, failing
 * that, a wait for an enemy that is itself on the move. The wait reads the target's position,
 * weapon and agent through lookups, and the outcome is written to nothing but the unit's own
 * isStoped flag.
 */
#include "Movement/SelfCheckForMovementNecessityJob.h"

#include "Constants/Constants.h"
#include "Movement/MovementStopTest.h"

bool SelfCheckForMovementNecessityJob::WaitsFor(eng::Entity self, const WeaponComponent& weapon,
                                                const eng::float3& position) const {
    const eng::Entity target = weapon.TargetEnemy;
    // Index order breaks the tie: of units 4 and 9 targeting each other, 9 may wait for 4, while 4
    // gets false here and keeps moving.
    if (!weapon.lineOfFireBlocked || target.Index >= self.Index) return false;
    const eng::LocalToWorld* at = entitiesWithPositions.TryGetPtr(target);
    if (!at) return false;
    const eng::float3 aim = at->Position() + eng::float3(0, Constants::defaltSizeOffset, 0);
    // Negated less-than, so a NaN distance also means no wait.
    if (!(eng::math::distance(position, aim) < weapon.attackDistance)) return false;
    const WeaponComponent* theirs = entitiesThatCanAttack.TryGetPtr(target);
    // Waiting makes sense only while the target aims back and its agent still moves; otherwise
    // both could stand for ever.
    const eng::AgentBody* theirAgent = theirs && theirs->TargetEnemy == self ? agents.TryGetPtr(target) : nullptr;
    return theirAgent && !theirAgent->IsStopped;
}

void SelfCheckForMovementNecessityJob::Execute(eng::Entity self, TargetMovementComponent& targetMovement,
                                               const WeaponComponent& attackComponent,
                                               const eng::LocalToWorld& transform) {
    targetMovement.isStoped = MovementStopTest::ShouldStop(attackComponent, transform.Position(), transform.Forward(),
                                                           entitiesWithPositions, deadEntities, physicsWorld,
                                                           MovementStopTest::Muzzle::TurnedToTarget) ||
                              WaitsFor(self, attackComponent, transform.Position());
}
