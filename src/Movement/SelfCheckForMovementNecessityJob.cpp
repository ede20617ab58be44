#include "Movement/SelfCheckForMovementNecessityJob.h"

#include "Movement/MovementStopTest.h"

void SelfCheckForMovementNecessityJob::Execute(TargetMovementComponent& targetMovement,
                                               const WeaponComponent& attackComponent,
                                               const eng::LocalToWorld& transform) {
    targetMovement.isStoped = MovementStopTest::ShouldStop(attackComponent, transform.Position(), transform.Forward(),
                                                           entitiesWithPositions, deadEntities, physicsWorld,
                                                           MovementStopTest::Muzzle::TurnedToTarget);
}
