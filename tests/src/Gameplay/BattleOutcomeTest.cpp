/*
 * Checks how a battle is decided from the counts of living units. Each test starts a match scene,
 * places units, calls StartBattle and reads what the scene recorded: the counts as pairs of own
 * and enemy units, the status and the analytics events. German units are the own side here and
 * American ones the enemy. The first count runs inside StartBattle and later ones every half
 * second, so a result can come either at once or only after enough frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "Combat/DeadTag.h"
#include "Gameplay/States/PausedState.h"
#include "engine/analytics/AnalyticsService.h"
#include "Gameplay/States/PlayingState.h"
#include "src/MatchScene.h"

using eng::Entity;

namespace {

// 1/64 is a power of two, so adding it up in floating point brings no rounding and the count falls
// exactly on frame 32.
constexpr int HalfSecond = 32;  // frames of 1/64 s

}  // namespace

TEST(BattleOutcome, BattleWithoutOneSideIsDecidedInsideStartBattle) {
    struct Case {
        const char* name;
        bool own, enemy;
        GameStatus result;
        const char* reason;
    };
    // The last row settles the order of the two checks: with both counts at zero the lack of own
    // units decides, and the result is a defeat.
    for (const Case& c : {Case{"no own unit is lost", false, true, GameStatus::Defeated, "Defeated"},
                          Case{"no enemy unit is won", true, false, GameStatus::Victory, "Victory"},
                          Case{"nobody at all is lost", false, false, GameStatus::Defeated, "Defeated"}}) {
        SCOPED_TRACE(c.name);
        MatchScene s;
        s.Start({});
        if (c.own) s.PlaceInAdvance("catalogue/test/Tank", {0, 0, -80}, CountryOwner::Ger);
        if (c.enemy) s.PlaceInAdvance("catalogue/test/Rifleman", {0, 0, 80}, CountryOwner::Usa);

        s.machine->StartBattle();  // no frame in between

        EXPECT_EQ(s.status->status(), c.result);
        // StartBattle has already passed through the playing state by the time it returns; the
        // result raised within it brought the pause.
        EXPECT_EQ(s.machine->CurrentState(), s.machine->State<PausedState>());
        ASSERT_EQ(s.events.size(), 1u);
        EXPECT_EQ(s.events[0].name, "LevelEnded");
        EXPECT_EQ(std::get<std::string>(s.events[0].params.at("Reason")), c.reason);
    }
}

TEST(BattleOutcome, BothSidesWipedOutBetweenTwoCountsIsADefeat) {
    MatchScene s;
    s.Start({});
    Entity own = s.PlaceInAdvance("catalogue/test/Tank", {0, 0, -80}, CountryOwner::Ger);
    Entity enemy = s.PlaceInAdvance("catalogue/test/Rifleman", {0, 0, 80}, CountryOwner::Usa);
    int victories = 0;
    s.status->Victory.Subscribe([&] { ++victories; });
    s.machine->StartBattle();
    // Both sides are present at the first count, so no result has been raised yet.
    ASSERT_EQ(s.counts.back(), std::make_pair(1, 1));

    // The tags are added by hand, without health or a death step, so both units are gone before
    // the next count sees either of them.
    s.w.em.AddComponent<DeadTag>(own);
    s.w.em.AddComponent<DeadTag>(enemy);
    s.Frame(HalfSecond);

    EXPECT_EQ(s.counts.back(), std::make_pair(0, 0));
    EXPECT_EQ(s.status->status(), GameStatus::Defeated);
    // The status alone would not show a victory raised first and then overwritten; the subscriber
    // would.
    EXPECT_EQ(victories, 0);
}

// The count never stops: paused, at time scale 0 and after the result it comes every half second
// of real time, and no second result follows whatever it says.
TEST(BattleOutcome, ResultIsRaisedOnceWhileCountsGoOnEveryHalfSecondOfRealTime) {
    MatchScene s;
    s.Start({});
    Entity enemy = s.PlaceInAdvance("catalogue/test/Rifleman", {0, 0, 80}, CountryOwner::Usa);
    int defeats = 0, victories = 0;
    s.status->Defeated.Subscribe([&] { ++defeats; });
    s.status->Victory.Subscribe([&] { ++victories; });
    // No own unit has been placed, so the first count already ends in defeat.
    s.machine->StartBattle();
    ASSERT_EQ(s.counts.size(), 1u);
    ASSERT_EQ(defeats, 1);

    s.time.SetTimeScale(0);
    // 31 frames bring no count and the 32nd brings the second. Another 96 frames add three, which
    // makes five.
    s.Frame(HalfSecond - 1);
    EXPECT_EQ(s.counts.size(), 1u);
    s.Frame(1);
    EXPECT_EQ(s.counts.size(), 2u);
    s.Frame(3 * HalfSecond);
    EXPECT_EQ(s.counts.size(), 5u);

    // Now the counts would say victory.
    s.time.SetTimeScale(1);
    // Turns the field round after the defeat: one living own unit and no living enemy, so the next
    // two counts read (1, 0).
    s.PlaceInAdvance("catalogue/test/Tank", {0, 0, -80}, CountryOwner::Ger);
    s.w.em.AddComponent<DeadTag>(enemy);
    s.Frame(2 * HalfSecond);
    EXPECT_EQ(s.counts.back(), std::make_pair(1, 0));
    EXPECT_EQ(defeats, 1);
    EXPECT_EQ(victories, 0);
    EXPECT_EQ(s.status->status(), GameStatus::Defeated);
    EXPECT_EQ(s.events.size(), 1u);
}

TEST(BattleOutcome, DeadUnitsAndThirdSidesAreNotCounted) {
    MatchScene s;
    s.Start({});
    s.PlaceInAdvance("catalogue/test/Tank", {0, 0, -80}, CountryOwner::Ger);
    Entity wreck = s.PlaceInAdvance("catalogue/test/Tank", {20, 0, -80}, CountryOwner::Ger);
    s.PlaceInAdvance("catalogue/test/Rifleman", {0, 0, 80}, CountryOwner::Usa);
    s.PlaceInAdvance("catalogue/test/Rifleman", {20, 0, 80}, CountryOwner::Sov);
    // Tagged before the battle starts, so the very first count has to leave it out: two German
    // tanks give 1.
    s.w.em.AddComponent<DeadTag>(wreck);

    s.machine->StartBattle();

    EXPECT_EQ(s.counts.back(), std::make_pair(1, 1));
    // The Soviet unit is tallied under its own side, yet it enters neither number of the pair.
    EXPECT_EQ(s.counter->GetSideCount(CountryOwner::Sov), 1);
}

// The analytics handler subscribed at injection: it reports while the battle still runs, before
// the pause that the other listeners bring.
TEST(BattleOutcome, LevelEndedIsSentFirstWithLevelReasonAndPlayTime) {
    MatchScene s;
    MatchScene::Options o;
    o.sceneName = "Outskirts";
    s.Start(o);                 // 2 frames
    s.Frame(62);                // one second of preparation in all
    s.machine->Pause();
    s.Frame(64);                // a second paused counts too
    s.machine->Unpause();

    s.machine->StartBattle();   // no own unit: lost at once

    ASSERT_EQ(s.events.size(), 1u);
    const eng::AnalyticsEvent& e = s.events[0];
    EXPECT_EQ(e.name, "LevelEnded");
    EXPECT_EQ(e.params.size(), 3u);
    EXPECT_EQ(std::get<std::string>(e.params.at("Level")), "Outskirts");
    EXPECT_EQ(std::get<std::string>(e.params.at("Reason")), "Defeated");
    // 128 frames of 1/64 s, half of them paused, make exactly 2 seconds.
    EXPECT_FLOAT_EQ(std::get<float>(e.params.at("Play time")), 2.0f);
    // Stored in the order the level gave them.
    const std::string line = eng::AnalyticsService::ToJsonLine(e);
    const size_t level = line.find("\"Level\""), reason = line.find("\"Reason\""), time = line.find("\"Play time\"");
    // npos is the largest size_t. Once the last key is known to be found, the two comparisons
    // below also prove that the others were.
    ASSERT_NE(time, std::string::npos) << line;
    EXPECT_LT(level, reason) << line;
    EXPECT_LT(reason, time) << line;
    // The state was recorded while the event was being sent and is still the playing one; by now
    // the machine has moved on to the pause.
    EXPECT_EQ(s.stateAtEvent[0], s.machine->State<PlayingState>());
    EXPECT_EQ(s.machine->CurrentState(), s.machine->State<PausedState>());
}
