#include <gtest/gtest.h>

#include <string>

#include "Spawning/ECS/SpawnZoneComponent.h"
#include "src/MatchScene.h"

namespace {

// The level scenes of content, played the way a player would: select, tap, start, watch.
struct Level {
    MatchScene s;
    bool loaded = false;
    explicit Level(const char* name) {
        loaded = s.runtime.LoadScene(name);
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

// Level1's list: American rifleman 100, tank 600, self-propelled gun 450, bunker 300; a budget of 2000.
TEST(LevelPlay, NormalLevelIsWonWithItsBudgetAndRefusesWhatItCannotPay) {
    Level l("Level1");
    ASSERT_TRUE(l.loaded);
    l.Place(1, {-15, 0, -27});  // tank
    l.Place(1, {15, 0, -27});   // tank
    l.Place(2, {0, 0, -25});    // between the zones: nothing
    l.Place(2, {-9, 0, -27});   // gun
    for (float x : {8.0f, 10.0f, 12.0f}) l.Place(0, {x, 0, -22});  // riflemen: 1950 spent
    l.Place(0, {-5, 0, -22});   // 50 left: refused
    EXPECT_EQ(l.Find<MoneyHandler>()->money(), 50);
    EXPECT_EQ(l.s.UnitCount(), 6 + 6);  // the German company and ours

    const int frames = l.PlayToResult(TwoMinutes);

    EXPECT_LT(frames, TwoMinutes);
    EXPECT_EQ(l.Find<GameStatusHandler>()->status(), GameStatus::Victory);
    EXPECT_EQ(l.s.w.Count<SpawnZoneComponent>(), 0);
    ASSERT_EQ(l.s.events.size(), 1u);
    EXPECT_EQ(std::get<std::string>(l.s.events[0].params.at("Level")), "Level1");
    EXPECT_EQ(std::get<std::string>(l.s.events[0].params.at("Reason")), "Victory");
}

// In a sandbox the zone decides the side: German riflemen placed on the near zone fight for the
// American player, an American tank placed on the far zone for the Germans.
TEST(LevelPlay, SandboxPlacesForBothSidesAndTheZoneGivesTheOwner) {
    Level l("Sandbox");
    ASSERT_TRUE(l.loaded);
    for (float x : {-6.0f, -3.0f, 0.0f, 3.0f, 6.0f}) l.Place(4, {x, 0, -35});  // German riflemen, 110 each
    l.Place(1, {0, 0, 35});                                                  // an American tank, 600
    EXPECT_EQ(l.Find<MoneyHandler>()->money(), 5 * 110 + 600);
    l.s.Frame(5);  // the riflemen's owner stamps come at the fifth update
    int usa = 0, ger = 0;
    for (eng::Entity unit : l.s.Units()) (l.s.OwnerOf(unit) == CountryOwner::Usa ? usa : ger) += 1;
    EXPECT_EQ(usa, 5);
    EXPECT_EQ(ger, 1);

    const int frames = l.PlayToResult(TwoMinutes);

    EXPECT_LT(frames, TwoMinutes);
    EXPECT_EQ(l.Find<GameStatusHandler>()->status(), GameStatus::Defeated);
    EXPECT_EQ(l.s.events.size(), 1u);
}
