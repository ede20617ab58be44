/*
 * Builds small worlds and watches the order and number of system updates. Several systems append
 * their name to a shared trace, which a test clears before the update it looks at; another
 * increments a component instead, so that skipped updates show in the data.
 */
#include <gtest/gtest.h>

#include "engine/ecs/Ecs.h"

using namespace eng;

namespace {
std::vector<std::string> trace;

struct Value {
    int v = 0;
};

struct OuterGroup : ComponentSystemGroup {};
// The struct keyword in the list declares SystemB in the enclosing namespace, which lets A name a
// system defined further down.
struct SystemA : SystemBase {
    using UpdateInGroup = OuterGroup;
    using UpdateAfter = TypeList<struct SystemB>;
    void OnUpdate() override { trace.push_back("A"); }
};
struct SystemB : SystemBase {
    using UpdateInGroup = OuterGroup;
    void OnUpdate() override { trace.push_back("B"); }
};
struct SystemC : SystemBase {
    using UpdateInGroup = OuterGroup;
    using UpdateBefore = TypeList<SystemB>;
    void OnUpdate() override { trace.push_back("C"); }
};
struct Late : SystemBase {
    static constexpr bool OrderLast = true;
    void OnUpdate() override { trace.push_back("Late"); }
};
struct Fixed : SystemBase {
    using UpdateInGroup = FixedStepSimulationSystemGroup;
    void OnUpdate() override { trace.push_back("Fixed"); }
};

// Each of the two asks to run after the other, so no order can satisfy both.
struct Loop1 : SystemBase {
    using UpdateAfter = TypeList<struct Loop2>;
};
struct Loop2 : SystemBase {
    using UpdateAfter = TypeList<Loop1>;
};

struct IncrementSystem : SystemBase {
    using UpdateInGroup = OuterGroup;
    EntityQuery query;
    void OnCreate() override { query = QueryBuilder().WithAll<Value>().Build(GetEntityManager()); }
    void OnUpdate() override {
        for (Entity e : query.ToEntityArray()) GetEntityManager().GetComponentPtr<Value>(e)->v++;
    }
};
}  // namespace

// Late is added first and C after A and B, so the order of adding cannot pass by luck: C before B
// and A after B leave only C, B, A. An update of 1/60 is one fixed step, hence a single Fixed.
TEST(SystemOrder, DeclarationsResolveWithinGroupsAndPinsHold) {
    World world;
    world.AddSystem<Late>();
    world.AddSystem<SystemA>();
    world.AddSystem<SystemB>();
    world.AddSystem<SystemC>();
    world.AddSystem<Fixed>();
    ASSERT_EQ(world.SortSystems(), "");
    trace.clear();
    world.Update(1.0f / 60);
    EXPECT_EQ(trace, (std::vector<std::string>{"Fixed", "C", "B", "A", "Late"}));
    EXPECT_EQ(world.GetExistingSystem<SystemB>(), world.GetExistingSystem(typeid(SystemB)));
}

TEST(SystemOrder, CycleIsReportedByName) {
    World world;
    world.AddSystem<Loop1>();
    world.AddSystem<Loop2>();
    std::string error = world.SortSystems();
    EXPECT_NE(error.find("Loop1"), std::string::npos) << error;
    EXPECT_NE(error.find("Loop2"), std::string::npos) << error;
}

// Value goes to 1, stays there through two updates with the group disabled, and reaches 2 once it
// is enabled again: missed updates are not made up.
TEST(SystemOrder, DisabledGroupSkipsItsSystemsAndKeepsTheirData) {
    World world;
    auto& system = world.AddSystem<IncrementSystem>();
    (void)system;
    Entity e = world.GetEntityManager().CreateEntity<Value>();
    world.Update(0.016f);
    world.GetExistingSystem<OuterGroup>()->Enabled = false;
    world.Update(0.016f);
    world.Update(0.016f);
    EXPECT_EQ(world.GetEntityManager().GetComponentData<Value>(e).v, 1);
    world.GetExistingSystem<OuterGroup>()->Enabled = true;
    world.Update(0.016f);
    EXPECT_EQ(world.GetEntityManager().GetComponentData<Value>(e).v, 2);
}

TEST(SystemOrder, FixedStepRunsZeroOrMoreTimesFromAccumulatedTime) {
    // The cases share one world because leftover time carries over from one to the next. The extra
    // 0.001 in the long frame keeps rounding from losing its third step.
    World world;
    world.AddSystem<Fixed>();
    struct Case {
        float frame;
        int steps;
    };
    // 1/120 twice makes one step; a long frame makes several.
    for (Case c : {Case{1.0f / 120, 0}, Case{1.0f / 120, 1}, Case{3.0f / 60 + 0.001f, 3}, Case{0, 0}}) {
        trace.clear();
        world.Update(c.frame);
        EXPECT_EQ(int(trace.size()), c.steps) << c.frame;
    }
}
