/*
 * Loads correct content and checks that the objects built from it match the JSON, field by field.
 * The fixture writes three templates that build on each other: a bullet, a gun that fires it, and
 * a soldier that includes the gun. One test examines the templates themselves; the other writes a
 * scene as well, loads it after the templates, and follows its references. Both take care to tell
 * a template's own objects from the copies an include makes.
 */
#include <gtest/gtest.h>

#include "TestScripts.h"
#include "engine/scene/ContentDatabase.h"
#include "engine/scene/Scene.h"

using namespace eng;
using namespace scenetest;

namespace {

// Compares with a tolerance, since positions that went through a rotation are not exact.
void ExpectNear(const float3& a, const float3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

std::string Joined(const std::vector<ContentError>& errors) {
    std::string s;
    for (const auto& e : errors) s += e.ToString() + "\n";
    return s;
}

class ContentLoad : public ::testing::Test {
protected:
    // Registers the scripts and writes the templates; each test builds its database afterwards, so
    // it can still add files. The sprite and sound files hold only a few letters, so the templates
    // have to load without decoding them.
    void SetUp() override {
        RegisterTestScripts(registry);
        content.Write("sprites/soldier.png", "png");
        content.Write("sounds/click.wav", "wav");
        content.Write("templates/shells/Bullet.json", R"({
  "name": "Bullet",
  "scripts": [ { "type": "TestShell", "speed": 80, "damage": 12.5 } ]
})");
        // Leaves out its name and sets a height of 1.5, so the tests can see the name taken from
        // the file and the position replaced by an include.
        content.Write("templates/turrets/Gun.json", R"({
  // Fields left out keep their initial values.
  "position": [0, 1.5, 0],
  "scripts": [ { "type": "TestTurretAuthoring", "attackDistance": 30,
                 "shellPrefab": { "template": "shells/Bullet" } } ]
})");
        // Sets nearly every kind of field. The muzzle and turret references point to children
        // listed further down, so they can be resolved only once the whole tree is known. The
        // turret reference goes to an object that comes from an include.
        content.Write("templates/units/Soldier.json", R"(/* A soldier carrying a gun. */
{
  "name": "Soldier",
  "rotation": [0, 90, 0],
  "scripts": [
    { "type": "TestUnitAuthoring", "price": 100, "side": "Blue", "health": 55.5,
      "weaponName": "Rifle", "spawnShellOffset": [0.5, 1.25], "aimOffset": [1, 2, 3],
      "aim": [0, 0, 90], "ranges": [1, 2.5, 4], "allies": ["Red", "Neutral"],
      "shellPrefab": { "template": "shells/Bullet" }, "vfxPrefab": null,
      "muzzle": { "object": "Soldier/Muzzle" },
      "turret": { "object": "Soldier/Gun", "script": "TestTurretAuthoring" } },
    { "type": "TestPreviewer", "enabled": false, "unitNameKey": "soldier_name",
      "unitSprite": { "sprite": "sprites/soldier.png" }, "clickSound": { "clip": "sounds/click.wav" },
      "unit": { "object": "Soldier", "script": "TestBaseUnit" } }
  ],
  "children": [
    { "name": "Muzzle", "position": [0, 1, 0.5], "active": false },
    { "include": "turrets/Gun", "position": [0, 2, 0], "scale": 2 }
  ]
})");
    }

    ScriptRegistry registry;
    TempContent content;
};

}  // namespace

TEST_F(ContentLoad, TemplateTreeRoundTrip) {
    ContentDatabase db(registry, content.Root());
    std::vector<ContentError> errors = db.LoadTemplates();
    ASSERT_TRUE(errors.empty()) << Joined(errors);

    const GameObject* bullet = db.FindTemplate("shells/Bullet");
    const GameObject* gun = db.FindTemplate("turrets/Gun");
    const GameObject* soldier = db.FindTemplate("units/Soldier");
    // Stops here if a template is missing, since all three are dereferenced below.
    ASSERT_TRUE(bullet && gun && soldier);
    EXPECT_EQ(gun->name, "Gun");  // named after the file when the file does not name it
    EXPECT_EQ(db.TemplateName(*soldier), "units/Soldier");
    // Each template after the ones it depends on.
    EXPECT_EQ(db.Templates(), (std::vector<const GameObject*>{bullet, gun, soldier}));

    auto* unit = soldier->GetScript<TestUnitAuthoring>();
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->price, 100);
    EXPECT_EQ(unit->side, TestSide::Blue);
    EXPECT_FLOAT_EQ(unit->health, 55.5f);
    EXPECT_EQ(unit->weaponName, "Rifle");
    EXPECT_FLOAT_EQ(unit->attackDistance, 10);  // not in the file: initial value
    EXPECT_EQ(unit->spawnShellOffset, float2(0.5f, 1.25f));
    EXPECT_EQ(unit->aimOffset, float3(1, 2, 3));
    // A quaternion and its negative are the same rotation, so the test asks for a dot product of 1
    // in absolute value instead of comparing components.
    EXPECT_NEAR(std::abs(math::dot(unit->aim, math::eulerDegrees({0, 0, 90}))), 1, 1e-6f);
    EXPECT_EQ(unit->ranges, (std::vector<float>{1, 2.5f, 4}));
    EXPECT_EQ(unit->allies, (std::vector<TestSide>{TestSide::Red, TestSide::Neutral}));
    // Compares both the name and the resolved root, which must be the loaded bullet itself.
    EXPECT_EQ(unit->shellPrefab, (TemplateRef{"shells/Bullet", bullet}));
    EXPECT_FALSE(unit->vfxPrefab);

    ASSERT_EQ(soldier->Children().size(), 2u);
    const GameObject& muzzle = *soldier->Children()[0];
    const GameObject& gunCopy = *soldier->Children()[1];
    EXPECT_EQ(muzzle.name, "Muzzle");
    // Inactive objects are still built and can still be referred to, as the muzzle reference
    // shows.
    EXPECT_FALSE(muzzle.ActiveSelf());
    EXPECT_EQ(unit->muzzle, &muzzle);
    // Yaw 90 turns the muzzle's +z offset to +x.
    ExpectNear(muzzle.GetTransform().GetPosition(), {0.5f, 1, 0});

    // The included gun is a copy with the include's placement, pointing at the same shell.
    EXPECT_EQ(gunCopy.name, "Gun");
    EXPECT_NE(&gunCopy, gun);
    // The include's position replaces the one in the gun's file: the height is 2, neither 1.5 nor
    // the sum 3.5.
    ExpectNear(gunCopy.GetTransform().localPosition, {0, 2, 0});
    EXPECT_FLOAT_EQ(gunCopy.GetTransform().localScale, 2);
    auto* turret = gunCopy.GetScript<TestTurretAuthoring>();
    ASSERT_NE(turret, nullptr);
    // The reference must lead to the script on the included copy, not to the one on the gun
    // template.
    EXPECT_EQ(unit->turret, turret);
    // Comes from the gun's file; the include changes placement only, so script values carry over
    // to the copy.
    EXPECT_FLOAT_EQ(turret->attackDistance, 30);
    EXPECT_EQ(turret->shellPrefab.root, bullet);
    EXPECT_EQ(gun->GetScript<TestTurretAuthoring>()->shellPrefab.root, bullet);

    auto* previewer = soldier->GetScript<TestPreviewer>();
    ASSERT_NE(previewer, nullptr);
    EXPECT_FALSE(previewer->IsEnabled());
    EXPECT_EQ(previewer->unitNameKey, "soldier_name");
    EXPECT_EQ(previewer->unitSprite.path, "sprites/soldier.png");
    EXPECT_EQ(previewer->clickSound.path, "sounds/click.wav");
    // The JSON asks for a TestBaseUnit and gets the soldier's TestUnitAuthoring, so a script is
    // also found by its base type.
    EXPECT_EQ(previewer->unit, unit);

    EXPECT_FLOAT_EQ(bullet->GetScript<TestShell>()->damage, 12.5f);
    // The catalogue's walk: every stats provider of the unit, its own first.
    EXPECT_EQ(soldier->GetScriptsInChildren<ITestStats>(true), (std::vector<ITestStats*>{unit, turret}));
}

// Covers both kinds of reference a scene can hold. An object reference leads to something inside
// the scene, while a template reference leads to the shared template, even when the scene also has
// a copy of it.
TEST_F(ContentLoad, SceneIncludesTemplatesAndRefersToTheCopies) {
    content.Write("scenes/Battle.json", R"({
  "name": "Battle",
  "objects": [
    { "name": "Spawner",
      "scripts": [ { "type": "TestSpawner",
        "availableUnits": [
          { "unit": { "template": "units/Soldier" },
            "previewer": { "template": "units/Soldier", "script": "TestPreviewer" } } ],
        // Objects further down the file are fine.
        "target": { "object": "Army/Hero" },
        "mainTurret": { "object": "Army/Hero/Gun" },
        "waypoints": [ { "object": "Army" }, null, { "template": "shells/Bullet" } ] } ] },
    { "name": "Army", "children": [
      { "include": "units/Soldier", "name": "Hero", "position": [5, 0, 0], "rotation": [0, 0, 0] } ] }
  ]
})");
    // Built after the scene file is written. Templates are then loaded before the scene, which
    // includes and refers to them.
    ContentDatabase db(registry, content.Root());
    ASSERT_TRUE(db.LoadTemplates().empty());
    EXPECT_EQ(db.SceneNames(), (std::vector<std::string>{"Battle"}));
    std::vector<ContentError> errors;
    std::unique_ptr<Scene> scene = db.LoadScene("Battle", errors);
    ASSERT_TRUE(scene) << Joined(errors);
    EXPECT_EQ(scene->Name(), "Battle");
    ASSERT_EQ(scene->Roots().size(), 2u);

    const GameObject* soldier = db.FindTemplate("units/Soldier");
    GameObject* hero = scene->Find("Army/Hero");
    ASSERT_NE(hero, nullptr);
    // The include's position applies to the root of the copy. With its zero rotation the muzzle's
    // offset (0, 1, 0.5) lands at (5, 1, 0.5); the template's yaw of 90 would have put it at (5.5,
    // 1, 0).
    ExpectNear(hero->GetTransform().GetPosition(), {5, 0, 0});
    // The include's rotation replaces the template's yaw.
    ExpectNear(hero->FindChild("Muzzle")->GetTransform().GetPosition(), {5, 1, 0.5f});
    // Scene::Find passes over the inactive muzzle, although FindChild on the hero reaches it.
    EXPECT_EQ(scene->Find("Army/Hero/Muzzle"), nullptr);  // inactive, as in the template

    auto* spawner = scene->FindObjectOfType<TestSpawner>();
    ASSERT_NE(spawner, nullptr);
    ASSERT_EQ(spawner->availableUnits.size(), 1u);
    // Must be the template's script, not the hero's copy of it, although both exist by now.
    EXPECT_EQ(spawner->availableUnits[0].unit, soldier->GetScript<TestBaseUnit>());
    EXPECT_EQ(spawner->availableUnits[0].previewer, soldier->GetScript<TestPreviewer>());
    // Army stands after the spawner in the file, so the reference is resolved after the later
    // objects exist.
    EXPECT_EQ(spawner->target, hero);
    EXPECT_EQ(spawner->mainTurret, hero->FindChild("Gun")->GetScript<TestTurretAuthoring>());
    // The null in the middle keeps its place in the list, so the template after it stays at index
    // 2.
    ASSERT_EQ(spawner->waypoints.size(), 3u);
    EXPECT_EQ(spawner->waypoints[0], scene->Find("Army"));
    EXPECT_EQ(spawner->waypoints[1], nullptr);
    EXPECT_EQ(spawner->waypoints[2], db.FindTemplate("shells/Bullet"));

    // The included soldier's own references point inside the scene's copy, not the template.
    auto* heroUnit = hero->GetScript<TestUnitAuthoring>();
    // Inside the copy these references must be moved to the copy's own parts; left alone, they
    // would lead back into the template. The shell reference below is the opposite case and still
    // names the shared bullet.
    EXPECT_EQ(heroUnit->muzzle, hero->FindChild("Muzzle"));
    EXPECT_EQ(heroUnit->turret, hero->FindChild("Gun")->GetScript<TestTurretAuthoring>());
    EXPECT_EQ(hero->GetScript<TestPreviewer>()->unit, heroUnit);
    EXPECT_EQ(heroUnit->shellPrefab.root, db.FindTemplate("shells/Bullet"));
}
