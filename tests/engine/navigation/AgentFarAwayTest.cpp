#include <gtest/gtest.h>

#include <cmath>

#include "NavigationTestWorld.h"

using namespace eng;
using namespace navtest;

// Agents far beyond any battlefield (a broken scene, a runaway) must not make the separation
// grid's cell arithmetic overflow: they move on, finite, like agents near the origin.
TEST(AgentSeparation, AgentsAtHugeCoordinatesKeepFinitePositions) {
    const float cases[] = {4294967296.0f, -4294967296.0f, 3e38f, -3e38f};
    for (float far : cases) {
        SCOPED_TRACE(far);
        NavigationTestWorld w;
        Entity a = w.AddAgent({far, 0, far});
        Entity b = w.AddAgent({far, 0, far});
        w.SetDestination(a, {far, 0, 0});
        w.SetDestination(b, {far, 0, 0});
        w.Frames(30);
        for (Entity e : {a, b}) {
            const float3 p = w.Transform(e).Position;
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        }
    }
}
