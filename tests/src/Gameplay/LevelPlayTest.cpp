#include <gtest/gtest.h>

#include <string>

#include "Spawning/ECS/SpawnZoneComponent.h"
#include "src/MatchScene.h"

namespace {

// The level scenes of content, played the way a player would: select, tap, start, watch.
struct Level {
    MatchScene s;
    explicit Level(const char* name) {
        EXPECT_TRUE(s.runtime.LoadScene(name));
        s.Frame(2);
    }
    template <class T>
    T* Find() const {
        return s.runtime.ActiveScene().FindObjectOfType<T>();
    }
    void Place(int unitId, eng::float3 at) {
        Find<UnitsSpawner>()->SelectUnit(unitId);
        s.ClickAt(at);
    }
    // Frames until the result, at most `limit`.
    int PlayToResult(int limit) {
        Find<GameStatesMachine>()->StartBattle();
        int frames = 0;
        while (Find<GameStatusHandler>()->status() == GameStatus::Playing && frames < limit) {
            s.Frame(1);
            ++frames;
        }
        return frames;
    }
};

constexpr int TwoMinutes = 120 * 64;

}  // namespace

TEST(LevelPlay, NormalLevelIsWonWithTheBudgetSpentOnATankAndAGun) {
    Level l("Level1");
    l.Place(0, {-6, 0, -20});  // the tank, 600
    l.Place(1, {6, 0, -20});   // the gun, 400
    l.Place(1, {0, 0, -16});   // no money left
    EXPECT_EQ(l.Find<MoneyHandler>()->money(), 0);

    const int frames = l.PlayToResult(TwoMinutes);

    EXPECT_LT(frames, TwoMinutes);
    EXPECT_EQ(l.Find<GameStatusHandler>()->status(), GameStatus::Victory);
    EXPECT_EQ(l.s.w.Count<SpawnZoneComponent>(), 0);
    ASSERT_EQ(l.s.events.size(), 1u);
    EXPECT_EQ(std::get<std::string>(l.s.events[0].params.at("Level")), "Level1");
    EXPECT_EQ(std::get<std::string>(l.s.events[0].params.at("Reason")), "Victory");
}

// In a sandbox the zone decides the side: American riflemen placed on the near zone fight for
// the German player, a German tank placed on the far zone for the Americans.
TEST(LevelPlay, SandboxPlacesForBothSidesAndTheZoneGivesTheOwner) {
    Level l("Sandbox");
    for (float x : {-8.0f, -4.0f, 0.0f, 4.0f, 8.0f}) l.Place(0, {x, 0, -30});
    l.Place(1, {0, 0, 30});
    EXPECT_EQ(l.Find<MoneyHandler>()->money(), 5 * 100 + 600);
    l.s.Frame(5);  // the riflemen's owner stamps come at the fifth update
    int ger = 0, usa = 0;
    for (eng::Entity unit : l.s.Units()) (l.s.OwnerOf(unit) == CountryOwner::Ger ? ger : usa) += 1;
    EXPECT_EQ(ger, 5);
    EXPECT_EQ(usa, 1);

    const int frames = l.PlayToResult(TwoMinutes);

    EXPECT_LT(frames, TwoMinutes);
    EXPECT_EQ(l.Find<GameStatusHandler>()->status(), GameStatus::Defeated);
    EXPECT_EQ(l.s.events.size(), 1u);
}
