/*
 * Declares the baker that puts VehicleCrewAnimationTag on the entity of a crew figure.
 */
#pragma once
#include "Animation/VehicleCrewAnimationAuthoring.h"
#include "engine/scene/Baker.h"

class VehicleCrewAnimationBaker : public eng::Baker<VehicleCrewAnimationAuthoring> {
public:
    void Bake(const VehicleCrewAnimationAuthoring& authoring) override;
};
