#pragma once
#include <vector>

#include "engine/scene/ScriptType.h"
#include "engine/scene/TemplateRef.h"

// On the unit's own object: its death effects, in the order they are spawned.
class DeadVfxAuthoring : public eng::Script {
public:
    std::vector<eng::TemplateRef> particles;

    static void Describe(eng::ScriptType<DeadVfxAuthoring>& t) { t.Field("particles", &DeadVfxAuthoring::particles); }
};
