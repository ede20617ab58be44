/*
 * Runs the steering and locomotion jobs directly on plain structs, without a world, so each rule
 * can be checked with exact figures. Steering turns a destination into a force and a remaining
 * distance; locomotion reads these, updates velocity and hull rotation, and moves the transform.
 * Most locomotion tests change one or two figures of a standard tank, run a single step of 1/60 s
 * and compare the result with a value worked out by hand.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "Locomotion/TankLocomotionJob.h"
#include "Locomotion/TankSteeringJob.h"

using eng::float3;
namespace math = eng::math;

namespace {

// Rates are multiplied by this to give interpolation factors: 60 gives exactly 1, 30 gives 0.5 and
// 120 gives 2. The tests pick their figures accordingly.
constexpr float Step = 1.0f / 60.0f;

// One tank driving towards +z, hull facing +z, with the given figures.
struct Drive {
    eng::LocalTransform transform = eng::LocalTransform::FromPosition({0, 0, 0});
    eng::AgentBody body;
    // In order: speed, acceleration, angular speed, stopping distance and automatic braking.
    TankLocomotion locomotion{4, 8, 120, 0, true};
    eng::AgentShape shape{1, 2, eng::AgentShapeType::Cylinder};

    Drive() {
        body.SetDestination({0, 0, 100});
        // Force and distance are normally written by the steering job. Setting them by hand lets
        // the locomotion job run alone, and a test can give them values that do not fit the
        // destination.
        body.Force = {0, 0, 1};
        body.RemainingDistance = 100;
    }
    void Run(float dt = Step) { TankLocomotionJob{dt}.Execute(transform, body, locomotion, shape); }
};

float Yaw(const eng::quaternion& q) { return math::toEulerDegrees(q).y; }

}  // namespace

TEST(TankSteering, PointsStraightAtTheDestinationAndMeasuresTheDistance) {
    eng::AgentBody body;
    // Chosen for a whole-number length: 9 + 16 + 144 = 169, the square of 13. Without the height
    // the distance would be about 12.37.
    body.SetDestination({3, 4, 12});
    TankLocomotion tank{3.5f, 8, 120, 0, true};
    TankSteeringJob{}.Execute(body, tank, eng::LocalTransform::FromPosition({0, 0, 0}));
    EXPECT_NEAR(body.RemainingDistance, 13, 1e-5f);  // height difference included
    EXPECT_NEAR(body.Force.x, 3.0f / 13, 1e-6f);
    EXPECT_NEAR(body.Force.y, 4.0f / 13, 1e-6f);
    EXPECT_NEAR(body.Force.z, 12.0f / 13, 1e-6f);

    // Standing on the destination there is no direction to normalise; the force must come out as
    // zero and not as the result of a division by zero.
    TankSteeringJob{}.Execute(body, tank, eng::LocalTransform::FromPosition({3, 4, 12}));
    EXPECT_EQ(body.Force, float3(0));
    EXPECT_EQ(body.RemainingDistance, 0);

    body.Stop();
    // The field is written directly, not through SetDestination, so that the agent remains
    // stopped. If steering handled it anyway, the distance would become 50 instead of keeping its
    // earlier 0.
    body.Destination = {50, 0, 0};
    TankSteeringJob{}.Execute(body, tank, eng::LocalTransform::FromPosition({0, 0, 0}));
    EXPECT_EQ(body.RemainingDistance, 0);  // a stopped agent is left alone
}

TEST(TankLocomotion, ArrivesWithinTheStoppingDistanceAndAThousandth) {
    struct Case {
        float stoppingDistance, remaining;
        bool arrives;
    };
    // The bound is the stopping distance plus 0.001 and is inclusive: 0.001 arrives with a
    // stopping distance of 0, while 0.0011 does not.
    for (Case c : {Case{0, 0.001f, true}, Case{0, 0.0011f, false}, Case{2, 2.001f, true}, Case{2, 2.0015f, false}}) {
        Drive d;
        d.locomotion.StoppingDistance = c.stoppingDistance;
        d.body.RemainingDistance = c.remaining;
        d.body.Velocity = {0, 0, 2};
        d.Run();
        EXPECT_EQ(d.body.IsStopped, c.arrives) << c.stoppingDistance << " / " << c.remaining;
        if (c.arrives) {
            EXPECT_EQ(d.body.Velocity, float3(0));
            // Arrival clears the velocity and skips the move, but leaves the force as steering
            // wrote it.
            EXPECT_EQ(d.body.Force, float3(0, 0, 1));
            EXPECT_EQ(d.transform.Position, float3(0));
        }
    }
}

// With an acceleration factor of exactly 1 the new velocity is the desired one.
TEST(TankLocomotion, BrakesLinearlyFromAQuarterSpeedInsideTheBrakeDistance) {
    struct Case {
        bool autoBreaking;
        float remaining, speedLimit;
    };
    // The brake distance is 2 here, and the limit is 4 * (0.25 + 0.75 * remaining / 2). A
    // remaining distance of 1 gives 4 * 0.625 = 2.5, and 0.5 gives 4 * 0.4375 = 1.75. Without
    // automatic braking the full 4 applies at 1 as well.
    for (Case c : {Case{true, 1, 2.5f}, Case{true, 2, 4}, Case{true, 5, 4}, Case{true, 0.5f, 1.75f}, Case{false, 1, 4}}) {
        Drive d;
        d.locomotion.Acceleration = 60;
        d.locomotion.AutoBreaking = c.autoBreaking;
        d.body.RemainingDistance = c.remaining;
        d.Run();
        EXPECT_NEAR(d.body.Velocity.z, c.speedLimit, 1e-5f) << "remaining " << c.remaining;
    }
}

TEST(TankLocomotion, ClampsOnlyForcesLongerThanOne) {
    Drive d;
    d.body.Force = {0, 0, 3};
    d.Run();
    // The shortened force is written back to the body, not just used inside the job.
    EXPECT_EQ(d.body.Force, float3(0, 0, 1));

    Drive weak;
    weak.locomotion.Acceleration = 60;
    weak.body.Force = {0, 0, 0.5f};
    weak.Run();
    EXPECT_EQ(weak.body.Force, float3(0, 0, 0.5f));
    EXPECT_NEAR(weak.body.Velocity.z, 2, 1e-5f);  // half the force, half the speed
}

// The drive is cut while the velocity points more than 10 degrees (against the sine: about 10.05)
// to the hull's right; the hull does not turn here (AngularSpeed 0).
TEST(TankLocomotion, NoDriveWhileTheVelocityPointsWellToTheRight) {
    struct Case {
        float degreesRight;
        bool drives;
    };
    // The cases 10 and 10.1 enclose the limit: their sines are about 0.1736 and 0.1754, and 10
    // degrees in radians is 0.1745. Velocities to the left, even at 120 degrees, do not cut the
    // drive.
    for (Case c : {Case{30, false}, Case{10.1f, false}, Case{10, true}, Case{0, true}, Case{-30, true}, Case{-120, true}}) {
        Drive d;
        d.locomotion.AngularSpeed = 0;
        float a = math::radians(c.degreesRight);
        d.body.Velocity = float3(std::sin(a), 0, std::cos(a)) * 2.0f;
        const float3 before = d.body.Velocity;
        const float k = Step * d.locomotion.Acceleration;
        d.Run();
        // Cutting the drive makes the desired velocity zero, but the old one only fades: with k =
        // 8/60 a speed of 2 drops to about 1.73 in this step.
        float3 expected = before + (d.body.Force * (c.drives ? 4.0f : 0.0f) - before) * k;
        EXPECT_NEAR(d.body.Velocity.x, expected.x, 1e-5f) << c.degreesRight << " degrees";
        EXPECT_NEAR(d.body.Velocity.z, expected.z, 1e-5f) << c.degreesRight << " degrees";
    }
}

TEST(TankLocomotion, InterpolationFactorsAreNotClamped) {
    // Hull at yaw 0, velocity at yaw 30: the default 120 at 1/60 s turns twice as far, to 60.
    Drive d;
    d.body.Velocity = float3(std::sin(math::radians(30)), 0, std::cos(math::radians(30)));
    d.Run();
    EXPECT_NEAR(Yaw(d.transform.Rotation), 60, 1e-3f);

    // An acceleration factor of 2 overshoots the desired velocity by as much again.
    Drive fast;
    fast.locomotion.Acceleration = 120;
    fast.locomotion.AngularSpeed = 0;
    fast.Run();
    // From 0 towards 4 with factor 2 gives 8, above the tank's own speed figure.
    EXPECT_NEAR(fast.body.Velocity.z, 8, 1e-5f);
}

TEST(TankLocomotion, AtRestTheHullTurnsTowardsWorldForwardAndDrivesAlongTheForceAtOnce) {
    Drive d;
    d.transform.Rotation = math::eulerDegrees({0, 90, 0});
    d.body.Force = {-1, 0, 0};  // destination behind, to -x
    d.locomotion.AngularSpeed = 30;  // factor 0.5
    d.Run();
    EXPECT_NEAR(Yaw(d.transform.Rotation), 45, 1e-3f);
    // The force points away from the hull, yet the drive is not cut, because that rule looks at
    // the velocity, which is still zero. One step gives 4 * 8/60, about 0.53.
    EXPECT_NEAR(d.body.Velocity.x, -4 * Step * 8, 1e-5f);
    EXPECT_LT(d.transform.Position.x, 0.0f);
}

TEST(TankLocomotion, TurnsByShapeType) {
    const float3 velocity{-1, 1, 0};
    Drive flat;
    flat.shape.Type = eng::AgentShapeType::Circle;
    flat.locomotion.AngularSpeed = 60;  // factor 1: straight onto the heading
    flat.body.Velocity = velocity;
    flat.Run();
    float3 up = math::up(flat.transform.Rotation);  // +y along the velocity in the x-y plane
    EXPECT_NEAR(up.x, -std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(up.y, std::sqrt(0.5f), 1e-5f);

    Drive odd;
    // A type without a turning rule: the rotation must stay exactly as it was while the position
    // still changes.
    odd.shape.Type = static_cast<eng::AgentShapeType>(7);
    odd.transform.Rotation = math::eulerDegrees({0, 33, 0});
    odd.body.Velocity = velocity;
    odd.Run();
    EXPECT_EQ(odd.transform.Rotation, math::eulerDegrees({0, 33, 0}));
    EXPECT_NE(odd.transform.Position, float3(0));  // it still drives
}

TEST(TankLocomotion, StepsNoFurtherThanTheRemainingDistance) {
    Drive d;
    // This velocity points about 37 degrees to the right, so the drive is cut and the speed of 5
    // fades to about 4.33. A full step would then cover 0.072, more than the 0.05 left.
    d.body.Velocity = {3, 0, 4};
    d.body.RemainingDistance = 0.05f;
    d.Run();
    // Read after the run, because the position is moved with the new velocity. Only the step is
    // shortened; the velocity keeps its length.
    const float3 v = d.body.Velocity;
    ASSERT_GT(math::length(v) * Step, 0.05f);
    const float3 expected = v / math::length(v) * 0.05f;
    EXPECT_NEAR(d.transform.Position.x, expected.x, 1e-7f);
    EXPECT_NEAR(d.transform.Position.z, expected.z, 1e-7f);

    Drive far;
    far.body.Velocity = {0, 0, 4};
    far.Run();
    EXPECT_NEAR(far.transform.Position.z, far.body.Velocity.z * Step, 1e-7f);
}

TEST(TankLocomotion, AnAlmostStillTankDoesNotMove) {
    Drive d;
    d.body.Force = {0, 0, 0};
    // With no force the speed can only shrink from here, so it stays below 0.001, where the
    // position must not change at all.
    d.body.Velocity = {0, 0, 0.0009f};
    d.Run();
    EXPECT_LT(math::length(d.body.Velocity), 0.001f);
    EXPECT_EQ(d.transform.Position, float3(0));
}
