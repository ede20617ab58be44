#pragma once
#include <span>

#include "engine/animation/AnimatorPlayback.h"
#include "engine/animation/AnimatorPose.h"
#include "engine/animation/AttachmentAnchor.h"
#include "engine/animation/BakedClipSet.h"
#include "engine/ecs/Ecs.h"
#include "engine/transforms/TransformComponents.h"

namespace eng {

// Where an entity's shapes are drawn this frame. An animated model's parts stand where its
// animator's clip puts them; an object attached to an anchor of the model it hangs below moves
// as that anchor has moved from its rest place; everything else stands at its world matrix.
// Only what is drawn moves: nothing here writes to the world. Safe in parallel jobs.
class EntityPose {
public:
    using PartWorlds = std::span<float4x4, BakedClipSet::MaxNodes>;

    EntityPose() = default;
    explicit EntityPose(EntityManager& manager);

    // The world matrix of each part the entity's shapes may sit on, part 0 (the entity itself)
    // first; returns how many were written (1 for an entity that is not posed). Only the parts
    // in `used` (one bit each, see BakedClipSet) are certain to be written, and those they hang
    // from: a figure drawn without its limbs need not pose them.
    int Parts(Entity entity, const float4x4& world, PartWorlds parts, uint32_t used = BakedClipSet::AllNodes) const;

    // The steps shared with scene-object drawing, so both show a model alike.
    // Each part's world matrix for a model standing at `world` in `playback` (those in `used`
    // and above them at least); returns how many.
    static int PoseModel(const BakedClipSet& clips, const AnimatorPlayback& playback, const float4x4& world,
                         PartWorlds parts, uint32_t used = BakedClipSet::AllNodes);
    // Where an object placed at `local` in the model's space, attached to the model's `anchor`,
    // is drawn; false when the model has no such anchor (the object then stands where it is).
    static bool PoseAttached(const BakedClipSet& clips, const AnimatorPlayback& playback, int anchor,
                             const float4x4& modelWorld, const float4x4& local, float4x4& drawn);

    // Off: the models' parts at rest, as the template places them, attached objects likewise.
    bool enabled = true;

private:
    ComponentLookup<AnimatorPose> poses_;
    ComponentLookup<AnimatorPlayback> playbacks_;
    ComponentLookup<AttachmentAnchor> anchors_;
    ComponentLookup<Parent> parents_;
    ComponentLookup<LocalToWorld> worlds_;
    ComponentLookup<LocalTransform> locals_;
};

}  // namespace eng
