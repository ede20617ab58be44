#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BattleSession.h"
#include "GeneratedBattle.h"
#include "HeapCount.h"
#include "engine/ecs/JobSystem.h"

// Once a battle is under way its frames allocate nothing: every list, stream and scratch a system
// fills keeps its room from frame to frame, and what the battle will need is reserved when it
// starts. One worker and a fixed seed, so the frames are the same on every run.
TEST(SteadyBattleHeap, AWarmedUpBattleAllocatesNothingInItsFrames) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under the address sanitizer every companion copy comes from the heap, on purpose";
#endif
    eng::JobSystem::SetWorkerCount(1);
    {
        BattleSession session(BATTLE_CONTENT_DIR);
        ASSERT_TRUE(session.LoadContent().empty());
        GeneratedBattle battle;
        battle.unitsPerSide = 300;
        battle.seed = 7;
        std::string error;
        std::unique_ptr<eng::Scene> scene = battle.Build(session.Content(), error);
        ASSERT_TRUE(scene) << error;
        session.LoadScene(std::move(scene));
        session.StartBattle();
        for (int i = 0; i < 30; ++i) session.Frame();
        const uint64_t before = HeapCount::Allocations();
        for (int i = 0; i < 300; ++i) session.Frame();
        EXPECT_EQ(HeapCount::Allocations() - before, 0u);
    }
    eng::JobSystem::SetWorkerCount(0);
}
