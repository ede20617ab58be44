#include "engine/graphics/EntityRenderer.h"

#include "engine/graphics/EntityPose.h"
#include "engine/graphics/RenderFlash.h"
#include "engine/graphics/RenderShapeDrawing.h"
#include "engine/graphics/RenderShapes.h"
#include "engine/graphics/RenderTint.h"
#include "engine/transforms/TransformComponents.h"

namespace eng {

namespace {

constexpr int LineType = int(RenderShapeType::Line);
static_assert(int(RenderShapeType::Box) == int(ShapeKind::Box) && int(RenderShapeType::Cylinder) == int(ShapeKind::Cylinder) &&
                  int(RenderShapeType::Sphere) == int(ShapeKind::Sphere) &&
                  int(RenderShapeType::Capsule) == int(ShapeKind::Capsule) &&
                  int(RenderShapeType::Plane) == int(ShapeKind::Plane) && LineType == ShapeKindCount,
              "render shape types and shape kinds share their numbers; a line comes after them");

struct CountShapesJob {
    ComponentLookup<RenderFlash> flashes;
    double time;
    std::array<uint32_t, RenderShapeTypeCount>* slots;
    uint8_t* visible;

    void Execute(Entity entity, SortKey key, const RenderShapes& shapes) const {
        auto& counts = slots[key.Value];
        counts.fill(0);
        RenderFlash flash;
        const bool shown = !flashes.TryGetComponent(entity, flash) || flash.IsVisible(time);
        visible[key.Value] = shown;
        if (!shown) return;
        for (int i = 0; i < shapes.ShapeCount; ++i) ++counts[size_t(shapes.Shapes[i].Type)];
    }
};

struct FillShapesJob {
    ComponentLookup<RenderTint> tints;
    EntityPose pose;
    const std::array<uint32_t, RenderShapeTypeCount>* slots;
    const uint8_t* visible;
    std::array<ShapeInstance*, ShapeKindCount> instances;
    LineVertex* lines;

    void Execute(Entity entity, SortKey key, const RenderShapes& shapes, const LocalToWorld& world) const {
        if (!visible[key.Value]) return;
        RenderTint tint;
        tints.TryGetComponent(entity, tint);
        auto next = slots[key.Value];
        float4x4 parts[BakedClipSet::MaxNodes];
        const int partCount = pose.Parts(entity, world.Value, parts);
        for (int i = 0; i < shapes.ShapeCount; ++i) {
            const RenderShape& s = shapes.Shapes[i];
            const float4 colour = RenderShapeDrawing::Colour(s, tint);
            const float4x4 model = parts[s.Node < partCount ? s.Node : 0] * s.Local;
            const int type = int(s.Type);
            if (type == LineType) {
                RenderShapeDrawing::LineEnds(model, colour, lines + 2 * next[LineType]++);
            } else {
                instances[size_t(type)][next[size_t(type)]++] = ShapeInstance{model, colour};
            }
        }
    }
};

}  // namespace

EntityRenderer::EntityRenderer(EntityManager& manager)
    : manager_(manager), query_(QueryBuilder().WithAllRW<RenderShapes>().WithAll<LocalToWorld>().Build(manager)) {}

void EntityRenderer::Submit(ShapeRenderer& renderer, double time) {
    stats_ = {};
    const int count = query_.CalculateEntityCount();
    stats_.entities = count;
    if (count == 0) return;
    slots_.resize(size_t(count));
    visible_.resize(size_t(count));

    CountShapesJob countJob{ComponentLookup<RenderFlash>(manager_), time, slots_.data(), visible_.data()};
    ScheduleParallel(countJob, query_);

    // Counts become each entity's first slot per type.
    Slots totals{};
    for (size_t e = 0; e < slots_.size(); ++e) {
        stats_.drawn += visible_[e];
        for (int t = 0; t < RenderShapeTypeCount; ++t) {
            const uint32_t n = slots_[e][size_t(t)];
            slots_[e][size_t(t)] = totals[size_t(t)];
            totals[size_t(t)] += n;
        }
    }

    FillShapesJob fillJob{ComponentLookup<RenderTint>(manager_), EntityPose(manager_), slots_.data(), visible_.data(), {},
                          nullptr};
    fillJob.pose.enabled = posing_;
    for (int kind = 0; kind < ShapeKindCount; ++kind) {
        stats_.shapes += int(totals[size_t(kind)]);
        fillJob.instances[size_t(kind)] =
            totals[size_t(kind)] ? renderer.AllocateInstances(ShapeKind(kind), totals[size_t(kind)]).data() : nullptr;
    }
    stats_.lines = int(totals[LineType]);
    lines_.resize(2 * size_t(totals[LineType]));
    fillJob.lines = lines_.data();
    ScheduleParallel(fillJob, query_);
    if (!lines_.empty()) renderer.DrawLines(lines_);
}

void EntityRenderer::Draw(ShapeRenderer& renderer, const Camera& camera, double time) {
    renderer.BeginFrame(camera);
    Submit(renderer, time);
    renderer.EndFrame();
}

}  // namespace eng
