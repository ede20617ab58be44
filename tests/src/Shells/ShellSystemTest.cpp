/*
 * Fires shells from templates into a small battle world and steps it frame by frame, checking
 * flight, ageing and removal. Instances are copied from their template, so a test that needs other
 * shell values changes the template before firing.
 */
#include "Combat/HealthComponent.h"
#include "Shells/ShellComponent.h"
#include "src/BattleTestWorld.h"

using eng::Entity;
using eng::float3;
namespace math = eng::math;

namespace {
Entity FireShell(BattleTestWorld& w, const std::string& name, float3 at, float yaw) {
    Entity shell = w.em.Instantiate(w.Template(name));
    w.em.SetComponentData(shell, eng::LocalTransform::FromPositionRotation(at, math::eulerDegrees({0, yaw, 0})));
    return shell;
}
}  // namespace

TEST(ShellSystem, FliesStraightAlongItsForwardAndAges) {
    BattleTestWorld w;
    Entity shell = FireShell(w, "test/shells/HighExplosive", {0, 5, 0}, 90);  // speed 60
    // Yaw 90 turns forward from +Z to +X, and 6 frames of 1/60 s at speed 60 cover 6 units.
    w.Step(6);
    auto t = w.Get<eng::LocalTransform>(shell);
    EXPECT_NEAR(t.Position.x, 6, 1e-3);
    EXPECT_NEAR(t.Position.y, 5, 1e-5);
    EXPECT_NEAR(t.Position.z, 0, 1e-4);
    EXPECT_NEAR(w.Get<ShellComponent>(shell).livingTimer, 6 * BattleTestWorld::Frame, 1e-5);
    // Destroyed once its life time (3 s) has run out.
    w.Step(160);
    // 166 frames make about 2.77 s, still under 3 s; the 20 after them reach 3.1 s.
    EXPECT_TRUE(w.em.Exists(shell));
    w.Step(20);
    EXPECT_FALSE(w.em.Exists(shell));
}

TEST(ShellSystem, ZeroLifeTimeShellIsGoneBeforeItsFirstHitTest) {
    BattleTestWorld w;
    Entity target = w.Spawn("test/units/Rifleman", {0, 0, 0}, 0, CountryOwner::Usa);
    w.Settle();
    auto shellTemplate = w.Template("test/shells/RifleBullet");
    auto values = w.Get<ShellComponent>(shellTemplate);
    values.liveTime = 0;
    values.speed = 0;
    // Must precede FireShell, which copies the template as it stands. With speed 0 the shell stays
    // inside the target, so unchanged health shows that no hit was counted before it expired.
    w.em.SetComponentData(shellTemplate, values);
    Entity shell = FireShell(w, "test/shells/RifleBullet", {0, 1, 0}, 0);  // inside the target
    w.SetPlaying(false);
    w.Step(3);
    EXPECT_FALSE(w.em.Exists(shell));
    EXPECT_EQ(w.Get<HealthComponent>(target).currentHealth, 100);
}
