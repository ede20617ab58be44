/*
 * Checks scene objects as plain data, without a runtime or frames: transform arithmetic along the
 * parent chain, searches by name, path and type, instantiation, and script type information. Each
 * test builds its tree in code and compares the results with placements, labels or object
 * addresses worked out in advance. Instantiation gets the closest look, since a copy has to point
 * at its own parts wherever the original pointed at its parts, and keep other references as they
 * were.
 */
#include <gtest/gtest.h>

#include "TestScripts.h"
#include "engine/scene/Scene.h"

using namespace eng;
using namespace scenetest;

namespace {

void ExpectNear(const float3& a, const float3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

// A quaternion and its negative describe the same rotation, so the sign of the dot product is
// dropped. The dot product is the cosine of half the angle between the two, so the 1e-5 tolerance
// lets through about half a degree.
void ExpectSameRotation(const quaternion& a, const quaternion& b) {
    EXPECT_NEAR(std::abs(math::dot(a, b)), 1.0f, 1e-5f);
}

std::vector<std::string> Labels(const std::vector<TestTag*>& tags) {
    std::vector<std::string> out;
    for (TestTag* t : tags) out.push_back(t->label);
    return out;
}

}  // namespace

TEST(Transform, WorldPlacementFollowsTheParentChain) {
    Scene scene;
    GameObject& parent = scene.CreateObject("Parent");
    parent.GetTransform().localPosition = {1, 2, 3};
    parent.GetTransform().localRotation = math::eulerDegrees({0, 90, 0});
    parent.GetTransform().localScale = 2;
    GameObject& child = scene.CreateObject("Child", &parent);
    // The offset turns to (0, 0, -1), doubles to (0, 0, -2) and is added to (1, 2, 3), giving the
    // (1, 2, 1) expected below.
    child.GetTransform().localPosition = {1, 0, 0};
    child.GetTransform().localRotation = math::eulerDegrees({0, 90, 0});

    // Yaw 90 turns +x to -z; the parent's scale doubles the offset.
    ExpectNear(child.GetTransform().GetPosition(), {1, 2, 1});
    ExpectSameRotation(child.GetTransform().GetRotation(), math::eulerDegrees({0, 180, 0}));
    EXPECT_FLOAT_EQ(child.GetTransform().GetScale(), 2);
    ExpectNear(child.GetTransform().Forward(), {0, 0, -1});

    // SetPosition takes a world position and has to undo the parent: (5, 6, 7) less (1, 2, 3) is
    // (4, 4, 4), halved to (2, 2, 2), and turned back by the yaw to a local (-2, 2, 2).
    child.GetTransform().SetPosition({5, 6, 7});
    ExpectNear(child.GetTransform().GetPosition(), {5, 6, 7});
    child.GetTransform().SetRotation(math::eulerDegrees({10, 20, 30}));
    ExpectSameRotation(child.GetTransform().GetRotation(), math::eulerDegrees({10, 20, 30}));

    // Re-parenting keeps the world placement by default, the local one on request.
    ASSERT_TRUE(child.GetTransform().SetParent(nullptr));
    EXPECT_EQ(child.Parent(), nullptr);
    EXPECT_EQ(scene.Roots().size(), 2u);
    ExpectNear(child.GetTransform().GetPosition(), {5, 6, 7});
    // With no parent left to double it, the child's own scale has to become 1 * 2 to keep its
    // world size.
    EXPECT_FLOAT_EQ(child.GetTransform().localScale, 2);
    ASSERT_TRUE(child.GetTransform().SetParent(&parent.GetTransform(), false));
    // The same numbers are now local to the parent, so the child has moved in the world.
    ExpectNear(child.GetTransform().localPosition, {5, 6, 7});
    EXPECT_EQ(parent.GetTransform().ChildCount(), 1);

    // An object cannot go under its own descendant.
    EXPECT_FALSE(parent.GetTransform().SetParent(&child.GetTransform()));
    EXPECT_EQ(child.Parent(), &parent);

    GameObject& turned = scene.CreateObject("Turned");
    turned.GetTransform().Rotate({0, 90, 0});
    // About the world's x axis this turn would change nothing, because the yaw has already brought
    // forward onto +x, and the result would be (1, 0, 0).
    turned.GetTransform().Rotate({90, 0, 0});
    // The second turn is about the object's own (already yawed) x axis: forward ends up down.
    ExpectNear(turned.GetTransform().Forward(), {0, -1, 0});
}

class Hierarchy : public ::testing::Test {
protected:
    // Root [r]
    //   C1 (inactive) [c1]
    //     C1a [c1a]
    //   C2 [c2a, c2b]
    //     C2a (inactive) [c2x]
    //   C3 [c3, disabled]
    void SetUp() override {
        root = &scene.CreateObject("Root");
        root->AddScript<TestTag>("r");
        c1 = &scene.CreateObject("C1", root);
        c1->SetActive(false);
        c1->AddScript<TestTag>("c1");
        scene.CreateObject("C1a", c1).AddScript<TestTag>("c1a");
        GameObject& c2 = scene.CreateObject("C2", root);
        c2.AddScript<TestTag>("c2a");
        c2.AddScript<TestShell>();
        c2.AddScript<TestTag>("c2b");
        GameObject& c2a = scene.CreateObject("C2a", &c2);
        c2a.SetActive(false);
        c2a.AddScript<TestTag>("c2x");
        GameObject& c3 = scene.CreateObject("C3", root);
        c3.AddScript<TestTag>("c3").SetEnabled(false);
    }

    // Owns the objects; the pointers below only point into it and are valid as long as it is.
    Scene scene{"Test"};
    GameObject* root = nullptr;
    GameObject* c1 = nullptr;
};

TEST_F(Hierarchy, ScriptsInChildrenComeInDepthFirstPreOrder) {
    EXPECT_EQ(Labels(root->GetScriptsInChildren<TestTag>(true)),
              (std::vector<std::string>{"r", "c1", "c1a", "c2a", "c2b", "c2x", "c3"}));
    // Inactive objects drop out with their subtrees; a disabled script stays.
    EXPECT_EQ(Labels(root->GetScriptsInChildren<TestTag>(false)), (std::vector<std::string>{"r", "c2a", "c2b", "c3"}));
    // The object searched from counts too: C1 is inactive, so the active-only search finds
    // nothing, even in C1a, which is active itself.
    EXPECT_TRUE(c1->GetScriptsInChildren<TestTag>(false).empty());
    EXPECT_EQ(Labels(c1->GetScriptsInChildren<TestTag>(true)), (std::vector<std::string>{"c1", "c1a"}));
    EXPECT_EQ(Labels(root->FindChild("C2")->GetScripts<TestTag>()), (std::vector<std::string>{"c2a", "c2b"}));
}

TEST_F(Hierarchy, FindSkipsInactiveObjects) {
    EXPECT_EQ(scene.Find("C2"), root->FindChild("C2"));
    EXPECT_EQ(scene.Find("Root/C2"), root->FindChild("C2"));
    // C1a is active itself but its parent is not, and Find goes by the whole chain.
    EXPECT_EQ(scene.Find("C1a"), nullptr);
    EXPECT_EQ(scene.Find("Root/C2/C2a"), nullptr);
    EXPECT_NE(root->FindChild("C2/C2a"), nullptr);  // a transform lookup sees inactive children
    EXPECT_EQ(scene.FindObjectOfType<TestShell>(), root->FindChild("C2")->GetScript<TestShell>());
    EXPECT_EQ(scene.FindObjectOfType<TestTag>()->label, "r");
    EXPECT_FALSE(root->FindChild("C1/C1a")->ActiveInHierarchy());
    EXPECT_TRUE(root->FindChild("C1/C1a")->ActiveSelf());
}

TEST(Instantiate, CopyPointsInternalReferencesAtTheCopies) {
    Scene templates("Templates"), scene("Battle");
    GameObject& shell = templates.CreateObject("Shell");
    GameObject& outside = templates.CreateObject("Outside");
    TestUnitAuthoring& outsideUnit = outside.AddScript<TestUnitAuthoring>();

    GameObject& tank = templates.CreateObject("Tank");
    // Off, so that the copy shows whether the active flag is carried over; the gun script is
    // switched off below for the same reason.
    tank.SetActive(false);
    TestSpawner& spawner = tank.AddScript<TestSpawner>();
    GameObject& turret = templates.CreateObject("Turret", &tank);
    turret.GetTransform().localPosition = {0, 2, 0};
    TestTurretAuthoring& gun = turret.AddScript<TestTurretAuthoring>();
    gun.attackDistance = 42;
    gun.shellPrefab = TemplateRef{"shells/Shell", &shell};
    gun.SetEnabled(false);
    TestUnitAuthoring& crew = turret.AddScript<TestUnitAuthoring>();
    crew.weaponName = "Coax";
    crew.ranges = {1, 2};
    crew.muzzle = &turret;
    crew.turret = &gun;
    TestPreviewer& previewer = turret.AddScript<TestPreviewer>();
    previewer.unit = &crew;
    spawner.target = &turret;
    spawner.mainTurret = &gun;
    // Three cases in one list: an object inside the copied tree, one outside it, and null. The
    // copy must hold the turret's copy, the same outside object, and null.
    spawner.waypoints = {&turret, &outside, nullptr};
    spawner.availableUnits = {{&crew, &previewer}, {&outsideUnit, nullptr}};
    spawner.currentSelectedUnit = 3;

    GameObject& copy = scene.Instantiate(tank, {10, 0, 0}, math::eulerDegrees({0, 90, 0}));
    ASSERT_EQ(copy.Children().size(), 1u);
    GameObject& turretCopy = *copy.Children()[0];
    EXPECT_EQ(&copy.GetScene(), &scene);
    EXPECT_FALSE(copy.ActiveSelf());
    // The turret's offset lies along y, the axis of the yaw, so turning the root leaves it as (10,
    // 0, 0) + (0, 2, 0).
    ExpectNear(turretCopy.GetTransform().GetPosition(), {10, 2, 0});

    auto* spawnerCopy = copy.GetScript<TestSpawner>();
    auto* gunCopy = turretCopy.GetScript<TestTurretAuthoring>();
    auto* crewCopy = turretCopy.GetScript<TestUnitAuthoring>();
    auto* previewerCopy = turretCopy.GetScript<TestPreviewer>();
    ASSERT_TRUE(spawnerCopy && gunCopy && crewCopy && previewerCopy);
    EXPECT_NE(spawnerCopy, &spawner);
    EXPECT_EQ(&spawnerCopy->GetGameObject(), &copy);
    EXPECT_EQ(spawnerCopy->currentSelectedUnit, 3);  // the whole script is copied, not only its fields

    EXPECT_EQ(spawnerCopy->target, &turretCopy);
    EXPECT_EQ(spawnerCopy->mainTurret, gunCopy);
    EXPECT_EQ(spawnerCopy->waypoints, (std::vector<GameObject*>{&turretCopy, &outside, nullptr}));
    ASSERT_EQ(spawnerCopy->availableUnits.size(), 2u);
    EXPECT_EQ(spawnerCopy->availableUnits[0].unit, crewCopy);
    EXPECT_EQ(spawnerCopy->availableUnits[0].previewer, previewerCopy);
    EXPECT_EQ(spawnerCopy->availableUnits[1].unit, &outsideUnit);
    EXPECT_EQ(crewCopy->muzzle, &turretCopy);
    EXPECT_EQ(crewCopy->turret, gunCopy);
    EXPECT_EQ(previewerCopy->unit, crewCopy);
    EXPECT_EQ(crewCopy->weaponName, "Coax");
    EXPECT_EQ(crewCopy->ranges, (std::vector<float>{1, 2}));
    EXPECT_FLOAT_EQ(gunCopy->attackDistance, 42);
    EXPECT_FALSE(gunCopy->IsEnabled());
    EXPECT_EQ(gunCopy->shellPrefab.root, &shell);  // templates are assets, never remapped

    // The original is untouched.
    EXPECT_EQ(spawner.target, &turret);
    EXPECT_EQ(spawner.availableUnits[0].unit, &crew);
    EXPECT_EQ(crew.turret, &gun);
}

TEST(Instantiate, IntoItsOwnSubtree) {
    Scene scene;
    GameObject& root = scene.CreateObject("Root");
    GameObject& child = scene.CreateObject("Child", &root);
    child.GetTransform().localPosition = {1, 0, 0};
    TestUnitAuthoring& unit = root.AddScript<TestUnitAuthoring>();
    unit.muzzle = &child;

    // The new parent is part of the tree being copied. The copy must hold the tree as it was
    // before the call, or it would take in itself.
    GameObject& copy = scene.Instantiate(root, &child);
    EXPECT_EQ(copy.Parent(), &child);
    ASSERT_EQ(copy.Children().size(), 1u);
    EXPECT_TRUE(copy.Children()[0]->Children().empty());
    EXPECT_EQ(copy.GetScript<TestUnitAuthoring>()->muzzle, copy.Children()[0].get());
    // The copy's root lands on the child at x = 1, and its own child adds another 1.
    ExpectNear(copy.Children()[0]->GetTransform().GetPosition(), {2, 0, 0});
    EXPECT_EQ(root.GetScriptsInChildren<TestUnitAuthoring>().size(), 2u);
}

TEST(Scripts, BaseTypesAndInterfacesFindDerivedScripts) {
    Scene scene;
    GameObject& o = scene.CreateObject("Unit");
    TestUnitAuthoring& unit = o.AddScript<TestUnitAuthoring>();
    GameObject& turret = scene.CreateObject("Turret", &o);
    TestTurretAuthoring& gun = turret.AddScript<TestTurretAuthoring>();

    EXPECT_EQ(o.GetScript<TestBaseUnit>(), &unit);
    EXPECT_EQ(o.GetScript<TestShell>(), nullptr);
    std::vector<ITestStats*> stats = o.GetScriptsInChildren<ITestStats>();
    // The list follows the tree, parent before child, and holds interface pointers; &unit and &gun
    // are converted to those before the comparison.
    EXPECT_EQ(stats, (std::vector<ITestStats*>{&unit, &gun}));
    // Compares addresses: the type description reached through the instance is the same object
    // that Get returns.
    EXPECT_EQ(&unit.Type(), &ScriptType<TestUnitAuthoring>::Get());
    EXPECT_TRUE(unit.IsActiveAndEnabled());
    o.SetActive(false);
    // Only the parent was switched off; the gun's own flags are unchanged.
    EXPECT_FALSE(gun.IsActiveAndEnabled());

    // Base fields come first, then the type's own, in declaration order.
    const auto& fields = ScriptType<TestUnitAuthoring>::Get().Fields();
    ASSERT_GE(fields.size(), 4u);
    EXPECT_EQ(fields[0].name, "price");
    EXPECT_EQ(fields[3].name, "weaponName");
    EXPECT_TRUE(ScriptType<TestBaseUnit>::Get().IsAbstract());
}
