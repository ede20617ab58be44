#pragma once
#include <vector>

#include "Gameplay/StateSystemGroups.h"
#include "Spatial System/SnapshotArray.h"
#include "engine/ecs/Ecs.h"
#include "engine/transforms/TransformComponents.h"

// Copies the positions of every spatial object into the snapshot singleton, once per frame of
// the battle, on the main thread.
class SpatialSystem : public eng::SystemBase {
public:
    using UpdateInGroup = PlayingStateSystemGroup;

    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

    static SnapshotArray<eng::float3> ExtractPositions(const std::vector<eng::LocalTransform>& transforms);

private:
    eng::EntityQuery query;
    eng::EntityQuery singletonQuery;
    std::vector<eng::LocalTransform> transforms;  // kept between frames for its capacity
};
