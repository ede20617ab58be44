/*
 * Bakes a unit's death-effect templates into a buffer, keeping their order.
 */
#pragma once
#include "Death/VFX/DeadVfxAuthoring.h"
#include "engine/scene/Baker.h"

class DeadVfxBaker : public eng::Baker<DeadVfxAuthoring> {
public:
    void Bake(const DeadVfxAuthoring& authoring) override;
};
