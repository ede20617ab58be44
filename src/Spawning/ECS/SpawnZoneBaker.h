/*
 * Declares the bake step that turns a zone script into component data.
 */
#pragma once
#include "Spawning/ECS/SpawnZoneAuthoring.h"
#include "engine/scene/Baker.h"

class SpawnZoneBaker : public eng::Baker<SpawnZoneAuthoring> {
public:
    void Bake(const SpawnZoneAuthoring& authoring) override;
};
