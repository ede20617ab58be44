#include <gtest/gtest.h>

#include "NavigationTestWorld.h"

using namespace eng;
using namespace navtest;

namespace {
// A standing vehicle: a custom-locomotion agent with a box hull, 2 x 6 on the ground.
Entity Hull(NavigationTestWorld& w, float3 at, float yawDegrees) {
    Entity e = w.AddAgent(at, {}, {1.0f, 2, AgentShapeType::Cylinder});
    w.em.AddComponent<AgentCustomLocomotionTag>(e);
    auto t = w.Transform(e);
    t.Rotation = math::eulerDegrees({0, yawDegrees, 0});
    w.em.SetComponentData(e, t);
    w.em.AddComponentData(e, PhysicsCollider::Single(ColliderShape::Box({0, 1, 0}, {1, 1, 3})));
    return e;
}
}  // namespace

// A walker in a pocket of three hulls, its destination behind the pocket's closed end, walks out
// of the open end and round; without its path it would press into the closed end for good.
TEST(AgentDetour, AWalkerFindsItsWayOutOfAPocketOfBodies) {
    for (bool withPath : {false, true}) {
        SCOPED_TRACE(withPath ? "with a path" : "without");
        NavigationTestWorld w;
        Hull(w, {0, 0, 4}, 90);    // the closed end, across the way
        Hull(w, {-4, 0, 1}, 0);    // the two sides
        Hull(w, {4, 0, 1}, 0);
        Entity walker = w.AddAgent({0, 0, 0});
        if (withPath) w.em.AddComponentData(walker, AgentPath{});
        w.SetDestination(walker, {0, 0, 14});
        w.Frames(20 * 60);
        const float left = math::distance(w.Transform(walker).Position, float3(0, 0, 14));
        if (withPath)
            EXPECT_LT(left, 1.0f);
        else
            EXPECT_GT(left, 8.0f);
    }
}
