/*
 * Turns the authoring marker into the component that the snapshot's query selects.
 */
#pragma once
#include "Spatial System/SpatialObjectAuthoring.h"
#include "engine/scene/Baker.h"

class SpatialObjectBaker : public eng::Baker<SpatialObjectAuthoring> {
public:
    void Bake(const SpatialObjectAuthoring& authoring) override;
};
