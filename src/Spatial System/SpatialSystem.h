#pragma once
#include <vector>

#include "Gameplay/StateSystemGroups.h"
#include "Helpers/GroundBounds.h"
#include "engine/ecs/Ecs.h"
#include "engine/transforms/TransformComponents.h"

// Copies the positions of every spatial object into the snapshot singleton, once per frame of
// the battle, chunk by chunk on the workers, into the storage of the frame before, and lists the
// living ones on its grid.
class SpatialSystem : public eng::SystemBase {
public:
    using UpdateInGroup = PlayingStateSystemGroup;

    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    eng::EntityQuery query;
    eng::EntityQuery singletonQuery;
    // The query's chunks and where each starts in the snapshot, kept between frames for its capacity.
    struct ChunkAt {
        eng::Chunk* chunk;
        int first;
        GroundBounds onGround;  // of the chunk's entries, found by the copy
    };
    std::vector<ChunkAt> chunks;
    // The bounds of the entries the grid listed last, which shape the next grid.
    GroundBounds lastBounds;
    bool hasLastBounds = false;
};
