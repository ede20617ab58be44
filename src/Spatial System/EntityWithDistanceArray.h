#pragma once
#include <vector>

#include "engine/ecs/Entity.h"

// The result of a sphere query on the snapshot: parallel lists, in snapshot order.
struct EntityWithDistanceArray {
    std::vector<eng::Entity> entities;
    std::vector<float> distances;

    void Dispose() {
        entities = {};
        distances = {};
    }
};
