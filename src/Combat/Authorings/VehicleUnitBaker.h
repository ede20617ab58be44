/*
 * Declares the baker for vehicles whose weapons sit on turret children.
 */
#pragma once
#include "Combat/Authorings/VehicleAuthoring.h"
#include "engine/scene/Baker.h"

class VehicleUnitBaker : public eng::Baker<VehicleAuthoring> {
public:
    void Bake(const VehicleAuthoring& authoring) override;
};
