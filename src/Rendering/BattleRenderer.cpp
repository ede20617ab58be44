/*
 * Draws a frame in a fixed order: tints are refreshed, the entity world is submitted, then the
 * objects of the active and persistent scenes, all between BeginFrame and EndFrame.
 */
#include "Rendering/BattleRenderer.h"

#include "Rendering/BattleTintJob.h"
#include "Rendering/SceneObjectTint.h"
#include "engine/graphics/RenderShapes.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/scene/SceneRuntime.h"

// The query covers only entities that have both a tint to write and shapes to draw.
BattleRenderer::BattleRenderer(eng::EntityManager& entities, const eng::SceneRuntime* scenes)
    : em_(entities),
      tinted_(eng::QueryBuilder().WithAllRW<eng::RenderTint>().WithAll<eng::RenderShapes>().Build(entities)),
      entities_(entities),
      scenes_(scenes),
      objects_(&SceneObjectTint::Of) {}

void BattleRenderer::UpdateTints() {
    // The lookups are built anew for each run instead of being kept between frames.
    BattleTintJob job{eng::ComponentLookup<eng::Parent>(em_), eng::ComponentLookup<OwnerComponent>(em_),
                      eng::ComponentLookup<DeadTag>(em_)};
    eng::ScheduleParallel(job, tinted_);
}

void BattleRenderer::Draw(eng::ShapeRenderer& renderer, const eng::Camera& camera, double time) {
    UpdateTints();
    renderer.BeginFrame(camera);
    entities_.Submit(renderer, time);
    // Cleared once ahead of both scene submits, and even without scenes, so the figures do not
    // carry over from the previous frame.
    objects_.ResetStats();
    if (scenes_) {
        objects_.Submit(renderer, scenes_->ActiveScene());
        objects_.Submit(renderer, scenes_->PersistentScene());
    }
    renderer.EndFrame();
}
