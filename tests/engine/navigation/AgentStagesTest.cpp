/*
 * Checks the contract between the agent stages: what the body's own calls leave untouched, the
 * order in which the groups run, and what happens when one stage is switched off or an agent opts
 * out by tag. The order is read from the world's text description; the other stage tests run
 * frames and look at which body fields changed. Seeking fills Force and RemainingDistance, and
 * locomotion turns them into velocity and movement.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "NavigationTestWorld.h"

using namespace eng;
using namespace navtest;

TEST(AgentBody, SetDestinationAndStopKeepWhatTheyDoNotName) {
    AgentBody body;
    body.Force = {1, 0, 0};
    body.Velocity = {2, 0, 0};
    body.RemainingDistance = 7;
    body.SetDestination({5, 0, 5});
    EXPECT_FALSE(body.IsStopped);
    EXPECT_EQ(body.Destination, float3(5, 0, 5));
    EXPECT_EQ(body.Velocity, float3(2, 0, 0));  // momentum kept
    EXPECT_EQ(body.Force, float3(1, 0, 0));
    // The distance still belongs to the old destination; a new value comes only when the seeking
    // stage next runs.
    EXPECT_EQ(body.RemainingDistance, 7);

    body.Stop();
    EXPECT_TRUE(body.IsStopped);
    EXPECT_EQ(body.Velocity, float3(0.0f));
    EXPECT_EQ(body.Destination, float3(5, 0, 5));
    EXPECT_EQ(body.Force, float3(1, 0, 0));
}

TEST(AgentStages, RunInOrderInsideTheFixedStepBeforeThePhysicsRebuild) {
    NavigationTestWorld w;
    std::istringstream lines(w.world.DescribeOrder());
    std::vector<std::string> order;
    for (std::string line; std::getline(lines, line);) order.push_back(line);
    // Finds the line that equals the name once its indentation is dropped, and returns its index.
    // A missing name fails the test with the full listing and gives -1.
    auto at = [&](const std::string& name) {
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i].find_first_not_of(' ') != std::string::npos && order[i].substr(order[i].find_first_not_of(' ')) == name)
                return int(i);
        ADD_FAILURE() << name << " missing from\n" << w.world.DescribeOrder();
        return -1;
    };
    // Nesting shows as two leading spaces per level, so an indent of 4 is depth 2.
    auto depth = [&](const std::string& name) { return int(order[size_t(at(name))].find_first_not_of(' ')) / 2; };
    int fixed = at("FixedStepSimulationSystemGroup");
    int agents = at("AgentSystemGroup");
    int seeking = at("AgentSeekingSystemGroup"), pathing = at("AgentPathingSystemGroup");
    int force = at("AgentForceSystemGroup"), locomotion = at("AgentLocomotionSystemGroup");
    int physics = at("PhysicsSystemGroup");
    EXPECT_LT(fixed, agents);
    // Line order alone cannot tell a child from a later sibling; the depth shows that the agent
    // group sits directly inside the fixed step.
    EXPECT_EQ(depth("AgentSystemGroup"), depth("FixedStepSimulationSystemGroup") + 1);
    EXPECT_EQ(depth("PhysicsSystemGroup"), depth("AgentSystemGroup"));
    // A group is listed ahead of its members, so a smaller index means either an earlier stage or
    // the enclosing group.
    EXPECT_LT(agents, seeking);
    EXPECT_LT(seeking, at("AgentSeekingSystem"));
    EXPECT_LT(seeking, pathing);
    EXPECT_LT(pathing, force);
    EXPECT_LT(force, at("AgentSeparationSystem"));
    EXPECT_LT(force, locomotion);
    EXPECT_LT(locomotion, at("AgentLocomotionSystem"));
    EXPECT_LT(at("AgentLocomotionSystem"), physics);
}

TEST(AgentStages, LocomotionStageOffHoldsAgentsStillWhileSeekingGoesOn) {
    NavigationTestWorld w;
    Entity a = w.AddAgent({0, 0, 0});
    w.SetDestination(a, {3, 0, 4});
    w.Frames(10);
    LocalTransform before = w.Transform(a);
    AgentBody moving = w.Body(a);
    ASSERT_GT(math::length(moving.Velocity), 0.0f);

    w.world.GetExistingSystem<AgentLocomotionSystemGroup>()->Enabled = false;
    // The new target lies 6 units towards -z of where the agent stands, so a fresh seeking pass
    // must give distance 6 and a unit force of z = -1.
    w.SetDestination(a, {before.Position.x, 0, before.Position.z - 6});
    w.Frames(20);
    LocalTransform after = w.Transform(a);
    AgentBody held = w.Body(a);
    EXPECT_EQ(after.Position, before.Position);
    EXPECT_EQ(after.Rotation, before.Rotation);
    // Velocity is frozen rather than cleared: with locomotion off, nothing else writes it.
    EXPECT_EQ(held.Velocity, moving.Velocity);
    EXPECT_NEAR(held.RemainingDistance, 6, 1e-5f);  // seeking measured the new destination
    EXPECT_NEAR(held.Force.z, -1, 1e-6f);
}

TEST(AgentStages, DefaultStagesLeaveCustomAgentsAlone) {
    NavigationTestWorld w;
    Entity custom = w.AddAgent({0, 0, 0});
    w.em.AddComponent<AgentCustomLocomotionTag>(custom);
    Entity plain = w.AddAgent({0.2f, 0, 0});  // overlapping the custom one
    // With a destination the custom agent is not stopped, so its zero force and distance below
    // come from the tag and not from standing idle.
    w.SetDestination(custom, {0, 0, 10});
    w.SetDestination(plain, {0.2f, 0, 10});
    w.Frames(20);
    AgentBody body = w.Body(custom);
    EXPECT_EQ(body.Force, float3(0.0f));
    EXPECT_EQ(body.RemainingDistance, 0);
    EXPECT_EQ(w.Transform(custom).Position, float3(0.0f));
    // The custom agent still counts as someone to keep away from.
    EXPECT_GT(w.Transform(plain).Position.x, 0.2f);
}
