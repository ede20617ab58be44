/*
 * Checks tank locomotion inside a battle test world. The first test bakes an authoring script and
 * looks at the components and warnings that result; the others spawn a tank, give its agent body a
 * destination, step the world and read body and transform back. Disabling the locomotion group
 * separates the two stages: steering goes on writing force and distance while the transform stays
 * put.
 */
#include "Combat/TargetMovementComponent.h"
#include "Locomotion/TankLocomotion.h"
#include "Locomotion/TankLocomotionAuthoring.h"
#include "engine/navigation/Navigation.h"
#include "engine/scene/Scene.h"
#include "src/BattleTestWorld.h"

using eng::Entity;
using eng::float3;

TEST(TankLocomotionBaking, CopiesTheFiguresAndTakesTheAgentOffTheDefaults) {
    TankLocomotionAuthoring defaults;
    EXPECT_EQ(defaults.Speed, 3.5f);
    EXPECT_EQ(defaults.Acceleration, 8);
    EXPECT_EQ(defaults.AngularSpeed, 120);
    EXPECT_EQ(defaults.StoppingDistance, 0);
    EXPECT_TRUE(defaults.AutoBreaking);

    BattleTestWorld w;
    Entity tank = w.Template("test/motion/Tank");
    auto figures = w.Get<TankLocomotion>(tank);
    EXPECT_EQ(figures.Speed, 4);
    EXPECT_EQ(figures.Acceleration, 8);
    EXPECT_EQ(figures.AngularSpeed, 6);  // a rate, not converted to radians
    EXPECT_EQ(figures.StoppingDistance, 0);
    EXPECT_TRUE(figures.AutoBreaking);
    EXPECT_TRUE(w.em.HasComponent<eng::AgentCustomLocomotionTag>(tank));
    EXPECT_EQ(w.Get<eng::AgentShape>(tank).Radius, 2);
    EXPECT_TRUE(w.baking->Warnings().empty());

    // An object with the authoring script but no navigation agent still bakes, and leaves one
    // warning that names what it lacks.
    eng::Scene scene("templates");
    eng::GameObject& bare = scene.CreateObject("Bare");
    bare.AddScript<TankLocomotionAuthoring>();
    w.baking->BakeTemplate(bare);
    ASSERT_EQ(w.baking->Warnings().size(), 1u);
    EXPECT_NE(w.baking->Warnings()[0].find("NavigationAgent"), std::string::npos) << w.baking->Warnings()[0];
}

namespace {
// A tank placed by hand, outside the battle's decisions.
Entity PlaceTank(BattleTestWorld& w, float3 at) {
    Entity tank = w.Spawn("test/motion/Tank", at, 0, CountryOwner::Ger);
    w.em.RemoveComponent<TargetMovementComponent>(tank);  // no movement orders for this one
    return tank;
}
}  // namespace

TEST(TankLocomotionStages, DrivesToItsDestinationTurningTheHullAndStops) {
    BattleTestWorld w;
    Entity tank = PlaceTank(w, {0, 0, 0});
    w.em.GetComponentPtr<eng::AgentBody>(tank)->SetDestination({20, 0, 0});
    float top = 0;
    int frames = 0;
    // Capped at 1800 steps, so a tank that never arrives fails the assertion below instead of
    // looping forever.
    for (; frames < 60 * 30 && !w.Get<eng::AgentBody>(tank).IsStopped; ++frames) {
        w.Step();
        top = std::max(top, eng::math::length(w.Get<eng::AgentBody>(tank).Velocity));
    }
    ASSERT_TRUE(w.Get<eng::AgentBody>(tank).IsStopped);
    auto t = w.Get<eng::LocalTransform>(tank);
    EXPECT_NEAR(t.Position.x, 20, 0.01f);
    EXPECT_NEAR(t.Position.z, 0, 0.5f);
    // Yaw 0 faces +z, so travel along +x means a yaw of 90.
    EXPECT_NEAR(eng::math::toEulerDegrees(t.Rotation).y, 90, 5.0f);  // hull along the travel
    EXPECT_LE(top, 4.0f + 1e-3f);
}

TEST(TankLocomotionStages, WithTheLocomotionStageOffSteeringGoesOnAndNothingMoves) {
    BattleTestWorld w;
    Entity tank = PlaceTank(w, {0, 0, 0});
    w.em.GetComponentPtr<eng::AgentBody>(tank)->SetDestination({0, 0, 30});
    // The tank is brought into motion first, so that holding its position later is due to the
    // disabled stage and not to a standing start.
    w.Step(20);
    auto before = w.Get<eng::LocalTransform>(tank);
    ASSERT_GT(before.Position.z, 0.5f);

    w.world.GetExistingSystem<eng::AgentLocomotionSystemGroup>()->Enabled = false;  // paused
    // The new destination lies 10 to the side at the same z. Fresh steering must therefore give a
    // force along +x and a distance of 10, while values left from the old course would point along
    // +z.
    w.em.GetComponentPtr<eng::AgentBody>(tank)->SetDestination({10, 0, before.Position.z});
    w.Step(10);
    auto after = w.Get<eng::LocalTransform>(tank);
    auto body = w.Get<eng::AgentBody>(tank);
    // Compared exactly: even a small drift over the ten steps would fail.
    EXPECT_EQ(after.Position, before.Position);
    EXPECT_EQ(after.Rotation, before.Rotation);
    EXPECT_NEAR(body.RemainingDistance, 10, 1e-4f);
    EXPECT_NEAR(body.Force.x, 1, 1e-5f);
}
