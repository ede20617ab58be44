/*
 * Declares the baker that makes a turret a weapon entity of its own.
 */
#pragma once
#include "Combat/Authorings/TurretAuthoring.h"
#include "engine/scene/Baker.h"

class TurretBaker : public eng::Baker<TurretAuthoring> {
public:
    void Bake(const TurretAuthoring& authoring) override;
};
