/*
 * Stores a model's nodes, clips and keys in flat arrays and turns a playback state into matrices.
 * Building appends: a clip is a run of tracks and a track a run of keys in three shared arrays, so
 * a clip's tracks must be added before the next clip. Drawing goes from Sample, which calls
 * SampleClip once or twice and mixes the results, to ToModel, which multiplies down the parent
 * chain. The sampling methods are const and work in the caller's spans or on the stack; the only
 * state shared between sets is Intern's list.
 */
#include "engine/animation/BakedClipSet.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace eng {

namespace {

float3 Mix(const float3& a, const float3& b, float t) { return math::lerp(a, b, t); }
float Mix(float a, float b, float t) { return math::lerp(a, b, t); }
quaternion Mix(const quaternion& a, const quaternion& b, float t) { return math::nlerp(a, b, t); }

// One channel at time t of a clip `length` long; keys sorted by time, n > 0.
template <class V>
V SampleKeys(const BakedClipSet::Key<V>* k, uint32_t n, float t, float length, bool loop) {
    const BakedClipSet::Key<V>& first = k[0];
    const BakedClipSet::Key<V>& last = k[n - 1];
    if (n == 1) return first.value;
    if (t <= first.time || t >= last.time) {
        // Beyond the keys: a loop runs from its last key round to its first.
        if (!loop || !(length > 0)) return t <= first.time ? first.value : last.value;
        // With keys at 0.2 and 1.6 in a loop of 2 seconds the span is 0.6; time 1.9 is 0.3 past
        // the last key, so halfway, and time 0.1 counts as 0.5 past it.
        const float span = first.time + length - last.time;
        if (!(span > 0)) return t <= first.time ? first.value : last.value;
        const float since = t >= last.time ? t - last.time : t + length - last.time;
        return Mix(last.value, first.value, std::clamp(since / span, 0.0f, 1.0f));
    }
    uint32_t i = 1;
    while (k[i].time <= t) ++i;  // t < last.time, so this stops inside
    const BakedClipSet::Key<V>& a = k[i - 1];
    const BakedClipSet::Key<V>& b = k[i];
    const float gap = b.time - a.time;
    return gap > 0 ? Mix(a.value, b.value, (t - a.time) / gap) : b.value;
}

}  // namespace

int BakedClipSet::AddNode(std::string path, int parent, const NodePose& rest) {
    nodes_.push_back(Node{parent, rest});
    paths_.push_back(std::move(path));
    // The parent's rest matrix is recovered by inverting its stored inverse, so the parent must
    // have been added already.
    const float4x4 restModel = parent >= 0 ? math::inverse(inverseRest_[size_t(parent)]) * rest.ToMatrix()
                                           : rest.ToMatrix();
    inverseRest_.push_back(math::inverse(restModel));
    return int(nodes_.size()) - 1;
}

void BakedClipSet::AddClip(float length, bool loop) {
    clips_.push_back(Clip{length, loop, uint32_t(tracks_.size()), 0});
}

void BakedClipSet::AddTrack(int node, std::span<const Key<float3>> positions, std::span<const Key<quaternion>> rotations,
                            std::span<const Key<float>> scales) {
    Track t;
    t.node = node;
    t.positionBegin = uint32_t(positions_.size());
    t.positionCount = uint32_t(positions.size());
    positions_.insert(positions_.end(), positions.begin(), positions.end());
    t.rotationBegin = uint32_t(rotations_.size());
    t.rotationCount = uint32_t(rotations.size());
    rotations_.insert(rotations_.end(), rotations.begin(), rotations.end());
    t.scaleBegin = uint32_t(scales_.size());
    t.scaleCount = uint32_t(scales.size());
    scales_.insert(scales_.end(), scales.begin(), scales.end());
    tracks_.push_back(t);
    // Counts towards the clip added last, so at least one AddClip must have come first.
    ++clips_.back().trackCount;
}

const BakedClipSet* BakedClipSet::Intern(BakedClipSet set) {
    static std::mutex mutex;
    // Held by pointer so that a set keeps its address when the vector grows; entries are never
    // removed.
    static std::vector<std::unique_ptr<BakedClipSet>> sets;
    // The lock covers search and insertion together, otherwise two threads could both miss and
    // store equal sets.
    std::lock_guard lock(mutex);
    for (const auto& s : sets)
        if (*s == set) return s.get();
    sets.push_back(std::make_unique<BakedClipSet>(std::move(set)));
    return sets.back().get();
}

void BakedClipSet::SampleClip(int clip, float seconds, std::span<NodePose> local, uint32_t nodes) const {
    const size_t n = std::min(local.size(), nodes_.size());
    // Rest goes in first for every node, masked or not; the tracks then overwrite only the
    // channels they have keys for.
    for (size_t i = 0; i < n; ++i) local[i] = nodes_[i].rest;
    if (clip < 0 || size_t(clip) >= clips_.size()) return;
    const Clip& c = clips_[size_t(clip)];
    float t = seconds;
    // For a length of 2 a looping clip takes 5 to 1 and -0.5 to 1.5; one that does not loop clamps
    // them to 2 and 0. A length of 0 leaves the time as it is.
    if (c.length > 0) t = c.loop ? t - std::floor(t / c.length) * c.length : std::clamp(t, 0.0f, c.length);
    for (uint32_t k = 0; k < c.trackCount; ++k) {
        const Track& track = tracks_[c.trackBegin + k];
        if (size_t(track.node) >= n || !(nodes >> track.node & 1u)) continue;
        NodePose& pose = local[size_t(track.node)];
        if (track.positionCount)
            pose.position = SampleKeys(&positions_[track.positionBegin], track.positionCount, t, c.length, c.loop);
        if (track.rotationCount)
            pose.rotation = SampleKeys(&rotations_[track.rotationBegin], track.rotationCount, t, c.length, c.loop);
        if (track.scaleCount)
            pose.scale = SampleKeys(&scales_[track.scaleBegin], track.scaleCount, t, c.length, c.loop);
    }
}

void BakedClipSet::Sample(const AnimatorPlayback& playback, std::span<NodePose> local, uint32_t nodes) const {
    SampleClip(playback.currentClip, playback.currentTime, local, nodes);
    if (playback.previousClip < 0 || !(blend_ > 0)) return;
    // The animator fades over its request's transition time; the figure over its own blend,
    // counted from the same moment.
    const float since = playback.currentWeight * playback.transitionTime;
    // A crossfade of 0.4 seconds at weight 0.5 began 0.2 seconds ago; with a blend of 0.25 that
    // gives 0.8.
    const float weight = std::clamp(since / blend_, 0.0f, 1.0f);
    if (weight >= 1.0f) return;
    NodePose previous[MaxNodes];
    const size_t n = std::min({local.size(), nodes_.size(), size_t(MaxNodes)});
    SampleClip(playback.previousClip, playback.previousTime, std::span<NodePose>(previous, n), nodes);
    for (size_t i = 0; i < n; ++i) {
        if (!(nodes >> i & 1u)) continue;
        local[i].position = math::lerp(previous[i].position, local[i].position, weight);
        local[i].rotation = math::nlerp(previous[i].rotation, local[i].rotation, weight);
        local[i].scale = math::lerp(previous[i].scale, local[i].scale, weight);
    }
}

void BakedClipSet::ToModel(std::span<const NodePose> local, std::span<float4x4> model, const float4x4& base,
                           uint32_t nodes) const {
    const size_t n = std::min({local.size(), model.size(), nodes_.size()});
    for (size_t i = 0; i < n; ++i) {
        // A skipped node's matrix is left untouched, yet its children read it, so a mask has to
        // hold every ancestor of a node it holds, as ChainTo's does.
        if (!(nodes >> i & 1u)) continue;
        const int parent = nodes_[i].parent;
        model[i] = (parent >= 0 ? model[size_t(parent)] : base) * local[i].ToMatrix();
    }
}

void BakedClipSet::SampleModel(const AnimatorPlayback& playback, std::span<float4x4> model, const float4x4& base,
                               uint32_t nodes) const {
    NodePose local[MaxNodes];
    const size_t n = std::min({model.size(), nodes_.size(), size_t(MaxNodes)});
    Sample(playback, std::span<NodePose>(local, n), nodes);
    ToModel(std::span<const NodePose>(local, n), model, base, nodes);
}

}  // namespace eng
