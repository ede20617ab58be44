#pragma once
#include <string_view>

#include "engine/math/Math.h"

namespace eng {

class GameObject;

// Placement of a scene object relative to its parent: local position, rotation and uniform scale.
// World values are computed up the parent chain on each call. The hierarchy itself (parent,
// ordered children) is owned by the GameObjects; the transform is the view on it.
class Transform {
public:
    float3 localPosition{0.0f};
    quaternion localRotation = math::identity();
    float localScale = 1.0f;

    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& GetGameObject() const { return *gameObject_; }
    Transform* Parent() const;
    int ChildCount() const;
    Transform& GetChild(int index) const;
    // Moves the object under `parent` (null: to the scene's roots), at the end of its children.
    // With worldPositionStays the world placement is kept, otherwise the local one. Refused
    // (false) for a parent in another scene or inside this object's own subtree.
    bool SetParent(Transform* parent, bool worldPositionStays = true);
    // A descendant by a relative path of child names, "Turret/Barrel"; inactive ones included.
    Transform* Find(std::string_view path) const;

    float3 GetPosition() const;
    void SetPosition(const float3& position);
    quaternion GetRotation() const;
    void SetRotation(const quaternion& rotation);
    void SetPositionAndRotation(const float3& position, const quaternion& rotation);
    float GetScale() const;
    float4x4 LocalToWorld() const;

    float3 Forward() const { return math::forward(GetRotation()); }
    float3 Right() const { return math::right(GetRotation()); }
    float3 Up() const { return math::up(GetRotation()); }
    // Turns about the object's own axes (z, then x, then y).
    void Rotate(const float3& eulerDegrees);

private:
    friend class GameObject;
    explicit Transform(GameObject& owner) : gameObject_(&owner) {}

    GameObject* gameObject_;
};

}  // namespace eng
