/*
 * Bakes authored shapes into the RenderShapes component of the object's entity. The component is
 * copied out, extended and written back whole, so scripts that share an entity add to one list.
 * Entries that cannot be built are skipped with a warning.
 */
#include "engine/graphics/RenderShapesBaker.h"

#include <string>

#include "engine/graphics/RenderFlash.h"
#include "engine/graphics/RenderShapeDrawing.h"
#include "engine/graphics/RenderShapes.h"
#include "engine/graphics/RenderTint.h"

namespace eng {

void RenderShapesBaker::Bake(const RenderShapesAuthoring& authoring) {
    Entity e = GetEntity(TransformUsageFlags::Dynamic);
    EntityManager& em = Manager();
    RenderShapes shapes;
    if (const RenderShapes* existing = em.GetComponentPtr<RenderShapes>(e)) shapes = *existing;
    const float4x4 placement = PlacementInEntity();

    for (size_t i = 0; i < authoring.shapes.size(); ++i) {
        const RenderShapeDefinition& d = authoring.shapes[i];
        const std::string which = "render shape " + std::to_string(i);
        RenderShape shape;
        if (!RenderShapeDrawing::Build(d, shape)) {
            Warn(which + ": size must be above zero; shape dropped");
            continue;
        }
        // A part folded into an animated model's entity: its shapes sit on its part.
        shape.Node = uint8_t(FoldIndex());
        // Add fails only when the slots are full, so later entries would fail too. With 6 of 8
        // slots taken by an earlier script, entries 0 and 1 fit and the rest go.
        if (!shapes.Add(shape, placement)) {
            Warn(which + ": more render shapes than one entity holds (" + std::to_string(RenderShapes::MaxShapes) +
                 "); extra ones dropped");
            break;
        }
    }
    em.AddComponentData(e, shapes);
    // A tint already on the entity keeps its values.
    if (!em.HasComponent<RenderTint>(e)) em.AddComponentData(e, RenderTint{});
    if (authoring.visibleSeconds > 0) em.AddComponentData(e, RenderFlash{authoring.visibleSeconds, -1.0});
}

}  // namespace eng
