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
    // first; returns how many were written (1 for an entity that is not posed).
    int Parts(Entity entity, const float4x4& world, PartWorlds parts) const;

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
