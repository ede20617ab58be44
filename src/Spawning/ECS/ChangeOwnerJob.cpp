/*
 * Handles one owner command per call: it either stamps through the command buffer or counts one
 * more wait. Each path that stamps also removes the command, so the order is carried out once.
 */
#include "Spawning/ECS/ChangeOwnerJob.h"

void ChangeOwnerJob::Execute(eng::Entity entity, eng::SortKey sortKey, SetOwnerToChildsCommand& command) {
    const OwnerComponent stamp{command.newOwner};
    eng::DynamicBuffer<eng::Child> children;
    if (childrensBuffer.TryGetBuffer(entity, children)) {
        // Direct children only: a mount below a turret keeps its template's owner.
        for (const eng::Child& child : children)
            if (entitiesWithOwners.HasComponent(child.Value)) ecb.SetComponent(sortKey, child.Value, stamp);
        if (entitiesWithOwners.HasComponent(entity)) ecb.SetComponent(sortKey, entity, stamp);
        ecb.RemoveComponent<SetOwnerToChildsCommand>(sortKey, entity);
        return;
    }
    // Counts 0 to 3 each wait and add one; the fifth call finds 4 and stamps.
    if (command.liveTime < WaitedUpdates) {
        ++command.liveTime;
        return;
    }
    if (entitiesWithOwners.HasComponent(entity)) ecb.SetComponent(sortKey, entity, stamp);
    ecb.RemoveComponent<SetOwnerToChildsCommand>(sortKey, entity);
}
