#pragma once
#include "engine/ecs/Ecs.h"
#include "engine/graphics/EntityRenderer.h"
#include "engine/graphics/SceneObjectRenderer.h"

namespace eng {
struct Camera;
class SceneRuntime;
class ShapeRenderer;
}  // namespace eng

// Draws the battle from the entity world: the game's colouring (sides, wrecks) goes onto each
// entity's tint, then the engine draws every entity's shapes, and with them the scene objects
// that carry shapes (the catalogue's model), coloured by the same sides.
class BattleRenderer {
public:
    // `scenes` null: the entity world alone.
    explicit BattleRenderer(eng::EntityManager& entities, const eng::SceneRuntime* scenes = nullptr);

    // Fills every drawn entity's tint from its side and whether it belongs to a wreck.
    void UpdateTints();
    // UpdateTints, then one frame seen by `camera` into its target: the entity world and the
    // active and persistent scenes' objects; `time` is the world's elapsed time.
    void Draw(eng::ShapeRenderer& renderer, const eng::Camera& camera, double time);

    const eng::EntityRenderStats& LastStats() const { return entities_.LastStats(); }
    const eng::SceneObjectRenderStats& LastSceneStats() const { return objects_.LastStats(); }
    // Off: the figures are drawn at rest instead of in their clips' pose.
    void SetPosing(bool on) { entities_.SetPosing(on); }

private:
    eng::EntityManager& em_;
    eng::EntityQuery tinted_;
    eng::EntityRenderer entities_;
    const eng::SceneRuntime* scenes_;
    eng::SceneObjectRenderer objects_;
};
