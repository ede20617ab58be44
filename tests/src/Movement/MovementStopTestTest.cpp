/*
 * Checks MovementStopTest::ShouldStop, the choice between holding to fire and moving on, without
 * running any movement system. Each test places bodies in a BattleTestWorld, settles it so that
 * world matrices and physics bodies exist, then asks with a weapon aimed at the target. The
 * deciding unit is just a position and a forward, so no body of its own can block the line.
 */
#include <cmath>
#include <string>

#include "Combat/DeadTag.h"
#include "Combat/WeaponComponent.h"
#include "Movement/MovementStopTest.h"
#include "src/BattleTestWorld.h"

using eng::Entity;
using eng::float3;

namespace {

// A unit at the origin facing +z whose weapon reaches 10 with its muzzle 0.6 ahead and 1.4 up.
struct StopCase {
    const char* name;
    // Also sets the close range of 3, measured to the aim point: 2.7 gives sqrt(2.7^2 + 1.25^2) =
    // 2.98, which holds despite a wall, while 2.8 gives 3.07, where the wall counts.
    float targetZ;
    // Without a body the sight line meets nothing, which counts as clear.
    bool targetHasBody;
    float wallZ;     // 0: no wall
    float blockerZ;  // 0: no other unit in between
    bool targetDead;
    bool stops;
};

class StopTest : public ::testing::TestWithParam<StopCase> {
protected:
    BattleTestWorld w;

    // A null collider leaves the entity out of the physics world but still gives it a position to
    // aim at.
    Entity Body(float3 position, const eng::PhysicsCollider* collider) {
        Entity e = w.em.CreateEntity<eng::LocalTransform, eng::LocalToWorld>();
        w.em.SetComponentData(e, eng::LocalTransform::FromPosition(position));
        if (collider) w.em.AddComponentData(e, *collider);
        return e;
    }
    Entity Soldier(float3 position) {
        auto capsule = eng::PhysicsCollider::Single(eng::ColliderShape::Capsule({0, 0.9f, 0}, 0.4f, 1.8f));
        return Body(position, &capsule);
    }
    Entity Wall(float z) {
        // Centred 2 up, the box covers the heights between muzzle (1.4) and aim point (1.25), so
        // the line cannot pass over or under it.
        auto box = eng::PhysicsCollider::Single(eng::ColliderShape::Box({0, 2, 0}, {2, 2, 0.1f}));
        return Body({0, 0, z}, &box);
    }
    bool Decide(const WeaponComponent& weapon) {
        eng::ComponentLookup<eng::LocalToWorld> positions(w.em);
        eng::ComponentLookup<DeadTag> dead(w.em);
        return MovementStopTest::ShouldStop(weapon, {0, 0, 0}, {0, 0, 1}, positions, dead,
                                            &eng::GetPhysicsWorld(w.world));
    }
    static WeaponComponent Rifle(Entity target) {
        WeaponComponent weapon;
        weapon.primary = true;
        weapon.attackDistance = 10;
        weapon.spawnShellOffset = {0.6f, 1.4f};
        weapon.TargetEnemy = target;
        return weapon;
    }
};

}  // namespace

TEST_P(StopTest, HoldsOnlyWithALivingTargetInReachAndInSight) {
    const StopCase c = GetParam();
    Entity target = c.targetHasBody ? Soldier({0, 0, c.targetZ}) : Body({0, 0, c.targetZ}, nullptr);
    if (c.wallZ != 0) Wall(c.wallZ);
    if (c.blockerZ != 0) Soldier({0, 0, c.blockerZ});
    if (c.targetDead) w.em.AddComponent<DeadTag>(target);
    // Needed after the last body is placed, or the decision would read stale matrices and miss the
    // colliders.
    w.Settle();
    EXPECT_EQ(Decide(Rifle(target)), c.stops) << c.name;
}

// Reach is measured to the aim point 1.25 above the target: on level ground a reach of 10 holds
// only below sqrt(10^2 - 1.25^2) = 9.9216 horizontally.
INSTANTIATE_TEST_SUITE_P(
    Cases, StopTest,
    ::testing::Values(StopCase{"just inside reach", 9.91f, true, 0, 0, false, true},
                      StopCase{"just outside reach", 9.93f, true, 0, 0, false, false},
                      StopCase{"far away", 40, true, 0, 0, false, false},
                      StopCase{"clear line to the target", 6, true, 0, 0, false, true},
                      StopCase{"line meets nothing", 6, false, 0, 0, false, true},
                      StopCase{"wall in the way", 6, true, 3, 0, false, false},
                      StopCase{"within 3 behind a wall", 2.7f, true, 1.5f, 0, false, true},
                      StopCase{"just beyond 3 behind a wall", 2.8f, true, 1.5f, 0, false, false},
                      StopCase{"another unit in the way", 8, true, 0, 4, false, false},
                      StopCase{"dead target", 6, true, 0, 0, true, false}),
    [](const auto& info) {
        std::string n = info.param.name;
        // Test names may hold only letters, digits and underscores, so "far away" becomes
        // "far_away".
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(StopTest, AnAimPointExactlyAtTheReachIsOutOfReach) {
    Entity target = Soldier({0, 0, 7});
    w.Settle();
    WeaponComponent weapon = Rifle(target);
    // Here sqrt(7^2 + 1.25^2) is about 7.11. Reach must exceed the distance, so one float step
    // more turns the answer.
    weapon.attackDistance = eng::math::distance(float3(0), float3(0, 1.25f, 7));
    EXPECT_FALSE(Decide(weapon));
    weapon.attackDistance = std::nextafter(weapon.attackDistance, 100.0f);
    EXPECT_TRUE(Decide(weapon));
}

TEST_F(StopTest, NoTargetOrAGoneOneMeansMove) {
    Entity target = Soldier({0, 0, 5});
    w.Settle();
    EXPECT_TRUE(Decide(Rifle(target)));
    EXPECT_FALSE(Decide(Rifle(Entity::Null())));
    // With no settling afterwards, the handle is stale but not null, and must still count as no
    // target.
    w.em.DestroyEntity(target);
    EXPECT_FALSE(Decide(Rifle(target)));
}
