#include <cmath>

#include "Combat/DeadTag.h"
#include "Combat/RotationComponent.h"
#include "Rotation/RotateJob.h"
#include "Combat/System/CombatSystem.h"
#include "Rotation/RotationSystem.h"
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
