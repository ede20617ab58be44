/*
 * Builds a BakedClipSet from a model's object tree and its animator script. Parts first settles
 * which objects become nodes and in what order; Build adds them at rest, then resolves the paths
 * of tracks and anchors to positions in that same list, so node indices agree throughout. Faulty
 * input is reported through warn or quietly replaced, and the build goes on. Clips and anchors
 * keep their places even then, because both are looked up by index.
 */
#include "engine/animation/ClipSetBuilder.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "engine/scene/GameObject.h"

namespace eng {

namespace {

// Walks up from the part and puts each name in front, so a hand under an arm gives "arm/hand"; the
// model's own name is left out.
std::string PathBelow(const GameObject& model, const GameObject& part) {
    std::string path;
    for (const GameObject* o = &part; o && o != &model; o = o->Parent()) path = path.empty() ? o->name : o->name + "/" + path;
    return path;
}

// Reads one channel's keys; bad keys are dropped with a warning, the rest sorted by time.
template <class V, class Make>
std::vector<BakedClipSet::Key<V>> ReadKeys(const std::vector<std::vector<float>>& keys, size_t numbers,
                                           const std::string& where, Make make,
                                           const std::function<void(const std::string&)>& warn) {
    std::vector<BakedClipSet::Key<V>> out;
    for (size_t i = 0; i < keys.size(); ++i) {
        const auto& k = keys[i];
        const bool finite = std::all_of(k.begin(), k.end(), [](float f) { return std::isfinite(f); });
        // Also guards the steps below: an empty key has no time in k[0], and a NaN time would
        // break the sort's ordering.
        if (k.size() != numbers || !finite) {
            warn(where + " key " + std::to_string(i) + " needs " + std::to_string(numbers) +
                 " finite numbers (time, then the value); key dropped");
            continue;
        }
        out.push_back({k[0], make(k)});
    }
    if (!std::is_sorted(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.time < b.time; })) {
        warn(where + " keys are not in time order; sorted");
        // Stable, so that two keys at the same time, which make a jump, keep their written order.
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    }
    return out;
}

}  // namespace

std::vector<const GameObject*> ClipSetBuilder::Parts(const GameObject& model, const AnimatorAuthoring& authoring) {
    std::set<const GameObject*> named;
    auto add = [&](const std::string& path) {
        if (path.empty()) return;
        // Takes the objects on the way up as well, so the parent of a part is a part too; an
        // unknown path inserts nothing.
        for (const GameObject* o = model.FindChild(path); o && o != &model; o = o->Parent()) named.insert(o);
    };
    for (const auto& clip : authoring.clips)
        for (const auto& track : clip.tracks) add(track.object);
    for (const auto& anchor : authoring.anchors) add(anchor);

    std::vector<const GameObject*> parts{&model};
    // Walks the tree because the set is ordered by address, not by hierarchy. A child is looked
    // into only if it is in the set itself, which loses nothing since add took every ancestor.
    std::function<void(const GameObject&)> visit = [&](const GameObject& o) {
        for (const auto& child : o.Children()) {
            if (!named.count(child.get())) continue;
            parts.push_back(child.get());
            visit(*child);
        }
    };
    visit(model);
    // Parents come before children, so cutting the tail never leaves a part without its parent.
    if (parts.size() > size_t(BakedClipSet::MaxNodes)) parts.resize(size_t(BakedClipSet::MaxNodes));
    return parts;
}

BakedClipSet ClipSetBuilder::Build(const GameObject& model, const AnimatorAuthoring& authoring,
                                   const std::function<void(const std::string&)>& warn) {
    // The figure: parts at rest, then every clip's keys.
    const std::vector<const GameObject*> parts = Parts(model, authoring);
    BakedClipSet set;
    for (size_t i = 0; i < parts.size(); ++i) {
        const Transform& t = parts[i]->GetTransform();
        const int parent = i == 0 ? -1
                                  : int(std::find(parts.begin(), parts.end(), parts[i]->Parent()) - parts.begin());
        // The model's own object is placed by the simulation; its part is an offset from there.
        const NodePose rest = i == 0 ? NodePose{} : NodePose{t.localPosition, t.localRotation, t.localScale};
        set.AddNode(i == 0 ? std::string() : PathBelow(model, *parts[i]), parent, rest);
    }
    auto nodeOf = [&](const std::string& path) -> int {
        // An empty path means the model's own object, so a track may move node 0.
        if (path.empty()) return 0;
        const GameObject* o = model.FindChild(path);
        auto it = std::find(parts.begin(), parts.end(), o);
        return o && it != parts.end() ? int(it - parts.begin()) : -1;
    };
    for (size_t c = 0; c < authoring.clips.size(); ++c) {
        const AnimationClipDefinition& clip = authoring.clips[c];
        // An unusable length becomes 0 rather than dropping the clip, which would shift the ids
        // after it; sampling then neither wraps nor clamps the time.
        set.AddClip(std::isfinite(clip.length) && clip.length > 0 ? clip.length : 0.0f, clip.loop);
        for (size_t k = 0; k < clip.tracks.size(); ++k) {
            const AnimationTrackDefinition& track = clip.tracks[k];
            const std::string where = "Animator clip '" + clip.name + "' track " + std::to_string(k);
            const int node = nodeOf(track.object);
            if (node < 0) {
                warn(where + ": no part '" + track.object + "' below the model (or more than " +
                     std::to_string(BakedClipSet::MaxNodes - 1) + " parts); track dropped");
                continue;
            }
            auto positions = ReadKeys<float3>(track.position, 4, where + " position", [](const auto& k) {
                return float3(k[1], k[2], k[3]);
            }, warn);
            auto rotations = ReadKeys<quaternion>(track.rotation, 4, where + " rotation", [](const auto& k) {
                return math::eulerDegrees(float3(k[1], k[2], k[3]));
            }, warn);
            auto scales = ReadKeys<float>(track.scale, 2, where + " scale", [](const auto& k) { return k[1]; }, warn);
            set.AddTrack(node, positions, rotations, scales);
        }
    }
    std::vector<int32_t> anchors;
    for (const std::string& anchor : authoring.anchors) {
        const int node = nodeOf(anchor);
        if (node < 0) warn("Animator anchor '" + anchor + "' names no part below the model; it stays at rest");
        // A -1 is stored too, so that later anchors keep their index.
        anchors.push_back(node);
    }
    set.SetAnchors(std::move(anchors));
    // Written as a negated comparison so that NaN, which fails every ordering test, is caught as
    // well.
    if (!(authoring.blend >= 0) || !std::isfinite(authoring.blend)) warn("Animator blend must be 0 seconds or more; 0 used");
    set.SetBlend(std::isfinite(authoring.blend) && authoring.blend > 0 ? authoring.blend : 0.0f);
    return set;
}

}  // namespace eng
