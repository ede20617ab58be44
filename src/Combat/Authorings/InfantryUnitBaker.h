/*
 * Declares the baker for infantry units; Bake reads the authoring without changing it.
 */
#pragma once
#include "Combat/Authorings/InfantryUnitAuthoring.h"
#include "engine/scene/Baker.h"

class InfantryUnitBaker : public eng::Baker<InfantryUnitAuthoring> {
public:
    void Bake(const InfantryUnitAuthoring& authoring) override;
};
