/*
 * Draws entities in two parallel passes over the same query, so that workers can write into shared
 * arrays without locks. CountShapesJob picks each entity's detail level and counts its shapes by
 * type; Submit turns the counts into first slots and allocates exactly the totals; FillShapesJob
 * then writes each entity's shapes into its own range. Both passes must see the same entities in
 * the same order and choose the same shapes, or the ranges no longer fit.
 */
#include "engine/graphics/EntityRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/EntityPose.h"
#include "engine/graphics/RenderFlash.h"
#include "engine/graphics/RenderShapeDrawing.h"
#include "engine/graphics/RenderShapes.h"
#include "engine/graphics/RenderTint.h"
#include "engine/transforms/TransformComponents.h"

namespace eng {

namespace {

// Types below this value index the per-kind instance arrays directly; lines are kept apart and
// take the last counter.
constexpr int LineType = int(RenderShapeType::Line);
static_assert(int(RenderShapeType::Box) == int(ShapeKind::Box) && int(RenderShapeType::Cylinder) == int(ShapeKind::Cylinder) &&
                  int(RenderShapeType::Sphere) == int(ShapeKind::Sphere) &&
                  int(RenderShapeType::Capsule) == int(ShapeKind::Capsule) &&
                  int(RenderShapeType::Plane) == int(ShapeKind::Plane) && LineType == ShapeKindCount,
              "render shape types and shape kinds share their numbers; a line comes after them");

using Slots = std::array<uint32_t, RenderShapeTypeCount>;

// Each call writes only the elements at its own key, the entity's place in the query, so workers
// never share one.
struct CountShapesJob {
    ComponentLookup<RenderFlash> flashes;
    double time;
    // Something `size` tall at view depth `depth` stands size * pixelsPerUnit / depth pixels.
    float3 cameraPosition;
    float3 cameraForward;
    float pixelsPerUnit;
    float nearPixels;
    Slots* slots;
    uint8_t* detail;

    // Compares the size on screen with the threshold, using the largest scale axis. With
    // pixelsPerUnit 540 and nearPixels 10, a size of 2 gives 1080: at depth 100 that beats 1000
    // and is Near, at depth 120 it falls short of 1200 and is Far.
    RenderShapeDetail Level(const RenderShapes& shapes, const float4x4& world) const {
        if (!(nearPixels > 0)) return RenderShapeDetail::Near;
        const float depth = math::dot(math::position(world) - cameraPosition, cameraForward);
        const float3 scale = math::scale(world);
        const float size = shapes.RestReach() * std::max(scale.x, std::max(scale.y, scale.z));
        // No division: an entity level with or behind the camera counts as near.
        return size * pixelsPerUnit >= nearPixels * depth ? RenderShapeDetail::Near : RenderShapeDetail::Far;
    }

    void Execute(Entity entity, SortKey key, const RenderShapes& shapes, const LocalToWorld& world) const {
        auto& counts = slots[key.Value];
        // Cleared before the early return, since slots_ is reused between frames and Submit sums
        // the counts of hidden entities too.
        counts.fill(0);
        RenderFlash flash;
        const bool shown = !flashes.TryGetComponent(entity, flash) || flash.IsVisible(time);
        // Zero marks a hidden entity for Submit and for FillShapesJob, so the drawn levels must be
        // nonzero.
        detail[key.Value] = 0;
        if (!shown) return;
        const RenderShapeDetail level = Level(shapes, world.Value);
        detail[key.Value] = uint8_t(level);
        for (int i = 0; i < shapes.ShapeCount; ++i)
            if (DrawnAt(shapes.Shapes[i].Detail, level)) ++counts[size_t(shapes.Shapes[i].Type)];
    }
};

struct FillShapesJob {
    ComponentLookup<RenderTint> tints;
    EntityPose pose;
    const Slots* slots;
    const uint8_t* detail;
    std::array<ShapeInstance*, ShapeKindCount> instances;
    LineVertex* lines;

    void Execute(Entity entity, SortKey key, const RenderShapes& shapes, const LocalToWorld& world) const {
        if (!detail[key.Value]) return;
        const auto level = RenderShapeDetail(detail[key.Value]);
        RenderTint tint;
        tints.TryGetComponent(entity, tint);
        // A local copy serves as write cursors, starting at the entity's first slot of each type.
        auto next = slots[key.Value];
        // Only the parts something is drawn on are posed.
        uint32_t used = 1;
        for (int i = 0; i < shapes.ShapeCount; ++i) {
            const RenderShape& s = shapes.Shapes[i];
            if (DrawnAt(s.Detail, level) && s.Node < BakedClipSet::MaxNodes) used |= 1u << s.Node;
        }
        float4x4 parts[BakedClipSet::MaxNodes];
        const int partCount = pose.Parts(entity, world.Value, parts, used);
        for (int i = 0; i < shapes.ShapeCount; ++i) {
            const RenderShape& s = shapes.Shapes[i];
            if (!DrawnAt(s.Detail, level)) continue;
            const float4 colour = RenderShapeDrawing::Colour(s, tint);
            // A shape whose node was not posed falls back to part 0. An entity without a pose has
            // a partCount of 1, so all its shapes sit there.
            const float4x4 model = parts[s.Node < partCount ? s.Node : 0] * s.Local;
            const int type = int(s.Type);
            if (type == LineType) {
                // Each line takes two vertices: slot 3 fills vertices 6 and 7.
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
    // Sized before the jobs take raw pointers into them; they must not be resized until both
    // passes are done.
    slots_.resize(size_t(count));
    detail_.resize(size_t(count));

    const Camera& camera = renderer.FrameCamera();
    // Pixels covered by one unit at depth 1: a height of 1080 and a 90 degree field of view give
    // 1080 / (2 * 1) = 540.
    const float pixelsPerUnit =
        float(camera.PixelHeight()) / (2.0f * std::tan(math::radians(camera.fieldOfView) * 0.5f));
    CountShapesJob countJob{ComponentLookup<RenderFlash>(manager_),
                            time,
                            camera.position,
                            camera.Forward(),
                            pixelsPerUnit,
                            nearDetailPixels_,
                            slots_.data(),
                            detail_.data()};
    ScheduleParallel(countJob, query_);

    // Counts become each entity's first slot per type.
    Slots totals{};
    // A running sum that excludes the entity itself: box counts 2, 0, 3 become first slots 0, 2,
    // 2, with a total of 5.
    for (size_t e = 0; e < slots_.size(); ++e) {
        stats_.drawn += detail_[e] != 0;
        stats_.far += detail_[e] == uint8_t(RenderShapeDetail::Far);
        for (int t = 0; t < RenderShapeTypeCount; ++t) {
            const uint32_t n = slots_[e][size_t(t)];
            slots_[e][size_t(t)] = totals[size_t(t)];
            totals[size_t(t)] += n;
        }
    }

    FillShapesJob fillJob{ComponentLookup<RenderTint>(manager_), EntityPose(manager_), slots_.data(), detail_.data(), {},
                          nullptr};
    fillJob.pose.enabled = posing_;
    for (int kind = 0; kind < ShapeKindCount; ++kind) {
        stats_.shapes += int(totals[size_t(kind)]);
        // A kind with no shapes gets a null pointer, which is never indexed because no entity
        // counted a shape of that kind.
        fillJob.instances[size_t(kind)] =
            totals[size_t(kind)] ? renderer.AllocateInstances(ShapeKind(kind), totals[size_t(kind)]).data() : nullptr;
    }
    stats_.lines = int(totals[LineType]);
    lines_.resize(2 * size_t(totals[LineType]));
    fillJob.lines = lines_.data();
    ScheduleParallel(fillJob, query_);
    if (!lines_.empty()) renderer.DrawLines(lines_);
}

// BeginFrame has to come first, as Submit judges sizes by the renderer's frame camera.
void EntityRenderer::Draw(ShapeRenderer& renderer, const Camera& camera, double time) {
    renderer.BeginFrame(camera);
    Submit(renderer, time);
    renderer.EndFrame();
}

}  // namespace eng
