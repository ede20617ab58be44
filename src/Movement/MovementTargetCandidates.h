#pragma once
#include <cstdint>
#include <vector>

#include "Combat/CountryOwner.h"
#include "Combat/DeadTag.h"
#include "Combat/OwnerComponent.h"
#include "Spatial System/SpatialComponent.h"
#include "engine/ecs/Ecs.h"
#include "engine/transforms/TransformComponents.h"

// The entries of one frame's snapshot that a moving unit may drive to (alive, with an owner and a
// world position), grouped by owner, so that each unit finds its nearest enemy in one pass over
// the other sides without sorting the snapshot or looking anything up per entry.
class MovementTargetCandidates {
public:
    void Build(const SpatialComponent& spatial, const eng::ComponentLookup<eng::LocalToWorld>& entitiesWithPositions,
               const eng::ComponentLookup<DeadTag>& deadEntities,
               const eng::ComponentLookup<OwnerComponent>& entitiesWithOwners);

    // The candidate nearest to `position` by snapshot position whose owner differs from `owner`:
    // what the first passing entry of the snapshot's nearest-first list would be (of equal
    // distances any). Null when there is none.
    eng::Entity FindNearest(const eng::float3& position, CountryOwner owner) const;

    int32_t Count() const { return int32_t(entities_.size()); }

private:
    struct OwnerRun {
        CountryOwner owner;
        int32_t begin, end;
    };
    std::vector<eng::Entity> entities_;
    std::vector<eng::float3> positions_;
    std::vector<OwnerRun> runs_;
};
