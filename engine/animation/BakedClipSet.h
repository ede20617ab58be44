#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/animation/AnimatorPlayback.h"
#include "engine/animation/NodePose.h"
#include "engine/math/Math.h"

namespace eng {

// An animated model's parts and its clips' tracks, baked once per template and shared by all
// its instances (and by anything else that draws the model, such as a scene-object tree).
// Node 0 is the model's own object; every other node is a part below it, its parent listed
// before it. Sampling is thread-safe and allocates nothing: callers pass spans of at least
// NodeCount() elements (MaxNodes always fits).
class BakedClipSet {
public:
    static constexpr int MaxNodes = 16;
    // A set of nodes, one bit each; sampling only some nodes saves the others' work.
    static constexpr uint32_t AllNodes = ~0u;

    template <class V>
    struct Key {
        float time = 0;
        V value{};
        bool operator==(const Key&) const = default;
    };

    // Building (the animator baker). Keys go in sorted by time.
    // Node 0 must come first, with parent -1; returns the new node's index.
    int AddNode(std::string path, int parent, const NodePose& rest);
    // Tracks added after a clip belong to it.
    void AddClip(float length, bool loop);
    void AddTrack(int node, std::span<const Key<float3>> positions, std::span<const Key<quaternion>> rotations,
                  std::span<const Key<float>> scales);
    // The node each anchor of the model follows, in anchor order.
    void SetAnchors(std::vector<int32_t> nodes) { anchors_ = std::move(nodes); }
    // Seconds over which the drawn pose goes from one clip to the next.
    void SetBlend(float seconds) { blend_ = seconds; }
    // The one shared copy of `set` (equal sets share one), alive until the program ends, so
    // that components may point at it and rebuilding the same content costs nothing.
    static const BakedClipSet* Intern(BakedClipSet set);

    int NodeCount() const { return int(nodes_.size()); }
    int ClipCount() const { return int(clips_.size()); }
    // The node's path below the model's object ("" for node 0); -1 for node 0's parent.
    const std::string& NodePath(int node) const { return paths_[size_t(node)]; }
    int NodeParent(int node) const { return nodes_[size_t(node)].parent; }
    const NodePose& RestPose(int node) const { return nodes_[size_t(node)].rest; }
    // The node an anchor follows; -1 for an anchor the model does not declare.
    int AnchorNode(int anchor) const {
        return anchor >= 0 && size_t(anchor) < anchors_.size() ? anchors_[size_t(anchor)] : -1;
    }
    float Blend() const { return blend_; }

    // Every node's local pose in `clip` at `seconds` into it: positions between keys linearly,
    // rotations by the shortest way, a looping clip wrapping from its last key to its first, a
    // clip that does not loop holding its last key; nodes and channels without keys stand at
    // rest. A clip outside the set gives the rest pose.
    void SampleClip(int clip, float seconds, std::span<NodePose> local, uint32_t nodes = AllNodes) const;
    // The pose an animator's playback shows: its clip, faded in over Blend() from the clip it
    // left (the animator's own crossfade says how long ago that was).
    void Sample(const AnimatorPlayback& playback, std::span<NodePose> local, uint32_t nodes = AllNodes) const;
    // Local poses to the model's space: model[i] = model[parent] * local[i], node 0 standing at
    // `base` (the model's world matrix gives world matrices straight away).
    void ToModel(std::span<const NodePose> local, std::span<float4x4> model, const float4x4& base = float4x4(1.0f),
                 uint32_t nodes = AllNodes) const;
    // Sample, then ToModel.
    void SampleModel(const AnimatorPlayback& playback, std::span<float4x4> model, const float4x4& base = float4x4(1.0f),
                     uint32_t nodes = AllNodes) const;
    // A node and every node above it: all that places it.
    uint32_t ChainTo(int node) const {
        uint32_t chain = 0;
        for (int n = node; n >= 0 && n < MaxNodes; n = nodes_[size_t(n)].parent) chain |= 1u << n;
        return chain;
    }
    // How far a posed node has moved from its rest place, in the space `model` was sampled in
    // (see ToModel's base): what an object attached to it at rest is moved by.
    float4x4 OffsetFromRest(int node, std::span<const float4x4> model) const {
        return model[size_t(node)] * inverseRest_[size_t(node)];
    }

    bool operator==(const BakedClipSet&) const = default;

private:
    struct Node {
        int32_t parent = -1;
        NodePose rest;
        bool operator==(const Node& o) const {
            return parent == o.parent && rest.position == o.rest.position && rest.rotation == o.rest.rotation &&
                   rest.scale == o.rest.scale;
        }
    };
    struct Track {
        int32_t node = 0;
        uint32_t positionBegin = 0, positionCount = 0;
        uint32_t rotationBegin = 0, rotationCount = 0;
        uint32_t scaleBegin = 0, scaleCount = 0;
        bool operator==(const Track&) const = default;
    };
    struct Clip {
        float length = 0;
        bool loop = false;
        uint32_t trackBegin = 0, trackCount = 0;
        bool operator==(const Clip&) const = default;
    };

    std::vector<Node> nodes_;
    std::vector<std::string> paths_;
    std::vector<float4x4> inverseRest_;  // of each node's rest place in the model's space
    std::vector<Clip> clips_;
    std::vector<Track> tracks_;
    std::vector<Key<float3>> positions_;
    std::vector<Key<quaternion>> rotations_;
    std::vector<Key<float>> scales_;
    std::vector<int32_t> anchors_;
    float blend_ = 0;
};

}  // namespace eng
