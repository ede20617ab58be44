#include <vector>

#include "Combat/DeadTag.h"
#include "Combat/HealthComponent.h"
#include "Combat/TargetMovementComponent.h"
#include "engine/navigation/Navigation.h"
#include "engine/physics/Physics.h"
#include "src/BattleTestWorld.h"

using eng::Entity;
using eng::float3;

namespace {
// A unit placed by hand, outside the battle's decisions: its agent does what the test says.
Entity PlaceByHand(BattleTestWorld& w, const char* name, float3 at, float yaw, CountryOwner side) {
    Entity e = w.Spawn(name, at, yaw, side);
    w.em.RemoveComponent<TargetMovementComponent>(e);
    return e;
}

// The bodies whose colliders a soldier's capsule (radius 0.4 around 0.9 up) touches.
std::vector<Entity> Touching(BattleTestWorld& w, Entity soldier) {
    w.world.GetExistingSystem<eng::BuildPhysicsWorldSystem>()->Rebuild();
    std::vector<eng::OverlapHit> hits;
    const float3 at = w.Get<eng::LocalTransform>(soldier).Position + float3(0, 0.9f, 0);
    eng::GetPhysicsWorld(w.world).OverlapSphere(at, 0.4f, hits);
    std::vector<Entity> out;
    for (const auto& h : hits)
        if (h.Entity != soldier) out.push_back(h.Entity);
    return out;
}
}  // namespace

// A soldier caught in a tank's hull as it is destroyed ends beside the wreck, not in it; the
// wreck stays where it died.
TEST(VehiclesAndInfantry, ARiflemanNextToADyingTankEndsOutsideTheWreck) {
    BattleTestWorld w;
    Entity tank = w.Spawn("test/motion/Tank", {0, 0, 0}, 0, CountryOwner::Ger);
    Entity rifleman = PlaceByHand(w, "test/motion/Rifleman", {10, 0, 0}, 90, CountryOwner::Usa);
    w.Settle();
    auto inside = w.Get<eng::LocalTransform>(rifleman);
    inside.Position = {1.1f, 0, 0.5f};
    w.em.SetComponentData(rifleman, inside);
    ASSERT_EQ(Touching(w, rifleman), std::vector<Entity>{tank});

    auto health = w.Get<HealthComponent>(tank);
    health.currentHealth = 0;
    w.em.SetComponentData(tank, health);
    const float3 wreckAt = w.Get<eng::LocalTransform>(tank).Position;
    w.Step(30);
    ASSERT_TRUE(w.em.HasComponent<DeadTag>(tank));
    EXPECT_TRUE(w.em.HasComponent<eng::PhysicsCollider>(tank));  // the wreck stays solid cover
    EXPECT_TRUE(Touching(w, rifleman).empty());
    EXPECT_EQ(w.Get<eng::LocalTransform>(tank).Position, wreckAt);
}

// A tank driving through the spot where a soldier stands pushes him aside at every step and
// drives on; at no step does the soldier end inside the hull.
TEST(VehiclesAndInfantry, AStoppedRiflemanPushedByADrivingTankIsNotOverrun) {
    BattleTestWorld w;
    Entity tank = PlaceByHand(w, "test/motion/Tank", {0, 0, 0}, 0, CountryOwner::Ger);
    Entity rifleman = PlaceByHand(w, "test/motion/Rifleman", {0.3f, 0, 8}, 180, CountryOwner::Ger);
    w.Settle();
    w.em.GetComponentPtr<eng::AgentBody>(tank)->SetDestination({0, 0, 20});
    bool met = false;
    for (int frame = 0; frame < 60 * 10; ++frame) {
        w.Step();
        ASSERT_TRUE(w.Get<eng::AgentBody>(rifleman).IsStopped);
        ASSERT_TRUE(Touching(w, rifleman).empty()) << "frame " << frame;
        met = met || w.Get<eng::LocalTransform>(tank).Position.z > 5;
    }
    EXPECT_TRUE(met);
    EXPECT_GT(w.Get<eng::LocalTransform>(tank).Position.z, 15);  // not held up by him
    EXPECT_GT(eng::math::distance(w.Get<eng::LocalTransform>(rifleman).Position, float3(0.3f, 0, 8)), 1.0f);
}
