#include "engine/graphics/EntityPose.h"

#include <algorithm>

namespace eng {

EntityPose::EntityPose(EntityManager& manager)
    : poses_(manager), playbacks_(manager), anchors_(manager), parents_(manager), worlds_(manager), locals_(manager) {}

int EntityPose::Parts(Entity entity, const float4x4& world, PartWorlds parts) const {
    parts[0] = world;
    if (!enabled) return 1;
    AnimatorPose pose;
    AnimatorPlayback playback;
    if (poses_.TryGetComponent(entity, pose) && pose.Clips && playbacks_.TryGetComponent(entity, playback)) {
        const int n = std::min(pose.Clips->NodeCount(), BakedClipSet::MaxNodes);
        pose.Clips->SampleModel(playback, parts.first(size_t(n)));
        for (int i = 0; i < n; ++i) parts[size_t(i)] = world * parts[size_t(i)];
        return n;
    }
    AttachmentAnchor anchor;
    if (!anchors_.TryGetComponent(entity, anchor)) return 1;
    Parent parent;
    LocalToWorld parentWorld;
    LocalTransform local;
    if (!parents_.TryGetComponent(entity, parent) || !poses_.TryGetComponent(parent.Value, pose) || !pose.Clips ||
        !playbacks_.TryGetComponent(parent.Value, playback) || !worlds_.TryGetComponent(parent.Value, parentWorld) ||
        !locals_.TryGetComponent(entity, local))
        return 1;
    const int node = pose.Clips->AnchorNode(anchor.anchorIndex);
    if (node < 0 || node >= BakedClipSet::MaxNodes) return 1;
    float4x4 model[BakedClipSet::MaxNodes];
    const int n = std::min(pose.Clips->NodeCount(), BakedClipSet::MaxNodes);
    pose.Clips->SampleModel(playback, std::span<float4x4>(model, size_t(n)));
    parts[0] = parentWorld.Value * pose.Clips->OffsetFromRest(node, std::span<const float4x4>(model, size_t(n))) *
               local.ToMatrix();
    return 1;
}

}  // namespace eng
