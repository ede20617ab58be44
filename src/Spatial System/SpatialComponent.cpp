/*
 * Answers the snapshot's linear queries and frees its storage. Both queries use one index for the
 * two parallel arrays and never read the grid, so entries the grid leaves out still appear in
 * their results.
 */
#include "Spatial System/SpatialComponent.h"

#include <algorithm>
#include <numeric>

int SpatialComponent::DistanceComparer::Compare(int x, int y) const {
    float dx = Distance(origin, positions[x]);
    float dy = Distance(origin, positions[y]);
    bool nx = std::isnan(dx), ny = std::isnan(dy);
    // NaN needs a fixed place: by plain comparison it would tie with every number, which breaks
    // the consistent order std::sort requires. Two NaNs tie, a single one sorts first.
    if (nx || ny) return nx && ny ? 0 : (nx ? -1 : 1);
    return dx < dy ? -1 : (dx > dy ? 1 : 0);
}

EntityWithDistanceArray SpatialComponent::OverlapSphere(const eng::float3& center, float radius) const {
    EntityWithDistanceArray result;
    for (int32_t i = 0; i < positions.length; ++i) {
        float d = Distance(positions[i], center);
        // A NaN distance fails this test, so that entry is left out.
        if (d <= radius) {
            result.entities.push_back(entities[i]);
            result.distances.push_back(d);
        }
    }
    return result;
}

std::vector<eng::Entity> SpatialComponent::GetEntitiesByNearing(const eng::float3& position) const {
    std::vector<int> indices(size_t(positions.length));
    std::iota(indices.begin(), indices.end(), 0);
    DistanceComparer comparer{positions, position};
    std::sort(indices.begin(), indices.end(), [&](int a, int b) { return comparer.Compare(a, b) < 0; });
    std::vector<eng::Entity> result;
    result.reserve(indices.size());
    for (int i : indices) result.push_back(entities[i]);
    return result;
}

void SpatialComponent::Dispose() {
    if (entities.IsCreated()) entities.Dispose();
    if (positions.IsCreated()) positions.Dispose();
    grid.Dispose();
}
