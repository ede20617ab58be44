#include "Rendering/BattleRenderer.h"

#include "Rendering/BattleTintJob.h"
#include "engine/graphics/RenderShapes.h"
#include "engine/render/ShapeRenderer.h"

BattleRenderer::BattleRenderer(eng::EntityManager& entities)
    : em_(entities),
      tinted_(eng::QueryBuilder().WithAllRW<eng::RenderTint>().WithAll<eng::RenderShapes>().Build(entities)),
      entities_(entities) {}

void BattleRenderer::UpdateTints() {
    BattleTintJob job{eng::ComponentLookup<eng::Parent>(em_), eng::ComponentLookup<OwnerComponent>(em_),
                      eng::ComponentLookup<DeadTag>(em_)};
    eng::ScheduleParallel(job, tinted_);
}

void BattleRenderer::Draw(eng::ShapeRenderer& renderer, const eng::Camera& camera, double time) {
    UpdateTints();
    entities_.Draw(renderer, camera, time);
}
