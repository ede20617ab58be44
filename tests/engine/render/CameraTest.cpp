#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace eng {
namespace {

// A battle-camera pose: 10 up, 10 back, pitched 45 degrees down at the origin.
Camera DownwardCamera() {
    Camera camera;
    camera.position = float3(0.0f, 10.0f, -10.0f);
    camera.rotation = math::eulerDegrees(float3(45.0f, 0.0f, 0.0f));
    camera.fieldOfView = 60.0f;
    camera.pixelWidth = 1280;
    camera.pixelHeight = 720;
    return camera;
}

// Distance along the ray to the plane y = 0; negative when the ray points away from it.
float GroundDistance(const Ray& ray) { return -ray.origin.y / ray.direction.y; }

void ExpectNear(float3 actual, float3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(CameraTest, CentreRayHitsTheGroundWhereTheCameraLooks) {
    const Camera camera = DownwardCamera();
    const Ray ray = camera.ScreenPointToRay(float2(640.0f, 360.0f));
    EXPECT_NEAR(math::length(ray.direction), 1.0f, 1e-6f);
    ExpectNear(ray.direction, math::normalize(float3(0.0f, -1.0f, 1.0f)), 1e-5f);
    ExpectNear(ray.GetPoint(GroundDistance(ray)), float3(0.0f), 1e-4f);
    // The ray starts on the near plane, in front of the camera.
    EXPECT_NEAR(math::dot(ray.origin - camera.position, camera.Forward()), camera.nearClipPlane,
                1e-5f);
}

TEST(CameraTest, PixelOriginIsBottomLeft) {
    const Camera camera = DownwardCamera();
    const float3 centre = camera.ScreenPointToRay(float2(640.0f, 360.0f)).direction;
    const float3 top = camera.ScreenPointToRay(float2(640.0f, 720.0f)).direction;
    const float3 right = camera.ScreenPointToRay(float2(1280.0f, 360.0f)).direction;
    // The top edge is half the vertical field of view above the centre, towards the sky.
    EXPECT_NEAR(math::degrees(std::acos(math::dot(centre, top))), 30.0f, 1e-3f);
    EXPECT_GT(top.y, centre.y);
    // Left-handed: the right edge is towards +x.
    EXPECT_GT(right.x, 0.0f);
    const float halfHorizontal = std::atan(std::tan(math::radians(30.0f)) * 1280.0f / 720.0f);
    EXPECT_NEAR(std::acos(math::dot(centre, right)), halfHorizontal, 1e-4f);
}

TEST(CameraTest, WorldToScreenPointInvertsScreenPointToRay) {
    Camera camera = DownwardCamera();
    camera.rotation = math::eulerDegrees(float3(30.0f, 40.0f, 10.0f));
    const float2 pixels[] = {{0, 0}, {1280, 720}, {100, 650}, {640, 360}, {1000, 20}};
    for (float2 pixel : pixels) {
        SCOPED_TRACE(testing::Message() << "pixel " << pixel.x << ", " << pixel.y);
        const Ray ray = camera.ScreenPointToRay(pixel);
        const float3 world = ray.GetPoint(25.0f);
        const float3 screen = camera.WorldToScreenPoint(world);
        EXPECT_NEAR(screen.x, pixel.x, 1e-2f);
        EXPECT_NEAR(screen.y, pixel.y, 1e-2f);
        EXPECT_NEAR(screen.z, math::dot(world - camera.position, camera.Forward()), 1e-3f);
    }
    EXPECT_LT(camera.WorldToScreenPoint(camera.position - camera.Forward()).z, 0.0f);
}

TEST(CameraTest, MatricesAgreeWithTheRayMaths) {
    Camera camera = DownwardCamera();
    camera.nearClipPlane = 0.5f;
    camera.farClipPlane = 200.0f;
    const float4x4 view = camera.ViewMatrix();
    // The camera sits at the view origin and looks down view +z.
    ExpectNear(float3(view * float4(camera.position, 1.0f)), float3(0.0f), 1e-5f);
    ExpectNear(float3(view * float4(camera.Forward(), 0.0f)), float3(0, 0, 1), 1e-5f);

    // A pixel's ray through the clip matrix lands on the same pixel, at depth -1 on the near
    // plane and +1 on the far plane.
    const float2 pixel(1000.0f, 200.0f);
    const Ray ray = camera.ScreenPointToRay(pixel);
    const float cosine = math::dot(ray.direction, camera.Forward());
    struct Case { float depth; float ndcZ; };
    for (Case c : {Case{camera.nearClipPlane, -1.0f}, Case{camera.farClipPlane, 1.0f}}) {
        const float4 clip = camera.ViewProjectionMatrix() *
                            float4(camera.position + ray.direction * (c.depth / cosine), 1.0f);
        const float3 ndc = float3(clip) / clip.w;
        EXPECT_NEAR((ndc.x + 1.0f) * 0.5f * 1280.0f, pixel.x, 0.05f);
        EXPECT_NEAR((ndc.y + 1.0f) * 0.5f * 720.0f, pixel.y, 0.05f);
        EXPECT_NEAR(ndc.z, c.ndcZ, 1e-4f);
    }
}

}  // namespace
}  // namespace eng
