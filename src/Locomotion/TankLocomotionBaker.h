/*
 * Turns a tank's authored driving figures into components on its entity.
 */
#pragma once
#include "Locomotion/TankLocomotionAuthoring.h"
#include "engine/scene/Baker.h"

class TankLocomotionBaker : public eng::Baker<TankLocomotionAuthoring> {
public:
    void Bake(const TankLocomotionAuthoring& authoring) override;
};
