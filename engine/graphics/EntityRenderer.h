#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/ecs/Ecs.h"
#include "engine/graphics/RenderShapeType.h"
#include "engine/render/ShapeRenderer.h"

namespace eng {

struct EntityRenderStats {
    int entities = 0;  // with render shapes and a world matrix, flashes over included
    int drawn = 0;     // of those, the ones handed to the renderer
    int shapes = 0;    // cast shapes and planes
    int lines = 0;
};

// Draws the entity world: every entity (templates aside) with RenderShapes and a LocalToWorld,
// at its world matrix (animated models posed by their clips, see EntityPose), coloured by its
// RenderTint, flashes only while they last. Shapes are written by parallel jobs straight into
// the renderer's instance lists: one job counts what each entity shows, the counts are summed
// into slots, a second job fills the slots (posing as it goes).
// Main thread (the GL thread) only; the world must not change while Submit runs.
class EntityRenderer {
public:
    explicit EntityRenderer(EntityManager& manager);

    // Hands the frame's shapes to `renderer`, which must be between BeginFrame and EndFrame.
    // `time` is the world's elapsed time, which flashes are timed by.
    void Submit(ShapeRenderer& renderer, double time);
    // BeginFrame, Submit, EndFrame.
    void Draw(ShapeRenderer& renderer, const Camera& camera, double time);

    const EntityRenderStats& LastStats() const { return stats_; }
    // Off: animated models are drawn at rest (the pose never reaches the world either way).
    void SetPosing(bool on) { posing_ = on; }

private:
    using Slots = std::array<uint32_t, RenderShapeTypeCount>;

    EntityManager& manager_;
    EntityQuery query_;
    std::vector<Slots> slots_;       // per entity in query order: counts, then first slots
    std::vector<uint8_t> visible_;
    std::vector<LineVertex> lines_;
    EntityRenderStats stats_;
    bool posing_ = true;
};

}  // namespace eng
