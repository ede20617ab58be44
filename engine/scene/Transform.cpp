/*
 * Works out world placement from local values by walking up the parents on each call, so moving a
 * parent moves its whole subtree with nothing cached to refresh. The world setters convert the
 * other way, into the parent's space. Reparenting moves the owning pointer between sibling lists
 * and then tells the live runtime, which may run callbacks.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRuntime.h"

namespace eng {

namespace {

struct WorldPlacement {
    float3 position{0.0f};
    quaternion rotation = math::identity();
    float scale = 1.0f;
};

WorldPlacement WorldOf(const Transform& t) {
    const Transform* parent = t.Parent();
    if (!parent) return {t.localPosition, t.localRotation, t.localScale};
    WorldPlacement p = WorldOf(*parent);
    // Scale, then rotate, then translate: under an unrotated parent at x = 10 with scale 2, a
    // child at local x = 1 with scale 3 lands at x = 12 with scale 6.
    return {p.position + p.rotation * (p.scale * t.localPosition), p.rotation * t.localRotation,
            p.scale * t.localScale};
}

}  // namespace

Transform* Transform::Parent() const {
    GameObject* p = gameObject_->parent_;
    return p ? &p->transform_ : nullptr;
}

int Transform::ChildCount() const { return int(gameObject_->children_.size()); }

Transform& Transform::GetChild(int index) const { return gameObject_->children_[size_t(index)]->transform_; }

// False, with nothing changed, for a parent in another scene or inside this object's own subtree,
// which would close a cycle. On success the object becomes the last sibling under its new parent.
bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject& self = *gameObject_;
    GameObject* newParent = parent ? parent->gameObject_ : nullptr;
    if (newParent == self.parent_) return true;
    if (newParent) {
        if (newParent->scene_ != self.scene_) return false;
        for (GameObject* a = newParent; a; a = a->parent_)
            if (a == &self) return false;
    }
    // Taken before relinking, since WorldOf follows parent_.
    WorldPlacement world = WorldOf(*this);

    auto& from = self.scene_->SiblingsOf(self);
    auto it = std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == &self; });
    // Ownership is held here between the lists, so erasing the emptied slot does not free the
    // object.
    std::unique_ptr<GameObject> owned = std::move(*it);
    from.erase(it);
    auto& to = newParent ? newParent->children_ : self.scene_->roots_;
    to.push_back(std::move(owned));
    self.parent_ = newParent;

    if (worldPositionStays) {
        float parentScale = newParent ? WorldOf(newParent->transform_).scale : 1.0f;
        // World scale 6 under a parent of scale 2 gives local scale 3. A parent scale of zero
        // leaves localScale as it was.
        if (parentScale != 0.0f) localScale = world.scale / parentScale;
        SetPositionAndRotation(world.position, world.rotation);
    }
    // Under a parent of another active state, the subtree is enabled or disabled.
    if (SceneRuntime* runtime = self.scene_->LiveRuntime()) runtime->HierarchyChanged(self);
    return true;
}

Transform* Transform::Find(std::string_view path) const {
    GameObject* found = gameObject_->FindChild(path);
    return found ? &found->transform_ : nullptr;
}

float3 Transform::GetPosition() const { return WorldOf(*this).position; }

void Transform::SetPosition(const float3& position) {
    const Transform* parent = Parent();
    if (!parent) {
        localPosition = position;
        return;
    }
    WorldPlacement p = WorldOf(*parent);
    // A parent scaled to zero maps every local position to one point; nothing to solve for.
    if (p.scale == 0.0f) return;
    // Undoes WorldOf's steps in reverse: with the parent at x = 10 and scale 2, world x = 12 gives
    // local x = 1.
    localPosition = math::inverse(p.rotation) * (position - p.position) / p.scale;
}

quaternion Transform::GetRotation() const { return WorldOf(*this).rotation; }

void Transform::SetRotation(const quaternion& rotation) {
    const Transform* parent = Parent();
    localRotation = parent ? math::inverse(WorldOf(*parent).rotation) * rotation : rotation;
}

void Transform::SetPositionAndRotation(const float3& position, const quaternion& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

float Transform::GetScale() const { return WorldOf(*this).scale; }

float4x4 Transform::LocalToWorld() const {
    WorldPlacement w = WorldOf(*this);
    return math::trs(w.position, w.rotation, w.scale);
}

// Multiplying on the right turns the object about its own axes, not the parent's.
void Transform::Rotate(const float3& eulerDegrees) { localRotation = localRotation * math::eulerDegrees(eulerDegrees); }

}  // namespace eng
