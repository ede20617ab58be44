/*
 * Declares the bake step from the unit list to template entities.
 */
#pragma once
#include "Spawning/ECS/SpawnerAuthoring.h"
#include "engine/scene/Baker.h"

class SpawnerBaker : public eng::Baker<SpawnerAuthoring> {
public:
    void Bake(const SpawnerAuthoring& authoring) override;
};
