/*
 * Works out where an entity's parts are drawn, writing into a buffer the caller supplies. Parts
 * looks up the components and picks the case: a model with clips and a playback goes through
 * PoseModel, an object on an anchor of its parent through PoseAttached, and anything else keeps
 * its world matrix as part 0.
 */
#include "engine/graphics/EntityPose.h"

#include <algorithm>

namespace eng {

EntityPose::EntityPose(EntityManager& manager)
    : poses_(manager), playbacks_(manager), anchors_(manager), parents_(manager), worlds_(manager), locals_(manager) {}

int EntityPose::PoseModel(const BakedClipSet& clips, const AnimatorPlayback& playback, const float4x4& world,
                          PartWorlds parts, uint32_t used) {
    const int n = std::min(clips.NodeCount(), BakedClipSet::MaxNodes);
    if (n <= 0) {
        parts[0] = world;
        return 1;
    }
    // A part needs the parts it hangs from, so each wanted bit brings in its whole chain: used =
    // 0b1000 samples part 0 and the chain to node 3.
    uint32_t nodes = used;
    if (used != BakedClipSet::AllNodes) {
        nodes = 1;  // part 0 always stands
        for (int node = 1; node < n; ++node)
            if (used & (1u << node)) nodes |= clips.ChainTo(node);
    }
    clips.SampleModel(playback, parts.first(size_t(n)), world, nodes);
    return n;
}

bool EntityPose::PoseAttached(const BakedClipSet& clips, const AnimatorPlayback& playback, int anchor,
                              const float4x4& modelWorld, const float4x4& local, float4x4& drawn) {
    const int node = clips.AnchorNode(anchor);
    if (node < 0 || node >= BakedClipSet::MaxNodes) return false;
    // Only the anchor's part and those it hangs from.
    float4x4 model[BakedClipSet::MaxNodes];
    const int n = std::min(clips.NodeCount(), BakedClipSet::MaxNodes);
    clips.SampleModel(playback, std::span<float4x4>(model, size_t(n)), modelWorld, clips.ChainTo(node));
    drawn = clips.OffsetFromRest(node, std::span<const float4x4>(model, size_t(n))) * local;
    return true;
}

int EntityPose::Parts(Entity entity, const float4x4& world, PartWorlds parts, uint32_t used) const {
    parts[0] = world;
    AnimatorPose pose;
    AnimatorPlayback playback;
    if (poses_.TryGetComponent(entity, pose) && pose.Clips && playbacks_.TryGetComponent(entity, playback)) {
        if (!enabled) playback.currentClip = playback.previousClip = -1;  // the parts at rest
        return PoseModel(*pose.Clips, playback, world, parts, used);
    }
    AttachmentAnchor anchor;
    if (!enabled || !anchors_.TryGetComponent(entity, anchor)) return 1;
    Parent parent;
    LocalToWorld parentWorld;
    LocalTransform local;
    // The parent comes first because the later lookups use parent.Value. If any piece is missing,
    // the object stays at its own world matrix.
    if (!parents_.TryGetComponent(entity, parent) || !poses_.TryGetComponent(parent.Value, pose) || !pose.Clips ||
        !playbacks_.TryGetComponent(parent.Value, playback) || !worlds_.TryGetComponent(parent.Value, parentWorld) ||
        !locals_.TryGetComponent(entity, local))
        return 1;
    // The result can be ignored: on false, parts[0] is untouched and still holds the world matrix
    // set at the top.
    PoseAttached(*pose.Clips, playback, anchor.anchorIndex, parentWorld.Value, local.ToMatrix(), parts[0]);
    return 1;
}

}  // namespace eng
