#include "engine/animation/AnimatorBaker.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "engine/animation/AnimatorClip.h"
#include "engine/animation/AnimatorControl.h"
#include "engine/animation/AnimatorControlState.h"
#include "engine/animation/AnimatorPlayback.h"
#include "engine/animation/AnimatorPose.h"
#include "engine/animation/BakedClipSet.h"

namespace eng {

namespace {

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
        if (k.size() != numbers || !finite) {
            warn(where + " key " + std::to_string(i) + " needs " + std::to_string(numbers) +
                 " finite numbers (time, then the value); key dropped");
            continue;
        }
        out.push_back({k[0], make(k)});
    }
    if (!std::is_sorted(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.time < b.time; })) {
        warn(where + " keys are not in time order; sorted");
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    }
    return out;
}

}  // namespace

std::vector<const GameObject*> AnimatorBaker::Parts(const GameObject& model, const AnimatorAuthoring& authoring) {
    std::set<const GameObject*> named;
    auto add = [&](const std::string& path) {
        if (path.empty()) return;
        for (const GameObject* o = model.FindChild(path); o && o != &model; o = o->Parent()) named.insert(o);
    };
    for (const auto& clip : authoring.clips)
        for (const auto& track : clip.tracks) add(track.object);
    for (const auto& anchor : authoring.anchors) add(anchor);

    std::vector<const GameObject*> parts{&model};
    std::function<void(const GameObject&)> visit = [&](const GameObject& o) {
        for (const auto& child : o.Children()) {
            if (!named.count(child.get())) continue;
            parts.push_back(child.get());
            visit(*child);
        }
    };
    visit(model);
    if (parts.size() > size_t(BakedClipSet::MaxNodes)) parts.resize(size_t(BakedClipSet::MaxNodes));
    return parts;
}

void AnimatorBaker::FoldObjects(const AnimatorAuthoring& authoring) {
    const std::vector<const GameObject*> parts = Parts(GetGameObject(), authoring);
    for (size_t i = 1; i < parts.size(); ++i) Fold(*parts[i], int32_t(i));
}

void AnimatorBaker::Bake(const AnimatorAuthoring& authoring) {
    Entity e = GetEntity(TransformUsageFlags::Dynamic);
    AddComponent(e, AnimatorControl{});
    AddComponent(e, AnimatorControlState{});
    AddComponent(e, AnimatorPlayback{});
    DynamicBuffer<AnimatorClip> clips = AddBuffer<AnimatorClip>(e);
    if (authoring.clips.empty()) Warn("Animator has no clips; requests will be ignored");
    for (size_t i = 0; i < authoring.clips.size(); ++i) {
        const AnimationClipDefinition& clip = authoring.clips[i];
        AnimatorClip baked;
        baked.loop = clip.loop;
        if (std::isfinite(clip.length) && clip.length > 0) {
            baked.length = clip.length;
        } else {
            // A clip without a length shows its first frame only.
            Warn("Animator clip " + std::to_string(i) + " '" + clip.name + "' needs a length above 0 seconds");
        }
        clips.Add(baked);
    }

    // The figure: parts at rest, then every clip's keys.
    const GameObject& model = GetGameObject();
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
        if (path.empty()) return 0;
        const GameObject* o = model.FindChild(path);
        auto it = std::find(parts.begin(), parts.end(), o);
        return o && it != parts.end() ? int(it - parts.begin()) : -1;
    };
    const std::function<void(const std::string&)> warn = [this](const std::string& m) { Warn(m); };
    bool anyTrack = false;
    for (size_t c = 0; c < authoring.clips.size(); ++c) {
        const AnimationClipDefinition& clip = authoring.clips[c];
        set.AddClip(clips[int(c)].length, clip.loop);
        for (size_t k = 0; k < clip.tracks.size(); ++k) {
            const AnimationTrackDefinition& track = clip.tracks[k];
            const std::string where = "Animator clip '" + clip.name + "' track " + std::to_string(k);
            const int node = nodeOf(track.object);
            if (node < 0) {
                Warn(where + ": no part '" + track.object + "' below the model (or more than " +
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
            anyTrack = true;
        }
    }
    std::vector<int32_t> anchors;
    for (const std::string& anchor : authoring.anchors) {
        const int node = nodeOf(anchor);
        if (node < 0) Warn("Animator anchor '" + anchor + "' names no part below the model; it stays at rest");
        anchors.push_back(node);
    }
    set.SetAnchors(std::move(anchors));
    if (!(authoring.blend >= 0) || !std::isfinite(authoring.blend)) Warn("Animator blend must be 0 seconds or more; 0 used");
    set.SetBlend(std::isfinite(authoring.blend) && authoring.blend > 0 ? authoring.blend : 0.0f);
    if (anyTrack || parts.size() > 1) AddComponent(e, AnimatorPose{BakedClipSet::Intern(std::move(set))});
}

}  // namespace eng
