#include "Combat/DeadTag.h"
#include "Combat/TargetMovementComponent.h"
#include "Movement/MovementSystem.h"
#include "engine/navigation/AgentBody.h"
#include "src/BattleTestWorld.h"

using eng::Entity;
using eng::float3;

TEST(MovementSystem, HandsTheDecisionToTheAgentEveryFrame) {
    BattleTestWorld w;
    Entity unit = w.Spawn("test/motion/Rifleman", {0, 0, 0}, 0, CountryOwner::Usa);
    auto& handOver = *w.world.GetExistingSystem<MovementSystem>();

    auto body = w.Get<eng::AgentBody>(unit);
    body.Velocity = {1, 0, 0};
    body.Force = {0, 0, 1};
    body.IsStopped = true;  // as on arrival
    w.em.SetComponentData(unit, body);
    w.em.SetComponentData(unit, TargetMovementComponent{{4, 0, 9}, false});
    handOver.Update();
    body = w.Get<eng::AgentBody>(unit);
    EXPECT_FALSE(body.IsStopped);
    EXPECT_EQ(body.Destination, float3(4, 0, 9));
    EXPECT_EQ(body.Velocity, float3(1, 0, 0));  // no reset of the momentum
    EXPECT_EQ(body.Force, float3(0, 0, 1));

    w.em.SetComponentData(unit, TargetMovementComponent{{8, 0, 8}, true});
    handOver.Update();
    body = w.Get<eng::AgentBody>(unit);
    EXPECT_TRUE(body.IsStopped);
    EXPECT_EQ(body.Velocity, float3(0));  // at once, no braking
    EXPECT_EQ(body.Destination, float3(4, 0, 9));
}

TEST(MovementSystem, ADeadUnitsAgentIsStoppedEveryFrameAndItsDecisionKept) {
    BattleTestWorld w;
    Entity unit = w.Spawn("test/motion/Rifleman", {0, 0, 0}, 0, CountryOwner::Usa);
    w.em.SetComponentData(unit, TargetMovementComponent{{4, 0, 9}, false});
    w.em.AddComponent<DeadTag>(unit);
    auto& handOver = *w.world.GetExistingSystem<MovementSystem>();
    for (int frame = 0; frame < 3; ++frame) {
        auto body = w.Get<eng::AgentBody>(unit);
        body.SetDestination({1, 1, 1});  // whatever set it going
        body.Velocity = {2, 0, 0};
        w.em.SetComponentData(unit, body);
        handOver.Update();
        body = w.Get<eng::AgentBody>(unit);
        EXPECT_TRUE(body.IsStopped);
        EXPECT_EQ(body.Velocity, float3(0));
        EXPECT_EQ(body.Destination, float3(1, 1, 1));
    }
    auto move = w.Get<TargetMovementComponent>(unit);
    EXPECT_FALSE(move.isStoped);
    EXPECT_EQ(move.moveTargetPosition, float3(4, 0, 9));
}

// Decided after combat in frame N, handed over in N+1, moving in the fixed step of N+2.
TEST(MovementSystem, ADecisionMovesTheUnitTwoFramesLater) {
    BattleTestWorld w;
    Entity unit = w.Spawn("test/motion/Rifleman", {0, 0, 0}, 0, CountryOwner::Usa);
    w.Spawn("test/motion/Rifleman", {0, 0, 60}, 180, CountryOwner::Ger);
    w.Settle();

    w.Step();  // frame N: the baked stop is handed over, then the unit decides to move
    EXPECT_FALSE(w.Get<TargetMovementComponent>(unit).isStoped);
    EXPECT_EQ(w.Get<TargetMovementComponent>(unit).moveTargetPosition, float3(0, 0, 60));
    EXPECT_TRUE(w.Get<eng::AgentBody>(unit).IsStopped);

    w.Step();  // N+1: handed over after this frame's fixed step
    EXPECT_FALSE(w.Get<eng::AgentBody>(unit).IsStopped);
    EXPECT_EQ(w.Get<eng::LocalTransform>(unit).Position, float3(0));

    w.Step();  // N+2: the fixed step moves it
    EXPECT_GT(w.Get<eng::LocalTransform>(unit).Position.z, 0.0f);
}
