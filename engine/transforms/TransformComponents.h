#pragma once
#include "engine/ecs/ComponentType.h"
#include "engine/math/Math.h"

namespace eng {

// Position, uniform scale and rotation relative to the parent (or the world, for a root).
struct LocalTransform {
    float3 Position{0, 0, 0};
    float Scale = 1;
    quaternion Rotation = math::identity();

    static LocalTransform FromPosition(const float3& position) { return {position, 1, math::identity()}; }
    static LocalTransform FromPositionRotation(const float3& position, const quaternion& rotation) {
        return {position, 1, rotation};
    }
    static LocalTransform FromPositionRotationScale(const float3& position, const quaternion& rotation, float scale) {
        return {position, scale, rotation};
    }
    // This transform turned about its own x axis.
    LocalTransform RotateX(float radians) const {
        return {Position, Scale, math::mul(Rotation, math::rotateX(radians))};
    }
    LocalTransform RotateY(float radians) const {
        return {Position, Scale, math::mul(Rotation, math::rotateY(radians))};
    }
    float3 Forward() const { return math::forward(Rotation); }
    float3 Right() const { return math::right(Rotation); }
    float3 Up() const { return math::up(Rotation); }
    float4x4 ToMatrix() const { return math::trs(Position, Rotation, Scale); }
};

// The world matrix, written by the transform update.
struct LocalToWorld {
    float4x4 Value = float4x4(1.0f);

    float3 Position() const { return math::position(Value); }
    // The matrix's z axis, not normalised.
    float3 Forward() const { return math::forward(Value); }
    float3 Right() const { return math::right(Value); }
    float3 Up() const { return math::up(Value); }
    quaternion Rotation() const { return math::rotation(Value); }
};

struct Parent {
    Entity Value;
};

// Kept by the transform update from the parent links.
struct PreviousParent {
    Entity Value;
};

// A parent's children, built by the transform update from the children's Parent links.
struct Child : IBufferElementData {
    Entity Value;
};

}  // namespace eng

ECS_ENTITY_FIELDS(eng::Parent, Value);
ECS_ENTITY_FIELDS(eng::PreviousParent, Value);
ECS_ENTITY_FIELDS(eng::Child, Value);
