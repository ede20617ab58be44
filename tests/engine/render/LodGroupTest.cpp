#include "engine/render/LodGroup.h"

#include <gtest/gtest.h>

#include "engine/render/Camera.h"

namespace eng {
namespace {

// With a 90-degree field of view the screen is 2 * distance tall at that distance, so an
// object of size 2 covers 1 / distance of it.
struct LodCase {
    float distance;
    int forced;
    int expected;
};

TEST(LodGroupTest, DistanceOrForcedLevelChoosesTheLevel) {
    Camera camera;
    camera.fieldOfView = 90.0f;
    LodGroup group;
    group.size = 2.0f;
    group.levels = {{0.5f}, {0.2f}, {0.05f}};
    const LodCase cases[] = {
        {1.5f, -1, 0},   // 0.67 of the screen
        {2.0f, -1, 0},   // exactly on the first transition
        {3.0f, -1, 1},   // 0.33
        {10.0f, -1, 2},  // 0.1
        {40.0f, -1, -1}, // 0.025: smaller than the last level, nothing shown
        {40.0f, 0, 0},   // forced to the most detailed level at any distance
        {1.5f, 2, 2},
        {1.5f, 7, 2},    // beyond the last level: the last one
    };
    for (const LodCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance << " forced " << c.forced);
        group.ForceLOD(c.forced);
        EXPECT_EQ(group.SelectLevel(camera, float3(0.0f, 0.0f, c.distance)), c.expected);
    }
}

TEST(LodGroupTest, ObjectScaleCountsLikeSize) {
    Camera camera;
    camera.fieldOfView = 90.0f;
    LodGroup group;
    group.size = 2.0f;
    group.levels = {{0.5f}, {0.2f}};
    EXPECT_EQ(group.SelectLevel(camera, float3(0, 0, 3), 1.0f), 1);
    EXPECT_EQ(group.SelectLevel(camera, float3(0, 0, 3), 2.0f), 0);
    EXPECT_EQ(LodGroup{}.SelectLevel(camera, float3(0, 0, 3)), -1);
}

}  // namespace
}  // namespace eng
