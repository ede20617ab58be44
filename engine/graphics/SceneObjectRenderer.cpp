#include "engine/graphics/SceneObjectRenderer.h"

#include "engine/graphics/RenderShapeDrawing.h"
#include "engine/graphics/RenderShapesAuthoring.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace eng {

void SceneObjectRenderer::Submit(ShapeRenderer& renderer, const Scene& scene) {
    for (const auto& root : scene.Roots())
        if (root->ActiveSelf()) Collect(*root);
    Hand(renderer);
}

void SceneObjectRenderer::Submit(ShapeRenderer& renderer, const GameObject& root) {
    if (root.ActiveInHierarchy()) Collect(root);
    Hand(renderer);
}

void SceneObjectRenderer::Collect(const GameObject& object) {
    bool drawn = false;
    for (const auto& script : object.Scripts()) {
        const auto* authoring = dynamic_cast<const RenderShapesAuthoring*>(script.get());
        if (!authoring || !authoring->IsEnabled() || authoring->visibleSeconds > 0) continue;
        if (!drawn) {
            drawn = true;
            ++stats_.objects;
        }
        const float4x4 world = object.GetTransform().LocalToWorld();
        const RenderTint tint = tintOf_ ? tintOf_(object) : RenderTint{};
        for (const RenderShapeDefinition& definition : authoring->shapes) {
            RenderShape shape;
            if (!RenderShapeDrawing::Build(definition, shape)) continue;
            const float4 colour = RenderShapeDrawing::Colour(shape, tint);
            const float4x4 model = world * shape.Local;
            if (shape.Type == RenderShapeType::Line) {
                lines_.resize(lines_.size() + 2);
                RenderShapeDrawing::LineEnds(model, colour, &lines_[lines_.size() - 2]);
            } else {
                instances_[size_t(shape.Type)].push_back(ShapeInstance{model, colour});
            }
        }
    }
    for (const auto& child : object.Children())
        if (child->ActiveSelf()) Collect(*child);
}

void SceneObjectRenderer::Hand(ShapeRenderer& renderer) {
    for (int kind = 0; kind < ShapeKindCount; ++kind) {
        auto& list = instances_[size_t(kind)];
        stats_.shapes += int(list.size());
        if (!list.empty()) renderer.DrawInstances(ShapeKind(kind), list);
        list.clear();
    }
    stats_.lines += int(lines_.size() / 2);
    if (!lines_.empty()) renderer.DrawLines(lines_);
    lines_.clear();
}

}  // namespace eng
