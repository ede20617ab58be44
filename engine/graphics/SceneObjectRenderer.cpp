/*
 * Draws scene objects by walking their tree and sorting the shapes into one list per shape kind,
 * plus one of line ends. Collect fills the lists, then Hand passes them to the renderer and
 * empties them. A model with an enabled Animator and something to play is posed on the way down,
 * and its descendants read that pose through `posed` until a nested model replaces it. Submit has
 * to store the time before the walk, since posing reads seconds_.
 */
#include "engine/graphics/SceneObjectRenderer.h"

#include "engine/animation/AnimatorAuthoring.h"
#include "engine/animation/ClipSetBuilder.h"
#include "engine/core/Log.h"
#include "engine/graphics/EntityPose.h"
#include "engine/graphics/RenderShapeDrawing.h"
#include "engine/graphics/RenderShapesAuthoring.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace eng {

namespace {

// The model's clip set, built from its tree the first time it is drawn and kept on its script
// (a copy made from it shares it). Null for a model with nothing to pose.
const BakedClipSet* ClipsOf(const GameObject& model, const AnimatorAuthoring& animator) {
    // The set is kept even when it turns out empty, so a model with nothing to pose is not
    // rebuilt, nor its problems logged, on every draw.
    if (!animator.drawnClips) {
        BakedClipSet set = ClipSetBuilder::Build(model, animator, [&](const std::string& problem) {
            Log::Error("Animator on '" + model.name + "': " + problem);
        });
        animator.drawnClips = BakedClipSet::Intern(std::move(set));
    }
    return animator.drawnClips->NodeCount() > 0 && animator.drawnClips->ClipCount() > 0 ? animator.drawnClips
                                                                                        : nullptr;
}

}  // namespace

void SceneObjectRenderer::Submit(ShapeRenderer& renderer, const Scene& scene, double seconds) {
    seconds_ = float(seconds);
    for (const auto& root : scene.Roots())
        if (root->ActiveSelf()) Collect(*root, nullptr);
    Hand(renderer);
}

void SceneObjectRenderer::Submit(ShapeRenderer& renderer, const GameObject& root, double seconds) {
    seconds_ = float(seconds);
    // Unlike a scene's root, this object may have an inactive parent, so its own flag is not
    // enough.
    if (root.ActiveInHierarchy()) Collect(root, nullptr);
    Hand(renderer);
}

// A part of the posed model takes its posed matrix, an anchored object follows its anchor, and
// anything else keeps its world matrix.
float4x4 SceneObjectRenderer::Drawn(const GameObject& object, const float4x4& world, const PosedModel* posed,
                                    int anchor) {
    if (!posed) return world;
    for (int i = 0; i < posed->count; ++i)
        if (posed->objects[i] == &object) return posed->parts[i];
    float4x4 drawn = world;
    // Only a direct child of the model can follow an anchor: its local transform is what gets
    // placed relative to it.
    if (anchor >= 0 && object.Parent() == posed->model) {
        const Transform& t = object.GetTransform();
        EntityPose::PoseAttached(*posed->clips, posed->playback, anchor, posed->world,
                                 math::trs(t.localPosition, t.localRotation, t.localScale), drawn);
    }
    return drawn;
}

void SceneObjectRenderer::Collect(const GameObject& object, const PosedModel* posed) {
    const float4x4 world = object.GetTransform().LocalToWorld();
    // A model nested in another (a crew figure in its tank) poses its own subtree.
    PosedModel own;
    if (const auto* animator = object.GetScript<AnimatorAuthoring>(); animator && animator->IsEnabled()) {
        if (const BakedClipSet* clips = ClipsOf(object, *animator)) {
            own.model = &object;
            own.clips = clips;
            own.playback.currentTime = seconds_;  // clip 0, looping or holding as it is authored
            own.world = world;
            own.count = EntityPose::PoseModel(*clips, own.playback, world, own.parts);
            for (int i = 0; i < own.count; ++i) own.objects[i] = i == 0 ? &object : object.FindChild(clips->NodePath(i));
            // `own` lives in this call's frame, which outlasts the recursion into the children
            // below, so the pointer stays valid for the whole subtree.
            posed = &own;
        }
    }
    const int anchor = posed && anchorOf_ && object.Parent() == posed->model ? anchorOf_(object) : -1;
    const float4x4 placed = Drawn(object, world, posed, anchor);

    bool drawn = false;
    for (const auto& script : object.Scripts()) {
        const auto* authoring = dynamic_cast<const RenderShapesAuthoring*>(script.get());
        if (!authoring || !authoring->IsEnabled() || authoring->visibleSeconds > 0) continue;
        // An object with several scripts counts once.
        if (!drawn) {
            drawn = true;
            ++stats_.objects;
        }
        const RenderTint tint = tintOf_ ? tintOf_(object) : RenderTint{};
        for (const RenderShapeDefinition& definition : authoring->shapes) {
            // Always passes the Near test (3 & 1 = 1), Far does not (2 & 1 = 0).
            RenderShape shape;
            // Scene objects are looked at from near (a catalogue model, an icon): their
            // stand-ins for far away stay out.
            if (!RenderShapeDrawing::Build(definition, shape) || !DrawnAt(shape.Detail, RenderShapeDetail::Near))
                continue;
            const float4 colour = RenderShapeDrawing::Colour(shape, tint);
            const float4x4 model = placed * shape.Local;
            if (shape.Type == RenderShapeType::Line) {
                // Grow first, then take the pointer: growing may move the storage.
                lines_.resize(lines_.size() + 2);
                RenderShapeDrawing::LineEnds(model, colour, &lines_[lines_.size() - 2]);
            } else {
                // The type doubles as the index of its ShapeKind list, which is why lines have to
                // be split off before this.
                instances_[size_t(shape.Type)].push_back(ShapeInstance{model, colour});
            }
        }
    }
    for (const auto& child : object.Children())
        if (child->ActiveSelf()) Collect(*child, posed);
}

// Lists are emptied but keep their capacity, and a second Submit in the frame does not draw the
// first one's shapes again. The stats add up across calls.
void SceneObjectRenderer::Hand(ShapeRenderer& renderer) {
    for (int kind = 0; kind < ShapeKindCount; ++kind) {
        auto& list = instances_[size_t(kind)];
        stats_.shapes += int(list.size());
        if (!list.empty()) renderer.DrawInstances(ShapeKind(kind), list);
        list.clear();
    }
    // Two vertices make a line, so 6 entries count as 3.
    stats_.lines += int(lines_.size() / 2);
    if (!lines_.empty()) renderer.DrawLines(lines_);
    lines_.clear();
}

}  // namespace eng
