#include "engine/render/ShapeRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "GlTestContext.h"
#include "engine/render/RenderTarget.h"

namespace eng {
namespace {

constexpr int Width = 160;
constexpr int Height = 120;

const float4 Ground(0.2f, 0.6f, 0.2f, 1.0f);
const float4 Red(0.8f, 0.1f, 0.1f, 1.0f);
const float4 Sky(0.1f, 0.2f, 0.9f, 0.0f);

DirectionalLight TestLight() {
    DirectionalLight light;
    light.direction = math::normalize(float3(0.3f, -1.0f, 0.5f));
    light.colour = float3(0.6f);
    light.ambient = float3(0.3f);
    return light;
}

// What the shader should give a face with this outward normal.
float4 Lit(float4 colour, float3 normal) {
    const DirectionalLight light = TestLight();
    const float diffuse = std::max(math::dot(normal, -light.direction), 0.0f);
    return float4(float3(colour) * (light.ambient + light.colour * diffuse), colour.a);
}

bool Near(float4 a, float4 b, float tolerance = 2.5f / 255.0f) {
    for (int c = 0; c < 4; ++c)
        if (std::abs(a[c] - b[c]) > tolerance) return false;
    return true;
}

std::string Describe(float4 c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ", " + std::to_string(c.a) + ")";
}

// 10 up and 10 back, pitched 45 degrees down at the origin.
Camera DownwardCamera(RenderTarget* target) {
    Camera camera;
    camera.position = float3(0.0f, 10.0f, -10.0f);
    camera.rotation = math::eulerDegrees(float3(45.0f, 0.0f, 0.0f));
    camera.fieldOfView = 60.0f;
    camera.nearClipPlane = 0.3f;
    camera.farClipPlane = 100.0f;
    camera.pixelWidth = Width;
    camera.pixelHeight = Height;
    camera.targetTexture = target;
    camera.backgroundColour = Sky;
    return camera;
}

const ShapeInstance GroundPlane{math::trs(float3(0.0f), math::identity(), float3(100, 1, 100)),
                                Ground};
// A 2-unit box standing on the ground at the origin.
const ShapeInstance Box{math::trs(float3(0, 1, 0), math::identity(), float3(2.0f)), Red};

class ShapeRendererTest : public testing::Test {
protected:
    void SetUp() override {
        REQUIRE_GL(gl);
        std::string error;
        target = RenderTarget::Create(Width, Height, error);
        ASSERT_TRUE(target) << error;
        gl.renderer->light = TestLight();
    }

    // Ground and box seen by the downward camera, into `into` (null: the screen).
    void RenderScene(RenderTarget* into) {
        ShapeRenderer& r = *gl.renderer;
        r.BeginFrame(DownwardCamera(into));
        r.DrawInstances(ShapeKind::Plane, std::span(&GroundPlane, 1));
        r.DrawInstances(ShapeKind::Box, std::span(&Box, 1));
        r.EndFrame();
    }

    GlTestContext& gl = GlTestContext::Get();
    std::unique_ptr<RenderTarget> target;
};

TEST_F(ShapeRendererTest, BoxOnGroundShowsLitFacesWhereTheCameraMathsProjectsThem) {
    RenderScene(target.get());
    const Image image = gl.device->ReadPixels(target.get());
    ASSERT_EQ(image.Width(), Width);
    ASSERT_EQ(image.Height(), Height);

    // Face centres land on the pixels WorldToScreenPoint gives, in their own lit colour: the top
    // brighter than the front, so the box reads as a solid and is not seen from inside.
    struct Face { float3 centre; float3 normal; };
    for (Face f : {Face{{0, 2, 0}, {0, 1, 0}}, Face{{0, 1, -1}, {0, 0, -1}}}) {
        const float3 screen = DownwardCamera(target.get()).WorldToScreenPoint(f.centre);
        const float4 pixel = image.GetPixel(int(screen.x), int(screen.y));
        EXPECT_TRUE(Near(pixel, Lit(Red, f.normal)))
            << "face with normal " << f.normal.y << "," << f.normal.z << " got " << Describe(pixel)
            << " want " << Describe(Lit(Red, f.normal));
    }
    ASSERT_GT(Lit(Red, {0, 1, 0}).r, Lit(Red, {0, 0, -1}).r + 0.05f);

    // Every other pixel is ground (the view never reaches the horizon), and box pixels stay
    // within the projection of the box's corners.
    float2 lo(1e9f), hi(-1e9f);
    for (int corner = 0; corner < 8; ++corner) {
        const float3 p(corner & 1 ? 1.0f : -1.0f, corner & 2 ? 2.0f : 0.0f, corner & 4 ? 1.0f : -1.0f);
        const float3 s = DownwardCamera(target.get()).WorldToScreenPoint(p);
        lo = math::min(lo, float2(s));
        hi = math::max(hi, float2(s));
    }
    const float4 boxColours[] = {Lit(Red, {0, 1, 0}), Lit(Red, {0, 0, -1}), Lit(Red, {1, 0, 0}),
                                 Lit(Red, {-1, 0, 0})};
    int boxPixels = 0, groundPixels = 0;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const float4 pixel = image.GetPixel(x, y);
            if (Near(pixel, Lit(Ground, {0, 1, 0}))) {
                ++groundPixels;
                continue;
            }
            const bool box = std::any_of(std::begin(boxColours), std::end(boxColours),
                                         [&](float4 c) { return Near(pixel, c); });
            ASSERT_TRUE(box) << "pixel " << x << "," << y << " is " << Describe(pixel);
            ++boxPixels;
            EXPECT_TRUE(x + 1 >= lo.x && x <= hi.x && y + 1 >= lo.y && y <= hi.y)
                << "box pixel " << x << "," << y << " outside its projection";
        }
    }
    EXPECT_GT(boxPixels, 200);
    EXPECT_GT(groundPixels, Width * Height / 2);
}

TEST_F(ShapeRendererTest, EveryBatchOfAKindIsDrawnWithOneCall) {
    ShapeRenderer& r = *gl.renderer;
    r.BeginFrame(DownwardCamera(target.get()));
    r.DrawInstances(ShapeKind::Plane, std::span(&GroundPlane, 1));
    ShapeInstance left = Box, right = Box;
    left.model = math::trs(float3(-4, 1, 0), math::identity(), float3(2.0f));
    right.model = math::trs(float3(4, 1, 0), math::identity(), float3(2.0f));
    r.DrawInstances(ShapeKind::Box, std::span(&left, 1));
    r.AllocateInstances(ShapeKind::Box, 1)[0] = right;
    r.EndFrame();
    EXPECT_EQ(r.LastFrameStats().drawCalls, 2);
    EXPECT_EQ(r.LastFrameStats().instances, 3);

    const Image image = gl.device->ReadPixels(target.get());
    for (float x : {-4.0f, 4.0f}) {
        const float3 s = DownwardCamera(target.get()).WorldToScreenPoint(float3(x, 2, 0));
        EXPECT_TRUE(Near(image.GetPixel(int(s.x), int(s.y)), Lit(Red, {0, 1, 0})))
            << "box at x " << x << " missing";
    }
    // Nothing left over for the next frame.
    r.BeginFrame(DownwardCamera(target.get()));
    r.EndFrame();
    EXPECT_EQ(r.LastFrameStats().instances, 0);
    EXPECT_TRUE(Near(gl.device->ReadPixels(target.get()).GetPixel(80, 60), Sky));
}

TEST_F(ShapeRendererTest, AShapeSentAsARectangleIsWholeHoweverManyPointsCameBeforeIt) {
    // A long flat box across the view is sent as a rectangle, small boxes far off as points.
    ShapeInstance plank = Box;
    plank.model = math::trs(float3(0, 0.2f, 0), math::identity(), float3(14, 0.4f, 1));
    auto render = [&](int points) {
        ShapeRenderer& r = *gl.renderer;
        r.BeginFrame(DownwardCamera(target.get()));
        for (int i = 0; i < points; ++i) {
            ShapeInstance small = Box;
            small.model = math::trs(float3(-6.0f + 1.5f * float(i), 0.2f, 8), math::identity(), float3(0.4f));
            r.DrawInstances(ShapeKind::Box, std::span(&small, 1));
        }
        r.DrawInstances(ShapeKind::Box, std::span(&plank, 1));
        r.EndFrame();
        EXPECT_EQ(r.LastFrameStats().rectangles, 1);
        return gl.device->ReadPixels(target.get());
    };
    const Image alone = render(0);
    for (int points = 1; points <= 3; ++points) {
        SCOPED_TRACE(std::to_string(points) + " points first");
        const Image after = render(points);
        int differing = 0;
        // The rows the plank covers (the small boxes stand further up the screen).
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                const bool plankHere = Near(alone.GetPixel(x, y), Lit(Red, {0, 1, 0})) ||
                                       Near(alone.GetPixel(x, y), Lit(Red, {0, 0, -1}));
                if (plankHere && !Near(after.GetPixel(x, y), alone.GetPixel(x, y))) ++differing;
            }
        EXPECT_EQ(differing, 0);
    }
}

// Batches on four threads, each taking every fourth batch from the last one back.
void ParallelForOnThreads(int count, int batchSize, FunctionRef<void(int, int)> body) {
    const int batches = (count + batchSize - 1) / batchSize;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int b = batches - 1 - t; b >= 0; b -= 4) body(b * batchSize, std::min(count, (b + 1) * batchSize));
        });
    for (std::thread& thread : threads) thread.join();
}

TEST_F(ShapeRendererTest, AFramePreparedOnSeveralThreadsComesOutAsOnOne) {
    // A crowd of every cast kind: small ones sent as points, long ones as rectangles, flat
    // capsules cast as spheres, and some off screen.
    std::vector<ShapeInstance> crowd;
    for (int i = 0; i < 900; ++i) {
        const float x = float(i % 30) - 14.5f, z = float(i / 30) - 5.0f;
        const float3 size = i % 7 == 0 ? float3(3.0f, 0.3f, 0.5f) : float3(0.4f, i % 5 == 0 ? 0.2f : 0.7f, 0.4f);
        crowd.push_back({math::trs(float3(x, size.y * 0.5f, i % 11 == 0 ? -40.0f : z),
                                   math::eulerDegrees(float3(0, float(i * 37 % 360), 0)), size),
                         float4(float(i % 3) * 0.4f, 0.5f, float(i % 4) * 0.25f, 1.0f)});
    }
    auto render = [&](ShapeRenderer::ParallelFor parallelFor) {
        ShapeRenderer& r = *gl.renderer;
        r.SetParallelFor(parallelFor);
        r.BeginFrame(DownwardCamera(target.get()));
        r.DrawInstances(ShapeKind::Plane, std::span(&GroundPlane, 1));
        for (size_t i = 0; i < crowd.size(); ++i)
            r.DrawInstances(ShapeKind(i % 4), std::span(&crowd[i], 1));  // box, cylinder, sphere, capsule
        r.EndFrame();
        r.SetParallelFor(nullptr);
        return gl.device->ReadPixels(target.get());
    };
    const Image one = render(nullptr);
    const ShapeRendererStats oneStats = gl.renderer->LastFrameStats();
    const Image several = render(&ParallelForOnThreads);
    const ShapeRendererStats severalStats = gl.renderer->LastFrameStats();
    ASSERT_GT(oneStats.culled, 0);
    ASSERT_GT(oneStats.rectangles, 0);
    EXPECT_EQ(severalStats.instances, oneStats.instances);
    EXPECT_EQ(severalStats.rectangles, oneStats.rectangles);
    EXPECT_EQ(severalStats.culled, oneStats.culled);
    int differing = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) differing += one.GetPixel(x, y) != several.GetPixel(x, y);
    EXPECT_EQ(differing, 0);
}

// A narrow lens far away looks almost straight at the shape, so its outline on screen is its
// outline in the x-y plane.
Camera SideCamera(RenderTarget* target) {
    Camera camera = DownwardCamera(target);
    camera.position = float3(0, 0, -60);
    camera.rotation = math::identity();
    camera.fieldOfView = 5.0f;
    camera.farClipPlane = 200.0f;
    return camera;
}

struct Probe {
    float2 point;  // in the x-y plane through the shape's centre
    bool inside;
};

struct OutlineCase {
    const char* name;
    ShapeKind kind;
    float3 size;
    std::vector<Probe> probes;
};

TEST_F(ShapeRendererTest, RoundShapesHaveTheirOutlines) {
    const OutlineCase cases[] = {
        // 1 wide, 3 tall: caps of radius 0.5 centred at y = +-1, whatever the mesh.
        {"capsule", ShapeKind::Capsule, {1, 3, 1},
         {{{0.0f, 1.45f}, true},    // just under the top
          {{0.0f, -1.45f}, true},   // just above the bottom
          {{0.45f, 0.9f}, true},    // straight part, near its side
          {{0.0f, 1.6f}, false},    // above the top
          {{0.42f, 1.42f}, false},  // corner of the bounds, outside the round cap
          {{-0.42f, -1.42f}, false},
          {{0.6f, 0.0f}, false}}},
        // Seen from the side a cylinder is its rectangle, corners included.
        {"cylinder", ShapeKind::Cylinder, {1, 2, 1},
         {{{0.45f, 0.95f}, true}, {{-0.45f, -0.95f}, true}, {{0.0f, 1.05f}, false},
          {{0.55f, 0.0f}, false}}},
        // An ellipsoid under uneven scale: half axes 1 and 0.5.
        {"sphere", ShapeKind::Sphere, {2, 1, 1},
         {{{0.95f, 0.0f}, true}, {{0.0f, 0.45f}, true}, {{0.5f, 0.3f}, true},
          {{0.8f, 0.4f}, false}, {{1.05f, 0.0f}, false}}},
        // As low as it is wide: no straight part, an ellipsoid inside its bounds.
        {"flat capsule", ShapeKind::Capsule, {2, 1, 1},
         {{{0.95f, 0.0f}, true}, {{0.8f, 0.4f}, false}, {{0.0f, 0.55f}, false}}},
    };
    ShapeRenderer& r = *gl.renderer;
    const Camera camera = SideCamera(target.get());
    for (const OutlineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ShapeInstance shape{math::trs(float3(0.0f), math::identity(), c.size), Red};
        r.BeginFrame(camera);
        r.DrawInstances(c.kind, std::span(&shape, 1));
        r.EndFrame();
        const Image image = gl.device->ReadPixels(target.get());
        for (const Probe& p : c.probes) {
            const float3 s = camera.WorldToScreenPoint(float3(p.point, 0.0f));
            const float4 pixel = image.GetPixel(int(s.x), int(s.y));
            EXPECT_EQ(!Near(pixel, Sky), p.inside)
                << "at " << p.point.x << ", " << p.point.y << ": " << Describe(pixel);
        }
    }
}

// Where the pixel's ray meets a box, worked out here on the CPU: the face's outward normal, or
// nothing. An oracle for the shader's ray cast.
std::optional<float3> BoxFaceHit(const Ray& ray, float3 centre, quaternion rotation, float3 size) {
    const quaternion inverse = math::inverse(rotation);
    const float3 o = inverse * (ray.origin - centre), d = inverse * ray.direction;
    float tNear = -1e30f, tFar = 1e30f;
    int axisNear = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const float half = size[axis] * 0.5f;
        if (std::abs(d[axis]) < 1e-12f) {
            if (std::abs(o[axis]) > half) return std::nullopt;
            continue;
        }
        float t0 = (-half - o[axis]) / d[axis], t1 = (half - o[axis]) / d[axis];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > tNear) {
            tNear = t0;
            axisNear = axis;
        }
        tFar = std::min(tFar, t1);
    }
    if (tNear > tFar || tNear <= 0.0f) return std::nullopt;
    float3 n(0.0f);
    n[axisNear] = d[axisNear] > 0.0f ? -1.0f : 1.0f;
    return rotation * n;
}

struct BoxView {
    const char* name;
    int width, height;
    float3 cameraPosition;
    float3 cameraEuler;
    float3 centre;
    float3 euler;
    float3 size;
    bool rectangle;  // drawn as a rectangle rather than a point
};

// The ways a box reaches the screen: a small one (a point), one filling a large target (too big
// for a point: a rectangle), and a long wall that reaches behind the camera (a point over the
// whole screen).
const BoxView BoxViews[] = {
    {"far", 160, 120, {0, 10, -10}, {45, 0, 0}, {1, 1, 2}, {10, 35, 5}, {2, 1.5f, 3}, false},
    {"close", 600, 400, {0, 3, -3}, {45, 0, 0}, {0, 1, 0}, {0, 20, 0}, {2, 2, 2}, true},
    {"beside", 160, 120, {3, 1, 10}, {0, -20, 0}, {0, 1, 10}, {0, 0, 0}, {2, 2, 40}, false},
};

TEST_F(ShapeRendererTest, BoxPixelsMatchRaysCastOnTheCpu) {
    for (const BoxView& view : BoxViews) {
        SCOPED_TRACE(view.name);
        std::string error;
        auto into = RenderTarget::Create(view.width, view.height, error);
        ASSERT_TRUE(into) << error;
        Camera camera = DownwardCamera(into.get());
        camera.position = view.cameraPosition;
        camera.rotation = math::eulerDegrees(view.cameraEuler);
        const quaternion rotation = math::eulerDegrees(view.euler);
        const ShapeInstance box{math::trs(view.centre, rotation, view.size), Red};
        ShapeRenderer& r = *gl.renderer;
        r.BeginFrame(camera);
        r.DrawInstances(ShapeKind::Box, std::span(&box, 1));
        r.EndFrame();
        EXPECT_EQ(r.LastFrameStats().rectangles, view.rectangle ? 1 : 0);
        const Image image = gl.device->ReadPixels(into.get());

        int hits = 0, checked = 0;
        for (int y = 1; y < view.height - 1; y += 3) {
            for (int x = 1; x < view.width - 1; x += 3) {
                // Only where the whole pixel sees the same face: edges may go either way.
                std::optional<float3> faces[5];
                const float2 offsets[5] = {{0.5f, 0.5f}, {0.05f, 0.05f}, {0.95f, 0.05f},
                                           {0.05f, 0.95f}, {0.95f, 0.95f}};
                for (int i = 0; i < 5; ++i)
                    faces[i] = BoxFaceHit(camera.ScreenPointToRay(float2(x, y) + offsets[i]),
                                          view.centre, rotation, view.size);
                const bool clear = std::all_of(std::begin(faces), std::end(faces), [&](const auto& f) {
                    return f.has_value() == faces[0].has_value() &&
                           (!f || math::dot(*f, *faces[0]) > 0.99f);
                });
                if (!clear) continue;
                ++checked;
                const float4 expected = faces[0] ? Lit(Red, *faces[0]) : Sky;
                hits += faces[0].has_value();
                ASSERT_TRUE(Near(image.GetPixel(x, y), expected))
                    << "pixel " << x << "," << y << " is " << Describe(image.GetPixel(x, y))
                    << " want " << Describe(expected);
            }
        }
        EXPECT_GT(hits, 20);
        EXPECT_LT(hits, checked);
    }
}

TEST_F(ShapeRendererTest, LinesAreDrawnInTheirColour) {
    ShapeRenderer& r = *gl.renderer;
    const Camera camera = SideCamera(target.get());
    // A vertical tracer through the centres of pixel column 40.
    const float4 yellow(1.0f, 0.9f, 0.1f, 1.0f);
    const LineVertex tracer[] = {
        {camera.ScreenPointToRay(float2(40.5f, 20.5f)).GetPoint(50.0f), yellow},
        {camera.ScreenPointToRay(float2(40.5f, 100.5f)).GetPoint(50.0f), yellow},
        {float3(0.0f), yellow},  // unpaired: dropped
    };
    r.BeginFrame(camera);
    r.DrawLines(tracer);
    r.EndFrame();
    EXPECT_EQ(r.LastFrameStats().lineSegments, 1);
    const Image image = gl.device->ReadPixels(target.get());
    for (int y : {30, 60, 90}) {
        EXPECT_TRUE(Near(image.GetPixel(40, y), yellow)) << "row " << y;
        EXPECT_TRUE(Near(image.GetPixel(42, y), Sky)) << "row " << y;
    }
    EXPECT_TRUE(Near(image.GetPixel(40, 110), Sky));
}

TEST_F(ShapeRendererTest, ScreenRendersAndReadsBackLikeAnOffscreenTarget) {
    ASSERT_EQ(gl.device->ScreenWidth(), Width);
    ASSERT_EQ(gl.device->ScreenHeight(), Height);
    RenderScene(target.get());
    const Image offscreen = gl.device->ReadPixels(target.get());
    RenderScene(nullptr);
    const Image screen = gl.device->ReadPixels(nullptr);
    ASSERT_EQ(screen.Width(), Width);
    ASSERT_EQ(screen.Height(), Height);
    EXPECT_TRUE(std::equal(screen.Bytes().begin(), screen.Bytes().end(), offscreen.Bytes().begin()));
    gl.device->Present();
}

TEST_F(ShapeRendererTest, ReadPixelsCopiesTheOverlapOfTwoRectangles) {
    RenderScene(target.get());
    const Image whole = gl.device->ReadPixels(target.get());
    // Source (100, 50) + 80 x 80 runs off the target's right and top; destination 40 x 40 at
    // (10, 5) runs off too. Only the overlap is copied; the rest stays zero.
    Image part(40, 40);
    gl.device->ReadPixels(target.get(), 100, 50, 80, 80, part, 10, 5);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const int sx = 100 + x - 10, sy = 50 + y - 5;
            const bool copied = x >= 10 && y >= 5 && sx < Width && sy < Height;
            const float4 expected = copied ? whole.GetPixel(sx, sy) : float4(0.0f);
            ASSERT_EQ(part.GetPixel(x, y), expected) << x << "," << y;
        }
    }
}

TEST_F(ShapeRendererTest, RenderTargetRejectsEmptySizes) {
    for (auto [w, h] : {std::pair{0, 10}, std::pair{10, -1}, std::pair{1 << 20, 4}}) {
        std::string error;
        EXPECT_FALSE(RenderTarget::Create(w, h, error));
        EXPECT_NE(error.find(std::to_string(w) + " x " + std::to_string(h)), std::string::npos)
            << error;
    }
}

}  // namespace
}  // namespace eng
