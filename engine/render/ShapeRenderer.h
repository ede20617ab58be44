#pragma once
#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/FunctionRef.h"
#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/GlProgram.h"
#include "engine/render/ShapeKind.h"

namespace eng {

// One shape to draw: its world matrix (see ShapeKind for the unit shapes) and its colour
// (linear RGB; alpha goes to the target's alpha channel, there is no blending). The matrix is
// translation * rotation * scale; shear is not supported.
struct ShapeInstance {
    float4x4 model{1.0f};
    float4 colour{1.0f};
};

// Line segments are vertex pairs: vertices 0-1 are one segment, 2-3 the next.
struct LineVertex {
    float3 position{0.0f};
    float4 colour{1.0f};
};
static_assert(sizeof(LineVertex) == 28, "uploaded to the GPU as is");

// One sun and a flat ambient term, enough to tell a shape's faces apart.
struct DirectionalLight {
    float3 direction = math::normalize(float3(0.35f, -1.0f, 0.25f));  // the way the light travels
    float3 colour{0.75f};
    float3 ambient{0.35f};
};

struct ShapeRendererStats {
    int drawCalls = 0;
    int instances = 0;   // drawn
    int rectangles = 0;  // of the cast shapes drawn, those sent as a rectangle, not a point
    int culled = 0;     // handed over but wholly off screen or beyond the far plane
    int lineSegments = 0;
};

// Batched drawing of simple shapes and lines for one camera at a time. Between BeginFrame and
// EndFrame callers hand over instances in any number of batches; EndFrame clears the camera's
// target as its flags say, draws each shape kind in one or two calls (see below), the ground,
// then the lines. Shapes wholly off screen are dropped on the CPU.
// Main thread only (the GL thread); spans from AllocateInstances may be filled by jobs before
// EndFrame.
//
// Boxes, cylinders, spheres and capsules are not meshes: each is one point (or a two-triangle
// rectangle when a square would cover far more than its bounds) over the screen rectangle of
// its bounds, and the fragment shader casts each pixel's ray at the exact shape and writes its
// depth. Software GL sets up vertices and triangles on one thread while its fragment stage
// runs on every core, so one vertex per shape is what lets thousands of units fit in a frame;
// the shapes come out perfectly round besides.
class ShapeRenderer {
public:
    // Needs a current GL context (a GraphicsDevice). Null and `error` if shaders fail to build.
    static std::unique_ptr<ShapeRenderer> Create(std::string& error);
    ~ShapeRenderer();
    ShapeRenderer(const ShapeRenderer&) = delete;
    ShapeRenderer& operator=(const ShapeRenderer&) = delete;

    DirectionalLight light;

    // Starts a frame seen by `camera` (copied: changing it afterwards does not matter). The
    // camera's target must stay alive until EndFrame.
    void BeginFrame(const Camera& camera);
    void DrawInstances(ShapeKind kind, std::span<const ShapeInstance> instances);
    // Room for `count` more instances of `kind`, to be written in place before EndFrame; valid
    // until the next call that adds instances of the same kind.
    std::span<ShapeInstance> AllocateInstances(ShapeKind kind, size_t count);
    // An odd last vertex is dropped.
    void DrawLines(std::span<const LineVertex> vertices);
    void EndFrame();

    // Runs body(begin, end) over batches that cover [0, count), on any threads, and returns
    // once all have run: a job system's parallel loop.
    using ParallelFor = void (*)(int count, int batchSize, FunctionRef<void(int, int)> body);
    // Lets EndFrame prepare the shapes for the GPU on several threads (each shape on its own, so
    // the frame comes out the same); without one it prepares them on the calling thread.
    void SetParallelFor(ParallelFor parallelFor) { parallelFor_ = parallelFor; }

    // The camera of the frame begun last (what those handing over shapes may judge sizes by).
    const Camera& FrameCamera() const { return camera_; }
    const ShapeRendererStats& LastFrameStats() const { return stats_; }

private:
    // Kinds drawn by ray casting: every kind but the plane, in ShapeKind order.
    static constexpr int CastKindCount = ShapeKindCount - 1;

    ShapeRenderer() = default;
    bool Initialise(std::string& error);
    // Grows the shared index buffer of rectangles (two triangles over four vertices each).
    void ReserveRectangleIndices(size_t rectangles);

    // What the GPU gets per cast shape (see the shaders): 8 vec4 attributes.
    struct CastShape {
        float4 origin;
        float4 forward;
        float4 toLight;
        float4 rayPerX;
        float4 rayPerY;
        float4 rayAt0;
        float4 colour;
        float4 screenRect;
    };
    // A cast shape as EndFrame prepares it: dropped (off screen), or sent as a point or a
    // rectangle of the kind it is cast as (a capsule no taller than wide goes as a sphere).
    enum class CastForm : uint8_t { Culled, Point, Rectangle };
    struct PreparedShape {
        CastShape shape;
        ShapeKind kind;
        CastForm form;
    };
    struct CastFrame;
    static PreparedShape Prepare(const CastFrame& frame, ShapeKind kind, const ShapeInstance& instance);

    struct CastUniforms {
        int viewportSize = -1;
        int points = -1;
        int depth = -1;
        int lightColour = -1;
        int ambient = -1;
    };

    std::array<GlProgram, CastKindCount> castPrograms_;
    std::array<CastUniforms, CastKindCount> castUniforms_{};
    std::array<unsigned, CastKindCount> castBuffers_{};
    std::array<unsigned, CastKindCount> castArrays_{};
    unsigned rectangleIndices_ = 0;
    size_t rectangleIndexCapacity_ = 0;
    float maxPointSize_ = 1.0f;

    GlProgram planeProgram_;
    int planeViewProjection_ = -1;
    int planeLightDirection_ = -1;
    int planeLightColour_ = -1;
    int planeAmbient_ = -1;
    unsigned planeBuffer_ = 0;
    unsigned planeArray_ = 0;

    GlProgram lineProgram_;
    int lineViewProjection_ = -1;
    unsigned lineBuffer_ = 0;
    unsigned lineArray_ = 0;

    Camera camera_;
    bool inFrame_ = false;
    std::array<std::vector<ShapeInstance>, ShapeKindCount> pending_;
    std::vector<LineVertex> pendingLines_;
    // This frame's cast shapes by kind: one record per point, four per rectangle.
    std::array<std::vector<CastShape>, CastKindCount> points_;
    std::array<std::vector<CastShape>, CastKindCount> rectangles_;
    std::vector<PreparedShape> prepared_;  // this frame's cast shapes, kinds in order
    ParallelFor parallelFor_ = nullptr;
    ShapeRendererStats stats_;
};

}  // namespace eng
