#pragma once
#include <vector>

#include "engine/math/Math.h"

namespace eng {

struct Camera;

// One level of detail: shown while the object's height on screen, as a fraction of the screen
// height, is at least `screenRelativeTransitionHeight`.
struct LodLevel {
    float screenRelativeTransitionHeight = 0.0f;
};

// Level-of-detail data of an object: its levels, most detailed first (heights descending), and
// its world size, the largest extent of its bounds at scale 1.
struct LodGroup {
    std::vector<LodLevel> levels;
    float size = 1.0f;
    int forcedLevel = -1;

    // Pins the group to one level whatever the distance; -1 lets the distance choose again.
    void ForceLOD(int index) { forcedLevel = index < 0 ? -1 : index; }

    // The level to show, or -1 for none (no levels, or smaller on screen than the last level).
    // A forced level beyond the last one shows the last one.
    int SelectLevel(const Camera& camera, float3 worldCentre, float worldScale = 1.0f) const;

    // Height of an object of `worldSize` at `worldCentre` as a fraction of the camera's screen.
    static float RelativeScreenHeight(const Camera& camera, float3 worldCentre, float worldSize);
};

}  // namespace eng
