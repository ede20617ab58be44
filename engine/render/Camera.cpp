/*
 * Turns a camera's pose and lens into view and projection matrices, and converts between target
 * pixels and world space. The size queries come first in the chain: the aspect ratio, the rays and
 * the projected points all go through them, so they follow the target texture when one is set.
 * ScreenPointToRay and WorldToScreenPoint are opposite mappings built on the same half-angle
 * tangent and aspect, so a change to one needs the matching change in the other.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

#include "engine/render/RenderTarget.h"

namespace eng {

int Camera::PixelWidth() const { return targetTexture ? targetTexture->Width() : pixelWidth; }
int Camera::PixelHeight() const { return targetTexture ? targetTexture->Height() : pixelHeight; }

float Camera::Aspect() const {
    const int h = PixelHeight();
    // 1280 x 720 gives about 1.78; a height of zero gives 1 instead of dividing by zero.
    return h > 0 ? float(PixelWidth()) / float(h) : 1.0f;
}

float3 Camera::Forward() const { return rotation * float3(0.0f, 0.0f, 1.0f); }

float4x4 Camera::ViewMatrix() const {
    // Inverse of the camera's rigid pose: transpose the rotation, rotate the translation back.
    const glm::mat3 inverseRotation = glm::transpose(glm::mat3_cast(glm::normalize(rotation)));
    float4x4 view(inverseRotation);
    // glm stores columns, so view[3] is the translation.
    view[3] = float4(-(inverseRotation * position), 1.0f);
    return view;
}

float4x4 Camera::ProjectionMatrix() const {
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), Aspect(), nearClipPlane,
                                 farClipPlane);
}

Ray Camera::ScreenPointToRay(float2 pixel) const {
    const float w = float(std::max(PixelWidth(), 1));
    const float h = float(std::max(PixelHeight(), 1));
    // Maps 0..w to -1..1: with w = 1280, x = 960 gives 0.75 * 2 - 1 = 0.5.
    const float ndcX = pixel.x / w * 2.0f - 1.0f;
    const float ndcY = pixel.y / h * 2.0f - 1.0f;
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    // Direction in camera space for a point on the plane z = 1, then to world space.
    const float3 local(ndcX * tanHalf * Aspect(), ndcY * tanHalf, 1.0f);
    const quaternion q = glm::normalize(rotation);
    Ray ray;
    // local.z is 1, so this scaling puts the origin on the near plane itself, not at the near
    // distance along the ray.
    ray.origin = position + q * (local * nearClipPlane);
    ray.direction = glm::normalize(q * local);
    return ray;
}

float3 Camera::WorldToScreenPoint(float3 world) const {
    const float3 local = glm::inverse(glm::normalize(rotation)) * (world - position);
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    // A point level with the camera would divide by zero below.
    if (local.z == 0.0f) return float3(0.0f);
    const float ndcX = local.x / (local.z * tanHalf * Aspect());
    const float ndcY = local.y / (local.z * tanHalf);
    return float3((ndcX + 1.0f) * 0.5f * float(PixelWidth()),
                  (ndcY + 1.0f) * 0.5f * float(PixelHeight()), local.z);
}

}  // namespace eng
