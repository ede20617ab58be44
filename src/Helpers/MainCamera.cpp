#include "Helpers/MainCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Transform.h"

IMainCamera::ScreenRay MainCamera::ScreenPointToRay(eng::float2 pixel) const {
    namespace math = eng::math;
    const float width = float(std::max<int32_t>(pixelWidth, 1));
    const float height = float(std::max<int32_t>(pixelHeight, 1));
    const float tanHalf = std::tan(math::radians(fieldOfView) * 0.5f);
    // Camera space: +z forward, y up; the pixel on the plane one unit ahead.
    const eng::float3 local((2.0f * pixel.x / width - 1.0f) * tanHalf * (width / height),
                            (2.0f * pixel.y / height - 1.0f) * tanHalf, 1.0f);
    const eng::Transform& t = GetTransform();
    const eng::quaternion rotation = t.GetRotation();
    ScreenRay ray;
    ray.direction = math::normalize(math::rotate(rotation, local));
    ray.origin = t.GetPosition() + math::rotate(rotation, local * nearClipPlane);
    return ray;
}
