#pragma once
#include "engine/ecs/Ecs.h"
#include "engine/graphics/EntityRenderer.h"

namespace eng {
struct Camera;
class ShapeRenderer;
}  // namespace eng

// Draws the battle from the entity world: the game's colouring (sides, wrecks) goes onto each
// entity's tint, then the engine draws every entity's shapes.
class BattleRenderer {
public:
    explicit BattleRenderer(eng::EntityManager& entities);

    // Fills every drawn entity's tint from its side and whether it belongs to a wreck.
    void UpdateTints();
    // UpdateTints, then one frame seen by `camera`; `time` is the world's elapsed time.
    void Draw(eng::ShapeRenderer& renderer, const eng::Camera& camera, double time);

    const eng::EntityRenderStats& LastStats() const { return entities_.LastStats(); }
    // Off: the figures are drawn at rest instead of in their clips' pose.
    void SetPosing(bool on) { entities_.SetPosing(on); }

private:
    eng::EntityManager& em_;
    eng::EntityQuery tinted_;
    eng::EntityRenderer entities_;
};
