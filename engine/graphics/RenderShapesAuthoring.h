#pragma once
#include <vector>

#include "engine/graphics/RenderShapeDefinition.h"
#include "engine/scene/ScriptType.h"

namespace eng {

// "RenderShapes": how an object of a template looks. The shapes bake into the RenderShapes
// component of the object's own entity, so a turret's shapes turn with the turret; those of a
// part of an animated model bake into the model's entity, on that part.
// `visibleSeconds` above zero makes the object a flash: drawn for that long after its entity
// appears in the world, then never again (effects stay in the world once spawned).
struct RenderShapesAuthoring : Script {
    std::vector<RenderShapeDefinition> shapes;
    float visibleSeconds = 0;

    static void Describe(ScriptType<RenderShapesAuthoring>& t);
};

}  // namespace eng
