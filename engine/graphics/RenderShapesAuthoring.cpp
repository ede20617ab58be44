/*
 * Registers the script's fields under the names that a template's script entry uses.
 */
#include "engine/graphics/RenderShapesAuthoring.h"

namespace eng {

void RenderShapesAuthoring::Describe(ScriptType<RenderShapesAuthoring>& t) {
    t.Field("shapes", &RenderShapesAuthoring::shapes);
    t.Field("visibleSeconds", &RenderShapesAuthoring::visibleSeconds);
}

}  // namespace eng
