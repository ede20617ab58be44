/*
 * Drives lone agents through a test world and checks the default locomotion by its numbers: where
 * it stops, how fast it gains speed and turns, which plane it moves in. Each test adds an agent,
 * gives it a destination, advances frames, then reads body and transform back. As a frame is one
 * fixed step, expected values follow by hand as a rate times Step.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "NavigationTestWorld.h"

using namespace eng;
using namespace navtest;

namespace {

float YawDegrees(const quaternion& q) { return math::toEulerDegrees(q).y; }

struct ArrivalCase {
    const char* name;
    float stoppingDistance;
    bool autoBraking;
};

class DefaultArrival : public ::testing::TestWithParam<ArrivalCase> {};

}  // namespace

TEST_P(DefaultArrival, DrivesStraightThereAndStopsAtTheStoppingDistance) {
    const ArrivalCase c = GetParam();
    NavigationTestWorld w;
    AgentLocomotion locomotion{4, 8, 120, c.stoppingDistance, c.autoBraking};
    Entity a = w.AddAgent({0, 0, 0}, locomotion);
    const float3 destination{0, 3, 12};  // the height difference is not the agent's business
    w.SetDestination(a, destination);

    float topSpeed = 0, lastMovingSpeed = 0;
    int frames = 0;
    // The cap of 1200 frames, 20 seconds of game time, turns an agent that never arrives into a
    // failed assertion instead of a hang.
    while (!w.Body(a).IsStopped && frames < 60 * 20) {
        w.Frame();
        ++frames;
        float speed = math::length(w.Body(a).Velocity);
        topSpeed = std::max(topSpeed, speed);
        // Arrival zeroes the velocity, so the speed of the stopping frame says nothing about the
        // approach; the last speed before it tells braking from running in at full speed.
        if (!w.Body(a).IsStopped) lastMovingSpeed = speed;
    }
    ASSERT_TRUE(w.Body(a).IsStopped) << c.name;
    EXPECT_EQ(w.Body(a).Velocity, float3(0.0f));
    float3 p = w.Transform(a).Position;
    EXPECT_EQ(p.y, 0);
    EXPECT_NEAR(p.x, 0, 1e-5f);
    // Never past the stopping distance; arrived within the tolerance.
    EXPECT_GE(12 - p.z, c.stoppingDistance - 1e-4f);
    EXPECT_LE(12 - p.z, c.stoppingDistance + AgentLocomotionSystem::ArrivalTolerance + 1e-4f);
    // Reaching 4 at 8 per second squared takes about 1 unit of the way, so even the 10 unit trips
    // have room for top speed.
    EXPECT_NEAR(topSpeed, 4, 1e-4f);
    if (c.autoBraking)
        EXPECT_LT(lastMovingSpeed, 1.0f) << "braked on the approach";
    else
        EXPECT_NEAR(lastMovingSpeed, 4, 1e-4f) << "full speed to the end";
    // Accelerating from rest at 8 per second squared to 4 takes half a second; the whole trip
    // cannot be shorter than the straight run at top speed.
    EXPECT_GE(frames, int((12 - c.stoppingDistance) / 4 * 60));
}

INSTANTIATE_TEST_SUITE_P(Cases, DefaultArrival,
                         ::testing::Values(ArrivalCase{"braking", 0, true}, ArrivalCase{"braking, stop at 2", 2, true},
                                           ArrivalCase{"no braking", 0, false},
                                           ArrivalCase{"no braking, stop at 2", 2, false}),
                         [](const auto& info) {
                             // gtest accepts only letters, digits and underscores in these names,
                             // so "braking, stop at 2" becomes "braking__stop_at_2".
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(DefaultLocomotion, AcceleratesAndTurnsAtItsOwnRates) {
    NavigationTestWorld w;
    Entity a = w.AddAgent({0, 0, 0}, {4, 6, 90, 0, true});  // facing +z
    w.SetDestination(a, {100, 0, 0});
    w.Frame();
    AgentBody body = w.Body(a);
    // One step from rest gives 6 / 60 = 0.1, all of it along x although the agent still faces +z:
    // the velocity does not wait for the turn.
    EXPECT_NEAR(body.Velocity.x, 6 * Step, 1e-6f);
    EXPECT_NEAR(body.Velocity.z, 0, 1e-7f);
    EXPECT_NEAR(YawDegrees(w.Transform(a).Rotation), 90 * Step, 1e-3f);
    // The position moves by the velocity already raised in this same step; with the old velocity
    // it would still be 0.
    EXPECT_NEAR(w.Transform(a).Position.x, 6 * Step * Step, 1e-7f);

    // 60 frames in all: at 1.5 degrees each the turn ends just now, while top speed came after 40
    // frames of 0.1.
    w.Frames(59);
    EXPECT_NEAR(YawDegrees(w.Transform(a).Rotation), 90, 1e-3f);  // a quarter turn in a second
    EXPECT_NEAR(math::length(w.Body(a).Velocity), 4, 1e-5f);
    w.Frames(10);
    EXPECT_NEAR(YawDegrees(w.Transform(a).Rotation), 90, 1e-3f);  // and no further
}

TEST(DefaultLocomotion, FlatAgentsMoveAndTurnInTheXYPlane) {
    NavigationTestWorld w;
    Entity a = w.AddAgent({0, 0, 5}, {2, 100, 3600, 0, false}, {0.5f, 1, AgentShapeType::Circle});
    w.SetDestination(a, {-4, 0, 9});
    // Half a second at speed 2 is 1 unit; the tolerance of 0.05 covers the first frame, which only
    // reaches 100 / 60, about 1.67.
    w.Frames(30);
    LocalTransform t = w.Transform(a);
    EXPECT_EQ(t.Position.z, 5);
    EXPECT_NEAR(t.Position.x, -1, 0.05f);
    EXPECT_NEAR(t.Position.y, 0, 1e-6f);
    // +y of the agent points along its travel, -x.
    float3 up = math::up(t.Rotation);
    EXPECT_NEAR(up.x, -1, 1e-4f);
    EXPECT_NEAR(up.z, 0, 1e-6f);
}

TEST(DefaultLocomotion, StopHaltsAtOnceAndANewDestinationStartsFromRest) {
    NavigationTestWorld w;
    Entity a = w.AddAgent({0, 0, 0});
    w.SetDestination(a, {0, 0, 50});
    w.Frames(60);
    w.em.GetComponentPtr<AgentBody>(a)->Stop();
    float3 held = w.Transform(a).Position;
    w.Frames(5);
    EXPECT_EQ(w.Transform(a).Position, held);
    // The destination outlives the stop, so staying put rests on IsStopped and not on a cleared
    // target.
    EXPECT_EQ(w.Body(a).Destination, float3(0, 0, 50));

    w.SetDestination(a, {0, 0, 50});
    w.Frame();
    // A single step's gain at acceleration 8 shows that nothing of the earlier speed was kept.
    EXPECT_NEAR(w.Body(a).Velocity.z, 8 * Step, 1e-6f);
}
