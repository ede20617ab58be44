/*
 * Declares the baker that turns a ShellAuthoring script into entity data.
 */
#pragma once
#include "Shells/ShellAuthoring.h"
#include "engine/scene/Baker.h"

class ShellBaker : public eng::Baker<ShellAuthoring> {
public:
    void Bake(const ShellAuthoring& authoring) override;
};
