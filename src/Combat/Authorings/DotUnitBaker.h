/*
 * Declares the baker that turns a DotAuthoring into combat components.
 */
#pragma once
#include "Combat/Authorings/DotAuthoring.h"
#include "engine/scene/Baker.h"

class DotUnitBaker : public eng::Baker<DotAuthoring> {
public:
    void Bake(const DotAuthoring& authoring) override;
};
