#include "engine/graphics/EntityPose.h"

#include <algorithm>

namespace eng {

EntityPose::EntityPose(EntityManager& manager)
    : poses_(manager), playbacks_(manager), anchors_(manager), parents_(manager), worlds_(manager), locals_(manager) {}

int EntityPose::Parts(Entity entity, const float4x4& world, PartWorlds parts) const {
    parts[0] = world;
    AnimatorPose pose;
    AnimatorPlayback playback;
    if (poses_.TryGetComponent(entity, pose) && pose.Clips && playbacks_.TryGetComponent(entity, playback)) {
        if (!enabled) playback.currentClip = playback.previousClip = -1;  // the parts at rest
        const int n = std::min(pose.Clips->NodeCount(), BakedClipSet::MaxNodes);
        pose.Clips->SampleModel(playback, parts.first(size_t(n)), world);
        return n;
    }
    AttachmentAnchor anchor;
    if (!enabled || !anchors_.TryGetComponent(entity, anchor)) return 1;
    Parent parent;
    LocalToWorld parentWorld;
    LocalTransform local;
    if (!parents_.TryGetComponent(entity, parent) || !poses_.TryGetComponent(parent.Value, pose) || !pose.Clips ||
        !playbacks_.TryGetComponent(parent.Value, playback) || !worlds_.TryGetComponent(parent.Value, parentWorld) ||
        !locals_.TryGetComponent(entity, local))
        return 1;
    const int node = pose.Clips->AnchorNode(anchor.anchorIndex);
    if (node < 0 || node >= BakedClipSet::MaxNodes) return 1;
    // Only the anchor's part and those it hangs from.
    float4x4 model[BakedClipSet::MaxNodes];
    const int n = std::min(pose.Clips->NodeCount(), BakedClipSet::MaxNodes);
    pose.Clips->SampleModel(playback, std::span<float4x4>(model, size_t(n)), parentWorld.Value,
                            pose.Clips->ChainTo(node));
    parts[0] = pose.Clips->OffsetFromRest(node, std::span<const float4x4>(model, size_t(n))) * local.ToMatrix();
    return 1;
}

}  // namespace eng
