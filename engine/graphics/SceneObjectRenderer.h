#pragma once
#include <array>
#include <functional>
#include <vector>

#include "engine/animation/AnimatorPlayback.h"
#include "engine/animation/BakedClipSet.h"
#include "engine/graphics/RenderTint.h"
#include "engine/render/ShapeRenderer.h"

namespace eng {

class GameObject;
class Scene;

struct SceneObjectRenderStats {
    int objects = 0;  // active objects with render shapes drawn
    int shapes = 0;   // cast shapes and planes
    int lines = 0;
};

// Draws scene objects that carry "RenderShapes" scripts (a catalogue model, the units of the icon
// studio) the way the entity world draws them: each object active in the hierarchy at its
// transform's world matrix, its shapes built, coloured and lit by the same steps as baked ones.
// An object with an enabled "Animator" plays its first clip (Idle) at the time given to Submit:
// its parts and the objects on its anchors are drawn where the entity renderer would draw them,
// and no transform is written. Shapes are drawn at their near detail (see RenderShapeDetail).
// Flashes are left out: they are timed by the entity world's clock and only live there. Objects
// under EntityContent are never drawn here, since those are deactivated once baked.
// Main thread only; the scene must not change while Submit runs.
class SceneObjectRenderer {
public:
    // The tint of an object's shapes (the side it fights for); white when unset.
    using TintSource = std::function<RenderTint(const GameObject&)>;

    // The index of the model anchor an object is attached to; -1 when it is attached to none.
    using AnchorSource = std::function<int(const GameObject&)>;

    explicit SceneObjectRenderer(TintSource tintOf = {}, AnchorSource anchorOf = {})
        : tintOf_(std::move(tintOf)), anchorOf_(std::move(anchorOf)) {}

    // Hands the shapes of every object of `scene` to `renderer`, which must be between
    // BeginFrame and EndFrame, the animated models posed `seconds` into their first clip.
    // May be called for several scenes in one frame.
    void Submit(ShapeRenderer& renderer, const Scene& scene, double seconds = 0);
    // The same for one object and its subtree.
    void Submit(ShapeRenderer& renderer, const GameObject& root, double seconds = 0);

    // Totals since the last ResetStats (a frame may submit several scenes).
    const SceneObjectRenderStats& LastStats() const { return stats_; }
    void ResetStats() { stats_ = {}; }

private:
    // An animated model being drawn: where each of its parts stands this frame.
    struct PosedModel {
        const GameObject* model = nullptr;
        const BakedClipSet* clips = nullptr;
        AnimatorPlayback playback;
        float4x4 world{1.0f};
        int count = 0;
        const GameObject* objects[BakedClipSet::MaxNodes] = {};
        float4x4 parts[BakedClipSet::MaxNodes];
    };

    void Collect(const GameObject& object, const PosedModel* posed);
    // Where `object`'s shapes stand: its part's pose, its anchor's offset, or its world matrix.
    static float4x4 Drawn(const GameObject& object, const float4x4& world, const PosedModel* posed, int anchor);
    void Hand(ShapeRenderer& renderer);

    TintSource tintOf_;
    AnchorSource anchorOf_;
    float seconds_ = 0;
    // Kept between frames so that a steady scene allocates nothing.
    std::array<std::vector<ShapeInstance>, ShapeKindCount> instances_;
    std::vector<LineVertex> lines_;
    SceneObjectRenderStats stats_;
};

}  // namespace eng
