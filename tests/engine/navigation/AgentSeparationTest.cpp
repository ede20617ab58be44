/*
 * Checks that agents keep apart while they walk: a huddle spreads out, a mover halts short of a
 * stopped agent, and a crowd ends in the same places on one worker or many. The tests only place
 * agents and set destinations, then judge the positions after some seconds of frames.
 */
#include <gtest/gtest.h>

#include <vector>

#include "NavigationTestWorld.h"

using namespace eng;
using namespace navtest;

namespace {
// Compares every pair by distance on the ground plane, height left out. With fewer than two agents
// the result stays 1e9, which would pass any lower bound.
float SmallestGap(const NavigationTestWorld& w, const std::vector<Entity>& agents) {
    float smallest = 1e9f;
    for (size_t i = 0; i < agents.size(); ++i)
        for (size_t j = i + 1; j < agents.size(); ++j) {
            float3 d = w.Transform(agents[i]).Position - w.Transform(agents[j]).Position;
            smallest = std::min(smallest, std::sqrt(d.x * d.x + d.z * d.z));
        }
    return smallest;
}
}  // namespace

TEST(AgentSeparation, AHuddleMarchingTogetherSpreadsOut) {
    NavigationTestWorld w;
    std::vector<Entity> squad;
    for (int i = 0; i < 6; ++i) {
        Entity a = w.AddAgent({0.05f * float(i % 3), 0, 0.05f * float(i / 3)});
        w.SetDestination(a, {0, 0, 60});
        squad.push_back(a);
    }
    w.AddAgent({0.02f, 0, 0.02f});  // one more on the same spot, staying put (stopped)
    ASSERT_LT(SmallestGap(w, squad), 0.1f);
    w.Frames(5 * 60);
    EXPECT_GT(SmallestGap(w, squad), 0.6f);  // radius 0.5 each: no more than a light overlap
    for (Entity a : squad) EXPECT_GT(w.Transform(a).Position.z, 10);
}

TEST(AgentSeparation, AnAgentDoesNotDriveIntoAStoppedOneInItsWay) {
    NavigationTestWorld w;
    Entity blocker = w.AddAgent({0, 0, 10}, {}, {1.0f, 2, AgentShapeType::Cylinder});
    Entity mover = w.AddAgent({0, 0, 0});
    // The target is the blocker's own centre, so arriving would mean standing inside it; contact
    // is at 1.0 + 0.5.
    w.SetDestination(mover, {0, 0, 10});
    w.Frames(10 * 60);
    float gap = math::distance(w.Transform(mover).Position, w.Transform(blocker).Position);
    EXPECT_GT(gap, 1.2f);  // touching is at 1.5
    EXPECT_EQ(w.Transform(blocker).Position, float3(0, 0, 10));
}

TEST(AgentSeparation, SameResultsWithOneAndManyWorkers) {
    auto run = [](int workers) {
        JobSystem::SetWorkerCount(workers);
        NavigationTestWorld w;
        std::vector<Entity> crowd;
        for (int i = 0; i < 300; ++i) {
            Entity a = w.AddAgent({float(i % 20) * 0.4f, 0, float(i / 20) * 0.4f});
            // Starts are 0.4 apart and targets are shuffled over x from 0 to 12, so the agents
            // overlap and cross, and each result depends on many neighbours.
            w.SetDestination(a, {float((i * 7) % 13), 0, 30.0f + float(i % 5)});
            crowd.push_back(a);
        }
        w.Frames(120);
        std::vector<float3> positions;
        for (Entity a : crowd) positions.push_back(w.Transform(a).Position);
        return positions;
    };
    std::vector<float3> one = run(1);
    std::vector<float3> many = run(15);
    // The worker count is shared by the whole process, so it is reset before an assertion can
    // leave the test early.
    JobSystem::SetWorkerCount(0);
    ASSERT_EQ(one.size(), many.size());
    for (size_t i = 0; i < one.size(); ++i) ASSERT_EQ(one[i], many[i]) << "agent " << i;
}
