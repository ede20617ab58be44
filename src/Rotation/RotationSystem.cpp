#include "Rotation/RotationSystem.h"

#include "Combat/DeadTag.h"
#include "Combat/RotationComponent.h"
#include "Rotation/RotateJob.h"

namespace {
// Whether an entity has a parent is a matter of its archetype, so the two kinds go separately
// and neither looks its own link up.
struct TurnRootsJob {
    RotateJob turn;
    void Execute(eng::LocalTransform& transform, const RotationComponent& rotation) const {
        turn.TurnRoot(transform, rotation);
    }
};
struct TurnChildrenJob {
    RotateJob turn;
    void Execute(eng::LocalTransform& transform, const RotationComponent& rotation, const eng::Parent& parent) const {
        turn.TurnChild(transform, rotation, parent);
    }
};
}  // namespace

void RotationSystem::OnCreate() {
    auto& em = GetEntityManager();
    NotDeadQuery = eng::QueryBuilder()
                       .WithAllRW<eng::LocalTransform>()
                       .WithAll<RotationComponent>()
                       .WithNone<DeadTag, eng::Parent>()
                       .Build(em);
    NotDeadChildrenQuery = eng::QueryBuilder()
                               .WithAllRW<eng::LocalTransform>()
                               .WithAll<RotationComponent, eng::Parent>()
                               .WithNone<DeadTag>()
                               .Build(em);
    entitiesWithParents = eng::ComponentLookup<eng::Parent>(em);
    parentTransforms = eng::ComponentLookup<eng::LocalToWorld>(em);
}

void RotationSystem::OnUpdate() {
    auto& em = GetEntityManager();
    entitiesWithParents.Update(em);
    parentTransforms.Update(em);
    const RotateJob turn{Time().DeltaTime, entitiesWithParents, parentTransforms};
    // Each writes only its own rotation and reads only last frame's parent matrices, so the two
    // kinds may go in either order.
    TurnRootsJob roots{turn};
    eng::ScheduleParallel(roots, NotDeadQuery);
    TurnChildrenJob children{turn};
    eng::ScheduleParallel(children, NotDeadChildrenQuery);
}
