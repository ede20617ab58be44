#include "Movement/SelfCheckForMovementNecessityJob.h"

#include "Constants/Constants.h"
#include "Movement/MovementStopTest.h"

bool SelfCheckForMovementNecessityJob::WaitsFor(eng::Entity self, const WeaponComponent& weapon,
                                                const eng::float3& position) const {
    const eng::Entity target = weapon.TargetEnemy;
    eng::LocalToWorld at;
    if (!weapon.lineOfFireBlocked || target.Index >= self.Index || !entitiesWithPositions.TryGetComponent(target, at))
        return false;
    const eng::float3 aim = at.Position() + eng::float3(0, Constants::defaltSizeOffset, 0);
    if (!(eng::math::distance(position, aim) < weapon.attackDistance)) return false;
    WeaponComponent theirs;
    eng::AgentBody theirAgent;
    return entitiesThatCanAttack.TryGetComponent(target, theirs) && theirs.TargetEnemy == self &&
           agents.TryGetComponent(target, theirAgent) && !theirAgent.IsStopped;
}

void SelfCheckForMovementNecessityJob::Execute(eng::Entity self, TargetMovementComponent& targetMovement,
                                               const WeaponComponent& attackComponent,
                                               const eng::LocalToWorld& transform) {
    targetMovement.isStoped = MovementStopTest::ShouldStop(attackComponent, transform.Position(), transform.Forward(),
                                                           entitiesWithPositions, deadEntities, physicsWorld,
                                                           MovementStopTest::Muzzle::TurnedToTarget) ||
                              WaitsFor(self, attackComponent, transform.Position());
}
