#pragma once
#include <cmath>
#include <vector>

#include "Spatial System/EntityWithDistanceArray.h"
#include "Spatial System/SnapshotArray.h"
#include "Spatial System/SpatialGrid.h"
#include "engine/ecs/Entity.h"
#include "engine/math/Math.h"

// The singleton snapshot of every spatial object, dead or alive, of every side: parallel arrays of
// entities and their local positions, rebuilt each frame of the battle. Readers filter.
struct SpatialComponent {
    SnapshotArray<eng::Entity> entities;
    SnapshotArray<eng::float3> positions;
    // Built over `positions` by the spatial system, for the battle's hot queries; it lists only the
    // living (no query of it wants a wreck).
    SpatialGrid grid;

    // Orders snapshot indices by distance from `origin`; a NaN distance counts as the smallest.
    struct DistanceComparer {
        SnapshotArray<eng::float3> positions;
        eng::float3 origin{0, 0, 0};

        int Compare(int x, int y) const;
    };

    SpatialComponent() = default;
    // Takes ownership of both arrays.
    SpatialComponent(SnapshotArray<eng::Entity> entities, SnapshotArray<eng::float3> positions)
        : entities(entities), positions(positions) {}

    // Every entry within `radius` of `center` (inclusive), in snapshot order, with its distance.
    EntityWithDistanceArray OverlapSphere(const eng::float3& center, float radius) const;
    // Every entry, nearest to `position` first; equal distances in no defined order.
    std::vector<eng::Entity> GetEntitiesByNearing(const eng::float3& position) const;
    // Frees whichever arrays were allocated.
    void Dispose();

    // Calls visit(index, distance) for each entry the grid lists within `radius` of `center`, in
    // no particular order; the same entries and distances OverlapSphere gives when the grid lists
    // every entry (SpatialGrid::Build), as the spatial system's lists the living.
    template <class F>
    void ForEachWithin(const eng::float3& center, float radius, F&& visit) const {
        auto test = [&](int32_t i) {
            float d = Distance(positions[i], center);
            if (d <= radius) visit(i, d);
        };
        if (!grid.ForEachCandidate(center, radius, positions.length, test))
            for (int32_t i = 0; i < positions.length; ++i)
                if (grid.Lists(i)) test(i);
    }

    // Euclidean distance as every query measures it.
    static float Distance(const eng::float3& a, const eng::float3& b) {
        float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
};
