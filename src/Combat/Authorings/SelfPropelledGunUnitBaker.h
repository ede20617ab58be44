/*
 * Declares the baker for self-propelled guns, whose hull and weapon share one entity.
 */
#pragma once
#include "Combat/Authorings/SelfPropelledGunAuthoring.h"
#include "engine/scene/Baker.h"

class SelfPropelledGunUnitBaker : public eng::Baker<SelfPropelledGunAuthoring> {
public:
    void Bake(const SelfPropelledGunAuthoring& authoring) override;
};
