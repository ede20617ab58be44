#pragma once
#include <array>
#include <functional>
#include <vector>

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
// Flashes are left out: they are timed by the entity world's clock and only live there. Objects
// under EntityContent are never drawn here, since those are deactivated once baked.
// Main thread only; the scene must not change while Submit runs.
class SceneObjectRenderer {
public:
    // The tint of an object's shapes (the side it fights for); white when unset.
    using TintSource = std::function<RenderTint(const GameObject&)>;

    explicit SceneObjectRenderer(TintSource tintOf = {}) : tintOf_(std::move(tintOf)) {}

    // Hands the shapes of every object of `scene` to `renderer`, which must be between
    // BeginFrame and EndFrame. May be called for several scenes in one frame.
    void Submit(ShapeRenderer& renderer, const Scene& scene);
    // The same for one object and its subtree.
    void Submit(ShapeRenderer& renderer, const GameObject& root);

    // Totals since the last ResetStats (a frame may submit several scenes).
    const SceneObjectRenderStats& LastStats() const { return stats_; }
    void ResetStats() { stats_ = {}; }

private:
    void Collect(const GameObject& object);
    void Hand(ShapeRenderer& renderer);

    TintSource tintOf_;
    // Kept between frames so that a steady scene allocates nothing.
    std::array<std::vector<ShapeInstance>, ShapeKindCount> instances_;
    std::vector<LineVertex> lines_;
    SceneObjectRenderStats stats_;
};

}  // namespace eng
