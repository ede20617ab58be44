#include "engine/navigation/AgentSeparationSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/navigation/AgentBody.h"
#include "engine/navigation/AgentCustomLocomotionTag.h"
#include "engine/navigation/AgentLocomotion.h"
#include "engine/transforms/TransformComponents.h"

namespace eng {

namespace {

constexpr int32_t CellRange = 1 << 30;

int32_t CellCoordinate(float v, float inverseCell) {
    float c = std::floor(v * inverseCell);
    // Clamped in double: float(CellRange - 2) rounds up to 2^30, and x + CellRange would overflow.
    return int32_t(std::clamp(double(c), double(-CellRange), double(CellRange - 2)));
}

// Distinct for every (type, x, y) in range, so no cell is visited twice.
uint64_t CellKey(AgentShapeType type, int32_t x, int32_t y) {
    return (uint64_t(uint32_t(type) & 3u) << 62) | (uint64_t(uint32_t(x + CellRange)) << 31) |
           uint64_t(uint32_t(y + CellRange));
}

struct SeparateJob {
    const std::vector<AgentSeparationSystem::Neighbour>* neighbours;
    const std::vector<AgentSeparationSystem::CellEntry>* cells;
    float inverseCell;

    void Execute(Entity self, AgentBody& body, const AgentShape& shape, const LocalTransform& transform) const {
        if (body.IsStopped || !shape.HasKnownType()) return;
        float2 p = shape.PlaneCoordinates(transform.Position);
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        int32_t cx = CellCoordinate(p.x, inverseCell), cy = CellCoordinate(p.y, inverseCell);
        float2 force = shape.PlaneCoordinates(body.Force);
        float2 push(0.0f);
        for (int32_t dx = -1; dx <= 1; ++dx)
            for (int32_t dy = -1; dy <= 1; ++dy) {
                uint64_t key = CellKey(shape.Type, cx + dx, cy + dy);
                auto first = std::lower_bound(cells->begin(), cells->end(), key,
                                              [](const auto& c, uint64_t k) { return c.key < k; });
                for (auto it = first; it != cells->end() && it->key == key; ++it) {
                    const auto& other = (*neighbours)[size_t(it->index)];
                    if (other.entity == self) continue;
                    float reach = shape.Radius + other.radius;
                    float2 away = p - other.position;
                    float d = math::length(away);
                    if (!(d < reach)) continue;
                    // Two agents on one spot part along x, the higher entity index to +x.
                    float2 direction = d > 1e-5f ? away / d : float2(self.Index > other.entity.Index ? 1.0f : -1.0f, 0.0f);
                    push += direction * (1.0f - d / reach);
                    // No pressing on into an agent already touched: slide along it instead.
                    float into = -math::dot(force, direction);
                    if (into > 0.0f) force += direction * into;
                }
            }
        float3 result = shape.FromPlane(force + push * AgentSeparationSystem::SeparationWeight);
        // Keep whatever the seeking left off the plane.
        body.Force = result + (body.Force - shape.Flatten(body.Force));
    }
};

}  // namespace

void AgentSeparationSystem::OnCreate() {
    movers_ = QueryBuilder()
                  .WithAllRW<AgentBody>()
                  .WithAll<AgentShape, AgentLocomotion, LocalTransform>()
                  .WithNone<AgentCustomLocomotionTag>()
                  .Build(GetEntityManager());
    everyone_ = QueryBuilder().WithAll<AgentBody, AgentShape, LocalTransform>().Build(GetEntityManager());
}

void AgentSeparationSystem::OnUpdate() {
    if (movers_.IsEmpty()) return;
    std::vector<Entity> entities = everyone_.ToEntityArray();
    std::vector<AgentShape> shapes = everyone_.ToComponentDataArray<AgentShape>();
    std::vector<LocalTransform> transforms = everyone_.ToComponentDataArray<LocalTransform>();

    float maxRadius = 0.0f;
    for (const AgentShape& s : shapes)
        if (std::isfinite(s.Radius)) maxRadius = std::max(maxRadius, s.Radius);
    // Neighbours overlap within the sum of two radii, so one cell of twice the largest radius
    // around each agent's own holds them all.
    float cell = std::max(2.0f * maxRadius, 0.01f);
    float inverseCell = 1.0f / cell;

    neighbours_.clear();
    cells_.clear();
    for (size_t i = 0; i < entities.size(); ++i) {
        const AgentShape& s = shapes[i];
        float2 p = s.PlaneCoordinates(transforms[i].Position);
        if (!s.HasKnownType() || !std::isfinite(p.x) || !std::isfinite(p.y) || !(s.Radius > 0.0f)) continue;
        auto index = int32_t(neighbours_.size());
        neighbours_.push_back({entities[i], p, s.Radius});
        cells_.push_back({CellKey(s.Type, CellCoordinate(p.x, inverseCell), CellCoordinate(p.y, inverseCell)), index});
    }
    std::sort(cells_.begin(), cells_.end(),
              [](const CellEntry& a, const CellEntry& b) { return a.key != b.key ? a.key < b.key : a.index < b.index; });

    SeparateJob job{&neighbours_, &cells_, inverseCell};
    ScheduleParallel(job, movers_);
}

}  // namespace eng
