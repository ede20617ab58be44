#pragma once
#include <cstdint>

#include "engine/math/Math.h"

namespace eng {

// Circle: a flat agent moving in the x-y plane. Cylinder: an agent on the x-z ground, y up.
enum class AgentShapeType : int32_t { Circle = 0, Cylinder = 1 };

struct AgentShape {
    float Radius = 0.5f;
    float Height = 2.0f;
    AgentShapeType Type = AgentShapeType::Cylinder;

    // A vector with the part off the agent's plane of motion dropped (unchanged for an unknown type).
    float3 Flatten(const float3& v) const {
        switch (Type) {
            case AgentShapeType::Cylinder: return {v.x, 0.0f, v.z};
            case AgentShapeType::Circle: return {v.x, v.y, 0.0f};
        }
        return v;
    }
    // The two in-plane coordinates of a point (x-z for a cylinder, x-y otherwise).
    float2 PlaneCoordinates(const float3& p) const {
        return Type == AgentShapeType::Cylinder ? float2(p.x, p.z) : float2(p.x, p.y);
    }
    // The world vector of in-plane coordinates.
    float3 FromPlane(const float2& v) const {
        return Type == AgentShapeType::Cylinder ? float3(v.x, 0.0f, v.y) : float3(v.x, v.y, 0.0f);
    }
    bool HasKnownType() const { return Type == AgentShapeType::Circle || Type == AgentShapeType::Cylinder; }
};

}  // namespace eng
