#include <array>
#include <bit>
#include <cmath>
#include <limits>

#include "Combat/DeadTag.h"
#include "Combat/RotationComponent.h"
#include "Rotation/RotateJob.h"
#include "Combat/System/CombatSystem.h"
#include "Rotation/RotationSystem.h"
#include "engine/math/Random.h"
#include "src/BattleTestWorld.h"

using eng::Entity;
using eng::float3;
namespace math = eng::math;

namespace {
float Yaw(const eng::quaternion& q) { return math::toEulerDegrees(q).y; }
float AngleBetween(float a, float b) {
    float d = std::fabs(a - b);
    return d > 180 ? 360 - d : d;
}
}  // namespace

TEST(RotateJob, TurnsTheShortWayByAtMostOneStep) {
    struct Case {
        const char* name;
        float current, target;
        float speed;      // degrees per second; the step is speed / 10
        bool enabled;
        float expected;
    };
    const Case cases[] = {
        {"disabled", 10, 90, 100, false, 10},
        {"inside the dead band", 40, 40.09f, 100, true, 40},
        {"just outside the dead band", 40, 40.15f, 100, true, 40.15f},
        {"within a step lands on the target", 40, 45, 100, true, 45},
        {"beyond a step moves one step", 40, 80, 100, true, 50},
        {"through zero upwards", 350, 10, 1000, true, 10},
        {"through zero, one step", 350, 10, 50, true, 355},
        {"through zero downwards", 5, 340, 100, true, 355},
        {"exactly behind turns the positive way", 0, 180, 100, true, 10},
    };
    eng::EntityManager em;
    RotateJob job{0.1f, eng::ComponentLookup<eng::Parent>(em), eng::ComponentLookup<eng::LocalToWorld>(em)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entity e = em.CreateEntity<eng::LocalTransform>();
        auto transform = eng::LocalTransform::FromPositionRotation({1, 2, 3}, math::eulerDegrees({0, c.current, 0}));
        RotationComponent rotation{c.speed, 360, math::eulerDegrees({0, c.target, 0}), c.enabled};
        auto before = transform;
        job.Execute(e, transform, rotation);
        EXPECT_LT(AngleBetween(Yaw(transform.Rotation), c.expected), 2e-3f) << Yaw(transform.Rotation);
        EXPECT_EQ(transform.Position, before.Position);
        if (c.expected == c.current) {
            EXPECT_EQ(transform.Rotation, before.Rotation);
        }
        // Once on the target the dead band holds it still.
        if (c.expected == c.target) {
            auto settled = transform;
            job.Execute(e, settled, rotation);
            EXPECT_EQ(settled.Rotation, transform.Rotation);
        }
    }
}

// A run of entities shares one step cache, as the system's chunks do: entities turning left and
// right, at two speeds, by a whole step or less, or not at all, in an order that makes the cache
// change its speed and side back and forth. Each must end exactly as if it had turned alone.
TEST(RotateJob, ARunSharingItsStepTurnsEachAsAlone) {
    struct Case {
        float current, target, speed;
    };
    const Case cases[] = {
        {0, 90, 100},   // left, a whole step
        {0, -90, 100},  // right, a whole step
        {30, 120, 100}, // left again, the same step from elsewhere
        {0, 4, 100},    // less than a step
        {0, 0.05f, 100},  // inside the dead band
        {0, 90, 250},   // another speed
        {10, -80, 250}, // right at that speed
        {0, -90, 100},  // back to the first speed, right
        {0, 90, 100},   // and left
        {0, -2, 250},   // less than a step, right
    };
    eng::EntityManager em;
    RotateJob job{0.1f, eng::ComponentLookup<eng::Parent>(em), eng::ComponentLookup<eng::LocalToWorld>(em)};
    Entity e = em.CreateEntity<eng::LocalTransform>();
    RotateJob::Step shared;
    int turned = 0;
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.current << " to " << c.target << " at " << c.speed);
            const auto start = eng::LocalTransform::FromPositionRotation({0, 0, 0}, math::eulerDegrees({0, c.current, 0}));
            const RotationComponent rotation{c.speed, 360, math::eulerDegrees({0, c.target, 0}), true};
            auto alone = start, inRun = start;
            job.Execute(e, alone, rotation);
            job.TurnRoot(inRun, rotation, shared);
            using Bits = std::array<uint32_t, 4>;
            EXPECT_EQ(std::bit_cast<Bits>(inRun.Rotation), std::bit_cast<Bits>(alone.Rotation));
            turned += !(alone.Rotation == start.Rotation);
        }
    EXPECT_EQ(turned, 2 * 9);
}

// The quick form decides from a rough difference only when it is clearly clear of the dead band,
// the step and the half turn; everywhere it must give the literal turn bit for bit. Pairs are
// drawn around those edges, steep and rolled rotations, and degenerate quaternions.
TEST(RotateJob, QuickTurnAngleIsTheLiteralOneToTheBit) {
    eng::Random random(0x9e3779b9u);
    auto rotation = [&](float yaw, float pitchRange, float rollRange) {
        return math::eulerDegrees({random.NextFloat(-pitchRange, pitchRange), yaw, random.NextFloat(-rollRange, rollRange)});
    };
    auto scaled = [&](eng::quaternion q) {
        const float s = random.NextFloat(0.5f, 2.0f);
        return math::quat(q.x * s, q.y * s, q.z * s, q.w * s);
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float oddSteps[] = {0.0f, -0.0f, -2.0f, nan, inf, 59.9f, 70.0f, 0.05f};
    const float edges[] = {0, 0.1f, 0.1f + 1e-3f, 0.1f - 1e-3f, 1.5f, 3.0f, 45, 179.9f, 180, 180.1f, 359.95f};
    for (int i = 0; i < 200000; ++i) {
        const float currentYaw = random.NextFloat(0, 360);
        const float step = i % 7 == 0 ? oddSteps[random.NextUInt(0, 8)] : random.NextFloat(0, 5);
        // Near an edge, near the step, or anywhere.
        float gap;
        switch (i % 3) {
        case 0: gap = edges[random.NextUInt(0, 11)] + random.NextFloat(-0.02f, 0.02f); break;
        case 1: gap = (random.NextFloat() < 0.5f ? -1 : 1) * (step + random.NextFloat(-0.02f, 0.02f)); break;
        default: gap = random.NextFloat(-360, 360); break;
        }
        const bool steep = i % 5 == 0;
        eng::quaternion target = rotation(currentYaw + gap, steep ? 89.0f : 40.0f, 0);
        eng::quaternion current = rotation(currentYaw, steep ? 89.0f : 10.0f, steep ? 180.0f : 5.0f);
        if (i % 4 == 0) target = scaled(target);
        if (i % 6 == 0) current = scaled(current);
        float quick = 0, slow = 0;
        const bool turnsQuick = RotateJob::TurnAngle(target, current, RotateJob::StepOf(step), quick);
        const bool turns = RotateJob::TurnAngleFromHeadings(target, current, step, slow);
        ASSERT_EQ(turnsQuick, turns) << "case " << i;
        if (turns) {
            ASSERT_EQ(std::bit_cast<uint32_t>(quick), std::bit_cast<uint32_t>(slow)) << "case " << i;
        }
    }
    const eng::quaternion odd[] = {math::quat(0, 0, 0, 0), math::quat(0, 1e-20f, 0, 1e-20f), math::quat(0, 3e19f, 0, 1e19f),
                                   math::quat(nan, 0, 0, 1), math::quat(0, inf, 0, 1), math::eulerDegrees({90, 30, 0}),
                                   math::eulerDegrees({-90, 200, 10}), math::eulerDegrees({0, 180, 0})};
    for (const eng::quaternion& a : odd)
        for (const eng::quaternion& b : odd)
            for (float step : oddSteps) {
                float quick = 0, slow = 0;
                const bool turns = RotateJob::TurnAngleFromHeadings(a, b, step, slow);
                ASSERT_EQ(RotateJob::TurnAngle(a, b, RotateJob::StepOf(step), quick), turns);
                if (turns) {
                    ASSERT_EQ(std::bit_cast<uint32_t>(quick), std::bit_cast<uint32_t>(slow));
                }
            }
}

TEST(RotateJob, PitchedAimTurnsOnlyTheHeading) {
    eng::EntityManager em;
    RotateJob job{1.0f, eng::ComponentLookup<eng::Parent>(em), eng::ComponentLookup<eng::LocalToWorld>(em)};
    Entity e = em.CreateEntity<eng::LocalTransform>();
    eng::LocalTransform transform;
    RotationComponent rotation{360, 360, math::eulerDegrees({-30, 70, 0}), true};
    job.Execute(e, transform, rotation);
    float3 euler = math::toEulerDegrees(transform.Rotation);
    EXPECT_NEAR(euler.y, 70, 1e-3);
    EXPECT_NEAR(AngleBetween(euler.x, 0), 0, 1e-3);
    EXPECT_NEAR(AngleBetween(euler.z, 0), 0, 1e-3);
}

TEST(RotationSystem, TurretOnATurnedVehicleTurnsInWorldTerms) {
    BattleTestWorld w;
    Entity tank = w.Spawn("test/units/TwinTurretTank", {0, 0, 0}, 90, CountryOwner::Ger);
    Entity turret = w.Parts(tank)[0];
    w.Settle();
    auto rotation = w.Get<RotationComponent>(turret);
    rotation.targetRotation = math::eulerDegrees({0, 120, 0});
    rotation.rotationEnabled = true;
    rotation.rotationSpeed = 60;  // one degree per frame
    w.em.SetComponentData(turret, rotation);
    // Only turning: no targets to aim at, and firing would clear the flag.
    w.world.GetExistingSystem<CombatSystem>()->Enabled = false;
    w.Step(10);
    float worldYaw = Yaw(w.Get<eng::LocalToWorld>(turret).Rotation());
    EXPECT_NEAR(worldYaw, 100, 1e-2);
    EXPECT_NEAR(Yaw(w.Get<eng::LocalTransform>(turret).Rotation), 10, 1e-2);
    w.Step(40);
    EXPECT_NEAR(Yaw(w.Get<eng::LocalToWorld>(turret).Rotation()), 120, 1e-2);
}

TEST(RotationSystem, DeadOrOutsideTheBattleNothingTurns) {
    BattleTestWorld w;
    w.world.GetExistingSystem<CombatSystem>()->Enabled = false;
    Entity alive = w.Spawn("test/units/Rifleman", {0, 0, 0}, 0, CountryOwner::Usa);
    Entity dead = w.Spawn("test/units/Rifleman", {5, 0, 0}, 0, CountryOwner::Usa);
    for (Entity e : {alive, dead}) {
        auto rotation = w.Get<RotationComponent>(e);
        rotation.targetRotation = math::eulerDegrees({0, 90, 0});
        rotation.rotationEnabled = true;
        w.em.SetComponentData(e, rotation);
    }
    w.em.AddComponent<DeadTag>(dead);
    w.SetPlaying(false);
    w.Step(5);
    EXPECT_EQ(w.Get<eng::LocalTransform>(alive).Rotation, math::eulerDegrees({0, 0, 0}));
    w.SetPlaying(true);
    w.Step(5);
    EXPECT_NEAR(Yaw(w.Get<eng::LocalTransform>(alive).Rotation), 15, 1e-2);  // 180 degrees a second
    EXPECT_EQ(w.Get<eng::LocalTransform>(dead).Rotation, math::eulerDegrees({0, 0, 0}));
}
