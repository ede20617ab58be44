/*
 * Taps a match scene through simulated input and checks which units appear or vanish, and how the
 * money and the log react. The usual path is to fill the options, start the scene, select a unit
 * by index on the spawner and click a world position. The balance, the unit count, the log lines
 * and the money events are then read back. Log and event counts are marked just before the click,
 * so only what the click added is compared. Units put down with PlaceInAdvance cost nothing, which
 * lets the removal tests start from an untouched balance.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Combat/UnitComponent.h"
#include "Spawning/ECS/SetOwnerToChildsCommand.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "src/MatchScene.h"

using eng::Entity;
using eng::float3;
using Lines = std::vector<std::string>;

namespace {

// Zone centres of the fixture's default zones; units placed there stand on them.
constexpr float3 PlayerZone{0, 0, -20};
constexpr float3 EnemyZone{0, 0, 20};
// Index into the list of placeable units, as SelectUnit takes it. At a price of 600, one purchase
// turns the default 1000 into 400.
constexpr int TankId = 0;  // 600
// Costs 100, so removing an own rifleman raises the default 1000 to 1100.
constexpr int RiflemanId = 1;

// Expected for a tap that reaches the battlefield and hits something, even if nothing is placed or
// removed afterwards.
const Lines TapLines{"touched", "hitted"};
// Begins with the same two lines as TapLines. Whole vectors are compared, so an extra, lost or
// reordered line fails the test.
const Lines PlacedLines{"touched", "hitted", "Task to spawn unit added", "Starting spawning entity...", "Entity spawned"};

}  // namespace

// The first two cases sit on either side of the price: 600 buys the tank and leaves 0, while 599
// buys nothing and stays 599. The sandbox starts at 0 and counts up to 600, so there the money is
// a running total of prices and not a limit.
TEST(Placement, PriceIsChargedOnlyWhenTheMoneySufficesAndSandboxAddsIt) {
    struct Case {
        const char* name;
        bool sandbox;
        int32_t money;
        int32_t moneyAfter;
        bool placed;
        Lines lines;
    };
    Lines sandboxLines = PlacedLines;
    // In a sandbox the change of owner is expected even for a unit placed in the player's own
    // zone.
    sandboxLines.push_back("Task to change owner added");
    for (const Case& c : {Case{"exact money leaves 0", false, 600, 0, true, PlacedLines},
                          Case{"one less places nothing", false, 599, 599, false, TapLines},
                          Case{"sandbox adds the price", true, 0, 600, true, sandboxLines}}) {
        SCOPED_TRACE(c.name);
        MatchScene s;
        MatchScene::Options o;
        o.sandbox = c.sandbox;
        o.money = c.money;
        s.Start(o);
        s.spawner->SelectUnit(TankId);
        // Both marks are taken after the selection, so nothing logged or reported by starting and
        // selecting is counted as an effect of the click.
        const size_t logFrom = s.log.size();
        const size_t changesFrom = s.moneyChanges.size();

        s.ClickAt(PlayerZone);

        EXPECT_EQ(s.money->money(), c.moneyAfter);
        EXPECT_EQ(s.UnitCount(), c.placed ? 1 : 0);
        EXPECT_EQ(s.LogSince(logFrom), c.lines);
        // One purchase must report exactly one change, and a refused one must report none.
        EXPECT_EQ(s.moneyChanges.size() - changesFrom, c.placed ? 1u : 0u);
        if (c.placed) {
            Entity unit = s.Units().front();
            EXPECT_NEAR(eng::math::distance(s.w.Get<eng::LocalTransform>(unit).Position, PlayerZone), 0.0f, 1e-3f);
        }
    }
}

// A unit that cannot be placed costs nothing, however it fails.
TEST(Placement, NothingIsChargedWhenTheUnitCannotBePlaced) {
    struct Case {
        const char* name;
        bool spawnerEntity;
        size_t spawnerUnits;  // of the two placeable units
        int selected;
    };
    // The first case has nothing to spawn from. In the second the rifleman is still placeable, but
    // the spawner holds a single template, so id 1 is past its end. In the third, id 5 is past
    // both lists.
    for (const Case& c : {Case{"no spawner entity", false, 2, TankId},
                          Case{"id beyond the spawner's templates", true, 1, RiflemanId},
                          Case{"id beyond the placeable units", true, 2, 5}}) {
        for (bool sandbox : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (sandbox ? ", sandbox" : ", normal level"));
            MatchScene s;
            MatchScene::Options o;
            o.sandbox = sandbox;
            o.spawnerEntity = c.spawnerEntity;
            o.spawnerUnits = c.spawnerUnits;
            s.Start(o);
            s.spawner->SelectUnit(c.selected);
            const size_t changesFrom = s.moneyChanges.size();

            s.ClickAt(PlayerZone);

            EXPECT_EQ(s.money->money(), 1000);
            // An equal balance alone could hide a charge followed by a refund; an equal number of
            // change events rules that out.
            EXPECT_EQ(s.moneyChanges.size(), changesFrom);
            EXPECT_EQ(s.UnitCount(), 0);
        }
    }
}

// A price of zero must not be mistaken for a missing unit: placing and removing still work, but
// neither may raise a money event, not even one for an amount of 0.
TEST(Placement, PriceZeroPlacesAndRemovesWithoutMovingMoney) {
    for (bool sandbox : {false, true}) {
        SCOPED_TRACE(sandbox ? "sandbox" : "normal level");
        MatchScene s;
        MatchScene::Options o;
        o.sandbox = sandbox;
        o.playingAs = CountryOwner::Usa;  // the rifleman's side, so a normal level may remove it
        o.playingAgainst = CountryOwner::Ger;
        // The list now holds the rifleman alone, so its index is 0 here and not RiflemanId. The
        // second value replaces the template's own price.
        o.units = {{"catalogue/test/Rifleman", 0}};
        s.Start(o);
        s.spawner->SelectUnit(0);
        const size_t changesFrom = s.moneyChanges.size();

        s.ClickAt(PlayerZone);
        ASSERT_EQ(s.UnitCount(), 1);
        // Aims one unit above the ground to hit the body of the rifleman just placed, so the tap
        // removes it and does not reach the zone below.
        s.ClickAt(PlayerZone + float3(0, 1, 0));

        EXPECT_EQ(s.UnitCount(), 0);
        EXPECT_EQ(s.money->money(), 1000);
        EXPECT_EQ(s.moneyChanges.size(), changesFrom);
    }
}

// Removal moves the money the opposite way to placement in both modes: 1000 + 600 = 1600 in a
// normal level, 100 - 600 = -500 in a sandbox.
TEST(Placement, RemovalRefundsInANormalLevelAndLowersTheSandboxCounter) {
    struct Case {
        const char* name;
        bool sandbox;
        int32_t money;
        int32_t moneyAfter;
    };
    // The tank was placed in advance, not bought: a sandbox counter falls below its start and
    // below zero.
    for (const Case& c : {Case{"normal level refunds", false, 1000, 1600}, Case{"sandbox lowers", true, 100, -500}}) {
        SCOPED_TRACE(c.name);
        MatchScene s;
        MatchScene::Options o;
        o.sandbox = c.sandbox;
        o.money = c.money;
        s.Start(o);
        s.PlaceInAdvance("catalogue/test/Tank", {0, 0, 0}, CountryOwner::Ger);
        std::vector<int> despawned;
        // The event carries the price as a positive number in both modes; only the effect on the
        // balance differs in sign.
        s.controller->unitDespawned.Subscribe([&](int price) { despawned.push_back(price); });

        s.ClickAt({0, 1, 0});

        EXPECT_EQ(despawned, std::vector<int>{600});
        EXPECT_EQ(s.money->money(), c.moneyAfter);
        EXPECT_EQ(s.UnitCount(), 0);
    }
}

// A unit standing on a zone is hit before the zone: the tap is about the unit, never a placement.
TEST(Placement, TapOnAUnitOverAZoneRemovesItIfOwnAndOtherwiseDoesNothing) {
    struct Case {
        const char* name;
        CountryOwner owner;
        bool removed;
    };
    // The owner passed to PlaceInAdvance decides whose unit it is, not the template: the same
    // American rifleman counts as own when it is given to Ger.
    for (const Case& c : {Case{"own unit is removed", CountryOwner::Ger, true},
                          Case{"enemy unit stays and nothing is placed", CountryOwner::Usa, false}}) {
        SCOPED_TRACE(c.name);
        MatchScene s;
        s.Start({});
        Entity standing = s.PlaceInAdvance("catalogue/test/Rifleman", PlayerZone, c.owner);
        // With a tank selected, a tap that fell through to the zone would place one and show up in
        // the count, the balance and the log.
        s.spawner->SelectUnit(TankId);
        const size_t logFrom = s.log.size();

        s.ClickAt(PlayerZone + float3(0, 1, 0));

        EXPECT_EQ(s.w.em.Exists(standing), !c.removed);
        EXPECT_EQ(s.UnitCount(), c.removed ? 0 : 1);
        EXPECT_EQ(s.money->money(), c.removed ? 1100 : 1000);
        EXPECT_EQ(s.LogSince(logFrom), TapLines);
    }
}

// Removal does not depend on a selection. The rifleman is owned by Ger, the side played by
// default, so tapping it refunds 100.
TEST(Placement, WithoutSelectionAZoneTapPlacesNothingButAnOwnUnitIsStillRemoved) {
    MatchScene s;
    s.Start({});
    s.ClickAt(PlayerZone);
    EXPECT_EQ(s.UnitCount(), 0);
    EXPECT_EQ(s.money->money(), 1000);

    s.PlaceInAdvance("catalogue/test/Rifleman", {5, 0, 0}, CountryOwner::Ger);
    s.ClickAt({5, 1, 0});
    EXPECT_EQ(s.UnitCount(), 0);
    EXPECT_EQ(s.money->money(), 1100);
}

TEST(Placement, EnemyZonePlacesOnlyInASandbox) {
    for (bool sandbox : {false, true}) {
        SCOPED_TRACE(sandbox ? "sandbox" : "normal level");
        MatchScene s;
        MatchScene::Options o;
        o.sandbox = sandbox;
        s.Start(o);
        s.spawner->SelectUnit(RiflemanId);

        s.ClickAt(EnemyZone);

        ASSERT_EQ(s.UnitCount(), sandbox ? 1 : 0);
        if (sandbox) {
            // The command is read instead of the owner, because the rifleman's template is already
            // American and its owner would look the same before and after stamping. It is still
            // there because a unit without children waits several updates.
            auto command = s.w.Get<SetOwnerToChildsCommand>(s.Units().front());
            EXPECT_EQ(command.newOwner, CountryOwner::Usa);
        }
    }
}

TEST(Placement, RemovingAVehicleRemovesItsWholeTreeAndRefundsOnce) {
    MatchScene s;
    s.Start({});
    Entity tank = s.PlaceInAdvance("catalogue/test/Tank", {0, 0, 0}, CountryOwner::Ger);
    std::vector<Entity> tree{tank};
    for (Entity part : s.w.Parts(tank)) tree.push_back(part);
    ASSERT_EQ(tree.size(), 3u);  // the hull and its two turrets
    std::vector<int> despawned;
    s.controller->unitDespawned.Subscribe([&](int price) { despawned.push_back(price); });
    const int entitiesBefore = s.w.em.EntityCount();

    s.ClickAt({0, 1, 0});

    for (Entity e : tree) EXPECT_FALSE(s.w.em.Exists(e));
    // Exactly three fewer entities means that no part was left behind and nothing outside the tree
    // was removed.
    EXPECT_EQ(s.w.em.EntityCount(), entitiesBefore - 3);
    // A single 600 shows that the turrets raise no events of their own.
    EXPECT_EQ(despawned, std::vector<int>{600});
    EXPECT_EQ(s.money->money(), 1600);
}

// The sum is 600 + 100 + 100 = 800, so the counter goes from 0 to -800. The Soviet rifleman
// belongs to neither side of the match and is cleared as well.
TEST(Placement, ClearAllInASandboxRemovesBothSidesAndLowersByTheirSum) {
    MatchScene s;
    MatchScene::Options o;
    o.sandbox = true;
    o.money = 0;
    s.Start(o);
    s.PlaceInAdvance("catalogue/test/Tank", {-10, 0, 0}, CountryOwner::Ger);
    s.PlaceInAdvance("catalogue/test/Rifleman", {10, 0, 0}, CountryOwner::Usa);
    s.PlaceInAdvance("catalogue/test/Rifleman", {0, 0, 10}, CountryOwner::Sov);  // a third side too

    s.controller->ClearAll();

    EXPECT_EQ(s.UnitCount(), 0);
    EXPECT_EQ(s.money->money(), -800);
}

// Only the own tank is refunded, 1000 + 600 = 1600; the enemy rifleman's 100 must not be added.
TEST(Placement, ClearAllInANormalLevelKeepsTheEnemy) {
    MatchScene s;
    s.Start({});
    s.PlaceInAdvance("catalogue/test/Tank", {-10, 0, 0}, CountryOwner::Ger);
    Entity enemy = s.PlaceInAdvance("catalogue/test/Rifleman", {10, 0, 0}, CountryOwner::Usa);

    s.controller->ClearAll();

    EXPECT_EQ(s.Units(), std::vector<Entity>{enemy});
    EXPECT_EQ(s.money->money(), 1600);
}

// One finger that just touched down is a tap; two fingers are a camera gesture, though a mouse
// click in the same frame still counts.
TEST(Placement, SingleNewTouchOrLeftClickTaps) {
    struct Case {
        const char* name;
        int fingers;
        bool click;
        bool placed;
    };
    for (const Case& c : {Case{"one finger", 1, false, true}, Case{"two fingers", 2, false, false},
                          Case{"two fingers and a click", 2, true, true}, Case{"nothing", 0, false, false}}) {
        SCOPED_TRACE(c.name);
        MatchScene s;
        s.Start({});
        s.spawner->SelectUnit(RiflemanId);
        // The main camera is asked after Start, once the scene is set up, for the pixel under
        // which the zone's centre lies.
        const eng::float3 pixel = IMainCamera::Main()->WorldToScreenPoint(PlayerZone);
        std::vector<eng::InputEvent> events;
        // Finger 0 lands exactly on the zone and the next one 40 pixels to its right. The first
        // alone would place a unit, so a refusal with two is due to their number.
        for (int f = 0; f < c.fingers; ++f) events.push_back(eng::InputEvent::TouchBegin(f, {pixel.x + 40.0f * f, pixel.y}));
        if (c.click) {
            // The move comes before the press, so the pointer is already over the zone when the
            // button goes down.
            events.push_back(eng::InputEvent::MouseMove({pixel.x, pixel.y}));
            events.push_back(eng::InputEvent::MouseButtonDown(0));
        }
        s.input.QueueFrame(events);
        s.Frame(1);

        EXPECT_EQ(s.UnitCount(), c.placed ? 1 : 0);
    }
}

// The interface takes the taps over it, not the battlefield behind.
TEST(Placement, TapOnTheInterfaceOverAZoneDoesNothing) {
    // The run without a panel is the control: the same click must then buy the tank, 1000 - 600 =
    // 400, which proves that the panel is what stops it.
    for (bool panel : {false, true}) {
        SCOPED_TRACE(panel ? "panel over the zone" : "no panel");
        MatchScene s;
        MatchScene::Options o;
        o.ui = true;
        o.addObjects = [panel](eng::Scene& scene) {
            if (!panel) return;
            eng::GameObject& canvas = scene.CreateObject("Canvas");
            canvas.AddScript<eng::Canvas>();
            eng::GameObject& picture = scene.CreateObject("Panel", &canvas);
            auto& rect = picture.AddScript<eng::RectTransform>();
            rect.anchorMin = {0, 0};
            rect.anchorMax = {1, 1};  // the whole screen
            picture.AddScript<eng::UiImage>();
        };
        s.Start(o);
        s.spawner->SelectUnit(TankId);
        const size_t logFrom = s.log.size();

        s.ClickAt(PlayerZone);

        EXPECT_EQ(s.UnitCount(), panel ? 0 : 1);
        EXPECT_EQ(s.money->money(), panel ? 1000 : 400);
        if (panel) {
            // Not even the two tap lines may appear: the tap has to be dropped before it is tested
            // against the battlefield.
            EXPECT_EQ(s.LogSince(logFrom), Lines{});
        }
    }
}
