/*
 * Checks the figures shown for a unit and its weapons, from the authored values to the display
 * structures. One test builds a rifleman and a shell by hand and reads GetStats, to pin down how
 * fractions, huge numbers and an unset shell are converted. Another copies catalogue templates,
 * edits the copy where needed, and compares what UnitPreviewer gathers from it with a table. The
 * last covers a previewer on an object without a unit.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Combat/Authorings/BaseUnit.h"
#include "Combat/Authorings/InfantryUnitAuthoring.h"
#include "Combat/Authorings/TurretAuthoring.h"
#include "Locomotion/TankLocomotionAuthoring.h"
#include "Shells/ShellAuthoring.h"
#include "Unit/Preview/UnitPreviewer.h"
#include "engine/scene/Scene.h"
#include "src/BattleTestWorld.h"

namespace {

// Used in the failure message when the number of weapons differs, so that the names show which one
// is missing or extra.
std::vector<std::string> WeaponNames(const UnitDisplayStats& stats) {
    std::vector<std::string> names;
    for (const WeaponDisplayStats& w : stats.weapons) names.push_back(w.weaponName);
    return names;
}

}  // namespace

TEST(WeaponDisplayStats, FiguresComeFromTheWeaponAndTheShellItFires) {
    struct Case {
        const char* name;
        bool shell;
        float damage, penetration;
        int32_t shownDamage, shownPenetration;
    };
    // Converting a float outside the int range is undefined in C++, so such values have to be held
    // at the limits: 1e12 gives 2147483647. The lowest int is written as -2147483647 - 1 because
    // 2147483648 does not fit an int. Fractions are dropped, not rounded: 35.7 gives 35 and -2.5
    // gives -2.
    for (const Case& c : {Case{"fractions are cut toward zero", true, 0.99f, 35.7f, 0, 35},
                          Case{"negative toward zero too", true, -2.5f, 80.0f, -2, 80},
                          Case{"beyond the int range stops at its end", true, 1e12f, -1e12f, 2147483647, -2147483647 - 1},
                          Case{"no shell template shows none", false, 0, 0, 0, 0}}) {
        SCOPED_TRACE(c.name);
        eng::Scene scene("Templates");
        eng::GameObject& shellObject = scene.CreateObject("Shell");
        auto& shell = shellObject.AddScript<ShellAuthoring>();
        shell.damage = c.damage;
        shell.penetration = c.penetration;
        auto& rifleman = scene.CreateObject("Rifleman").AddScript<InfantryUnitAuthoring>();
        rifleman.weaponName = "Rifle";
        rifleman.attackDistance = 20;
        rifleman.accuracy = 0.3f;
        rifleman.firerate = 1.5f;
        rifleman.ammoCapacity = 5;
        rifleman.reloadTime = 3;
        // The shell's damage and penetration reach the rifleman through this reference; when it is
        // left unset, both figures have to read 0.
        if (c.shell) rifleman.shellPrefab = eng::TemplateRef{"shells/Shell", &shellObject};

        const WeaponDisplayStats stats = rifleman.GetStats();

        EXPECT_EQ(stats.weaponName, "Rifle");
        EXPECT_EQ(stats.firingDistance, 20);
        EXPECT_FLOAT_EQ(stats.accuracy, 0.3f);
        EXPECT_FLOAT_EQ(stats.firerate, 1.5f);  // seconds between shots, as authored
        EXPECT_EQ(stats.ammoCapacity, 5);
        EXPECT_EQ(stats.reloadTime, 3);
        EXPECT_EQ(stats.damage, c.shownDamage);
        EXPECT_EQ(stats.penetration, c.shownPenetration);
    }
}

// Each catalogue entry as the spawn panel and the preview screen read it, with edits to this
// test's copy of the template where a case needs them.
TEST(UnitPreviewer, CatalogueFiguresOfEachKindOfUnit) {
    struct Weapon {
        std::string name;
        float distance;
        int32_t damage, penetration;
    };
    struct Case {
        const char* name;
        const char* catalogueTemplate;
        std::function<void(eng::GameObject&)> edit;
        int32_t price, health, armor;
        float speed;
        std::vector<Weapon> weapons;
        CountryOwner country;
        UnitType type;
    };
    // Calling an empty std::function throws, so rows without an edit pass this function that does
    // nothing.
    auto none = [](eng::GameObject&) {};
    // Weapons are listed in the order in which GetInfo has to return them. A row with an edit
    // changes one thing against the plain row of the same template: health 99.9 shows 99 instead
    // of 100, Speed 5.5 replaces the tank's 4, and a MainTurret switched off leaves both weapons
    // in the list.
    const std::vector<Case> cases{
        {"infantry lists its own weapon and walks at its agent's speed", "catalogue/test/Rifleman", none, 100, 100, 0,
         2.5f, {{"Rifle", 20, 30, 5}}, CountryOwner::Usa, UnitType::Infantry},
        {"health is cut toward zero", "catalogue/test/Rifleman",
         [](eng::GameObject& o) { o.GetScript<BaseUnit>()->health = 99.9f; }, 100, 99, 0, 2.5f,
         {{"Rifle", 20, 30, 5}}, CountryOwner::Usa, UnitType::Infantry},
        {"a vehicle lists its turrets, each with its own shell", "catalogue/test/Tank", none, 600, 500, 60, 4,
         {{"75mm", 35, 80, 70}, {"MG", 25, 30, 5}}, CountryOwner::Ger, UnitType::Vehicle},
        {"an inactive turret still counts", "catalogue/test/Tank",
         [](eng::GameObject& o) { o.FindChild("MainTurret")->SetActive(false); }, 600, 500, 60, 4,
         {{"75mm", 35, 80, 70}, {"MG", 25, 30, 5}}, CountryOwner::Ger, UnitType::Vehicle},
        {"tank locomotion speed comes before the agent's", "catalogue/test/Tank",
         [](eng::GameObject& o) { o.GetScript<TankLocomotionAuthoring>()->Speed = 5.5f; }, 600, 500, 60, 5.5f,
         {{"75mm", 35, 80, 70}, {"MG", 25, 30, 5}}, CountryOwner::Ger, UnitType::Vehicle},
        {"a self-propelled gun carries its gun itself", "catalogue/test/AssaultGun", none, 400, 300, 40, 3,
         {{"Howitzer", 40, 60, 50}}, CountryOwner::Ger, UnitType::Vehicle},
        {"a structure without agent or locomotion does not move", "catalogue/test/Bunker", none, 300, 800, 80, 0,
         {{"45mm", 30, 60, 50}}, CountryOwner::Sov, UnitType::DefensiveStructure},
    };
    // One world serves all rows, so a change to a template itself could show in the rows after it.
    BattleTestWorld w;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const eng::GameObject* root = w.content->FindTemplate(c.catalogueTemplate);
        ASSERT_NE(root, nullptr) << w.TestContentErrors();
        eng::Scene scene("Copies");
        eng::GameObject& copy = scene.Instantiate(*root);
        c.edit(copy);
        UnitPreviewer* previewer = copy.GetScript<UnitPreviewer>();
        ASSERT_NE(previewer, nullptr);

        const UnitDisplayStats stats = previewer->GetInfo();

        EXPECT_EQ(stats.unitNameKey, previewer->unitNameKey);
        EXPECT_EQ(stats.unitDescKey, previewer->unitDescriptionKey);
        EXPECT_EQ(stats.unitPrice, c.price);
        EXPECT_EQ(stats.unitHealth, c.health);
        EXPECT_EQ(stats.unitArmor, c.armor);
        EXPECT_FLOAT_EQ(stats.unitSpeed, c.speed);
        // Has to stop on a mismatch, since the loop below indexes stats.weapons by the expected
        // count.
        ASSERT_EQ(stats.weapons.size(), c.weapons.size()) << testing::PrintToString(WeaponNames(stats));
        for (size_t i = 0; i < c.weapons.size(); ++i) {
            EXPECT_EQ(stats.weapons[i].weaponName, c.weapons[i].name);
            EXPECT_EQ(stats.weapons[i].firingDistance, c.weapons[i].distance);
            EXPECT_EQ(stats.weapons[i].damage, c.weapons[i].damage);
            EXPECT_EQ(stats.weapons[i].penetration, c.weapons[i].penetration);
        }
        EXPECT_EQ(previewer->GetCountry(), c.country);
        EXPECT_EQ(previewer->GetUnitType(), c.type);
    }
}

// The object is given nothing but the previewer, so there is no unit to ask: the name key still
// comes through, the price is 0, the weapon list is empty, and country and type are Unknown.
TEST(UnitPreviewer, EntryWithoutAUnitGivesEmptyFigures) {
    eng::Scene scene("Copies");
    auto& previewer = scene.CreateObject("Lonely").AddScript<UnitPreviewer>();
    previewer.unitNameKey = "Nobody";
    const UnitDisplayStats stats = previewer.GetInfo();
    EXPECT_EQ(stats.unitNameKey, "Nobody");
    EXPECT_EQ(stats.unitPrice, 0);
    EXPECT_TRUE(stats.weapons.empty());
    EXPECT_EQ(previewer.GetCountry(), CountryOwner::Unknown);
    EXPECT_EQ(previewer.GetUnitType(), UnitType::Unknown);
}
