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
    int far = 0;       // of those, the ones drawn at their far detail (see RenderShapeDetail)
    int shapes = 0;    // cast shapes and planes
    int lines = 0;
};

// Draws the entity world: every entity (templates aside) with RenderShapes and a LocalToWorld,
// at its world matrix (animated models posed by their clips, see EntityPose), coloured by its
// RenderTint, flashes only while they last. An entity whose reach (RenderShapes::RestReach, a
// figure's height) stands under NearDetailPixels on screen is drawn at its far detail: its Near
// shapes left out, its Far ones drawn. Shapes are written by parallel jobs straight into the renderer's
// instance lists: one job chooses each entity's detail and counts what it shows, the counts are
// summed into slots, a second job fills the slots (posing as it goes).
// Main thread (the GL thread) only; the world must not change while Submit runs.
class EntityRenderer {
public:
    // Figures smaller than this on screen show no limb more than a pixel or so wide.
    static constexpr float DefaultNearDetailPixels = 10.0f;

    explicit EntityRenderer(EntityManager& manager);

    // Hands the frame's shapes to `renderer`, which must be between BeginFrame and EndFrame
    // (sizes on screen are judged by its frame's camera). `time` is the world's elapsed time,
    // which flashes are timed by.
    void Submit(ShapeRenderer& renderer, double time);
    // BeginFrame, Submit, EndFrame.
    void Draw(ShapeRenderer& renderer, const Camera& camera, double time);

    const EntityRenderStats& LastStats() const { return stats_; }
    // Off: animated models are drawn at rest (the pose never reaches the world either way).
    void SetPosing(bool on) { posing_ = on; }
    // The height on screen, in pixels, below which entities show their far detail; 0 keeps
    // every entity at its near detail.
    void SetNearDetailPixels(float pixels) { nearDetailPixels_ = pixels; }

private:
    using Slots = std::array<uint32_t, RenderShapeTypeCount>;

    EntityManager& manager_;
    EntityQuery query_;
    std::vector<Slots> slots_;       // per entity in query order: counts, then first slots
    std::vector<uint8_t> detail_;    // per entity: the RenderShapeDetail level drawn, 0 for none
    std::vector<LineVertex> lines_;
    EntityRenderStats stats_;
    bool posing_ = true;
    float nearDetailPixels_ = DefaultNearDetailPixels;
};

}  // namespace eng
