#include <gtest/gtest.h>

#include "Spawning/ECS/SetOwnerToChildsCommand.h"
#include "src/MatchScene.h"

using eng::Entity;
using eng::float3;

namespace {
constexpr float3 EnemyZone{0, 0, 20};

MatchScene::Options Sandbox() {
    MatchScene::Options o;
    o.sandbox = true;
    o.playingAs = CountryOwner::Ger;
    o.playingAgainst = CountryOwner::Sov;  // neither test template's own side
    return o;
}
}  // namespace

// A unit without children never gets a child list: four updates of waiting, stamped at the fifth.
// Pausing stops the preparation group and with it the count.
TEST(OwnerStamping, UnitWithoutChildrenIsStampedAloneAtTheFifthPreparationUpdate) {
    for (int pausedFrames : {0, 10}) {
        SCOPED_TRACE(pausedFrames ? "paused in between" : "straight through");
        MatchScene s;
        s.Start(Sandbox());
        s.spawner->SelectUnit(1);  // the rifleman, an American template

        s.Press(EnemyZone);  // placed in this frame's scripts, seen by this frame's update: 1
        ASSERT_EQ(s.UnitCount(), 1);
        Entity rifleman = s.Units().front();
        s.Frame(2);  // updates 2 and 3
        if (pausedFrames) {
            s.machine->Pause();
            s.Frame(pausedFrames);
            s.machine->Unpause();
        }
        s.Frame(1);  // update 4
        EXPECT_EQ(s.OwnerOf(rifleman), CountryOwner::Usa);
        EXPECT_TRUE(s.w.em.HasComponent<SetOwnerToChildsCommand>(rifleman));

        s.Frame(1);  // update 5
        EXPECT_EQ(s.OwnerOf(rifleman), CountryOwner::Sov);
        EXPECT_FALSE(s.w.em.HasComponent<SetOwnerToChildsCommand>(rifleman));
    }
}

// The placement frame's transform update builds the child list; the next update stamps the
// vehicle and its turrets together.
TEST(OwnerStamping, VehicleAndItsTurretsAreStampedAtTheSecondUpdate) {
    MatchScene s;
    s.Start(Sandbox());
    s.spawner->SelectUnit(0);  // the tank, a German template

    s.Press(EnemyZone);
    ASSERT_EQ(s.UnitCount(), 1);
    Entity tank = s.Units().front();
    std::vector<Entity> turrets = s.w.Parts(tank);
    ASSERT_EQ(turrets.size(), 2u);
    EXPECT_EQ(s.OwnerOf(tank), CountryOwner::Ger);

    s.Frame(1);
    EXPECT_EQ(s.OwnerOf(tank), CountryOwner::Sov);
    for (Entity turret : turrets) EXPECT_EQ(s.OwnerOf(turret), CountryOwner::Sov);
    EXPECT_FALSE(s.w.em.HasComponent<SetOwnerToChildsCommand>(tank));
}

TEST(OwnerStamping, UnitPlacedJustBeforeTheBattleKeepsItsTemplateOwnerAndItsCommand) {
    MatchScene s;
    s.Start(Sandbox());
    s.PlaceInAdvance("catalogue/test/Tank", {0, 0, -20}, CountryOwner::Ger);  // so the battle is not lost at once
    s.spawner->SelectUnit(1);
    s.Press(EnemyZone);
    Entity rifleman = s.Units().back();

    s.machine->StartBattle();
    s.Frame(10);

    EXPECT_EQ(s.OwnerOf(rifleman), CountryOwner::Usa);
    EXPECT_TRUE(s.w.em.HasComponent<SetOwnerToChildsCommand>(rifleman));
}

// Direct children only; an entity without an owner is passed over, and a unit without one loses
// its command all the same.
TEST(OwnerStamping, OnlyDirectChildrenWithAnOwnerAreStamped) {
    BattleTestWorld w;
    auto make = [&](eng::Entity parent, bool owner) {
        eng::Entity e = w.em.CreateEntity();
        w.em.AddComponentData(e, eng::LocalTransform::FromPosition({0, 0, 0}));
        w.em.AddComponentData(e, eng::LocalToWorld{});
        if (owner) w.em.AddComponentData(e, OwnerComponent{CountryOwner::Ger});
        if (!parent.IsNull()) w.em.AddComponentData(e, eng::Parent{parent});
        return e;
    };
    Entity unit = make({}, true);
    Entity turret = make(unit, true);
    Entity mount = make(turret, true);  // below the turret
    Entity bare = make(unit, false);
    Entity ownerless = make({}, false);
    Entity ownerlessChild = make(ownerless, true);
    w.em.AddComponentData(unit, SetOwnerToChildsCommand{CountryOwner::Jap, 0});
    w.em.AddComponentData(ownerless, SetOwnerToChildsCommand{CountryOwner::Jap, 0});

    w.Step(2);  // the first update finds no child list yet; the second stamps

    EXPECT_EQ(w.Get<OwnerComponent>(unit).owner, CountryOwner::Jap);
    EXPECT_EQ(w.Get<OwnerComponent>(turret).owner, CountryOwner::Jap);
    EXPECT_EQ(w.Get<OwnerComponent>(mount).owner, CountryOwner::Ger);
    EXPECT_FALSE(w.em.HasComponent<OwnerComponent>(bare));
    EXPECT_EQ(w.Get<OwnerComponent>(ownerlessChild).owner, CountryOwner::Jap);
    EXPECT_EQ(w.Count<SetOwnerToChildsCommand>(), 0);
}
