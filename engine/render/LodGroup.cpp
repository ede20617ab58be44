/*
 * Chooses a level of detail by comparing an object's estimated height on screen with each level's
 * threshold.
 */
#include "engine/render/LodGroup.h"

#include <cmath>
#include <limits>

#include "engine/render/Camera.h"

namespace eng {

// Uses the straight distance to the centre, not the depth along the view, so turning the camera
// does not change the level.
float LodGroup::RelativeScreenHeight(const Camera& camera, float3 worldCentre, float worldSize) {
    const float distance = math::distance(camera.position, worldCentre);
    const float tanHalf = std::tan(math::radians(camera.fieldOfView) * 0.5f);
    if (distance <= 0.0f || tanHalf <= 0.0f) return std::numeric_limits<float>::infinity();
    // Size 2 at distance 10 with a 60 degree view gives 2 / (20 * 0.577), about 0.17.
    return worldSize / (2.0f * distance * tanHalf);
}

int LodGroup::SelectLevel(const Camera& camera, float3 worldCentre, float worldScale) const {
    const int count = int(levels.size());
    if (count == 0) return -1;
    if (forcedLevel >= 0) return forcedLevel < count ? forcedLevel : count - 1;
    const float height = RelativeScreenHeight(camera, worldCentre, size * worldScale);
    // The first match wins, which is why the heights must descend.
    for (int i = 0; i < count; ++i)
        if (height >= levels[size_t(i)].screenRelativeTransitionHeight) return i;
    return -1;
}

}  // namespace eng
