/*
 * Checks the figures the stats panel shows for a unit and its weapons. The rate of fire conversion
 * is tested on its own, without a scene; the rest runs on the fixture's panel with a two-gun tank
 * and a one-gun rifleman. Show passes a unit to the displayer and runs a frame, after which the
 * label texts can be compared.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Preview/UnitStatsDisplayer.h"
#include "src/Preview/PreviewTestScene.h"

TEST(UnitStatsDisplayer, RateOfFireIsShotsPerMinuteRoundedDownToTens) {
    struct Case {
        float firerate;
        int32_t shown;
    };
    // The value is 60 / interval cut down to tens: 0.7 gives 85.7 and so 80, while 7 gives 8.6 and
    // so 0. For 0.1 the single precision quotient rounds to exactly 600, so nothing is lost. An
    // interval of 0 gives 0 instead of dividing. The int's maximum, reached for 1e-12, is not cut
    // to tens again.
    for (const Case& c : {Case{0.7f, 80}, Case{0.1f, 600}, Case{6.0f, 10}, Case{7.0f, 0}, Case{0.0f, 0},
                          // 60 / 0.15 in single precision is just below 400.
                          Case{0.15f, 390}, Case{3.5f, 10}, Case{1.5f, 40},
                          // Toward zero for a negative interval; a near-zero one stops at the int's end.
                          Case{-0.7f, -80}, Case{1e-12f, std::numeric_limits<int32_t>::max()},
                          Case{std::numeric_limits<float>::quiet_NaN(), 0}}) {
        SCOPED_TRACE(c.firerate);
        EXPECT_EQ(UnitStatsDisplayer::ToRPM(c.firerate), c.shown);
    }
}

class StatsPanel : public ::testing::Test {
protected:
    PreviewTestScene s;
    PreviewTestScene::Panel panel = s.StatsPanel();
    UnitPreviewer& tank = s.Tank("Tank");
    UnitPreviewer& rifleman = s.Rifleman("Rifleman");

    void SetUp() override {
        s.Begin();
        s.Frame();  // the localization completes in the frame's render slot
    }
    void Show(UnitPreviewer& unit) {
        // Fills plain labels directly, but patterned and localized ones complete in the render
        // slot, hence the frame after it.
        panel.displayer->UpdateInfo(&unit);
        s.Frame();
    }
};

TEST_F(StatsPanel, ShowsTheUnitAndItsFirstWeaponInPatternsAndPlainNumbers) {
    Show(tank);

    EXPECT_EQ(panel.name->text, "Medium tank");
    EXPECT_EQ(panel.description->text, "Two guns.");
    EXPECT_EQ(panel.price->text, "Price: 600");
    EXPECT_EQ(panel.health->text, "599");        // plain, cut toward zero by the catalogue
    EXPECT_EQ(panel.armor->text, "Armour: 45 mm");
    EXPECT_EQ(panel.speed->text, "4.5");         // plain float
    EXPECT_EQ(panel.weaponName->text, "Main gun");
    EXPECT_EQ(panel.distance->text, "Range: 45.5 m");
    EXPECT_EQ(panel.spread->text, "0.25");
    EXPECT_EQ(panel.firerate->text, "10 rounds/min");
    EXPECT_EQ(panel.reload->text, "Reload: 3.5 s");
    EXPECT_EQ(panel.ammo->text, "1");
    EXPECT_EQ(panel.damage->text, "120");
    EXPECT_EQ(panel.penetration->text, "Penetration: 80 mm");
    EXPECT_EQ(panel.displayer->currentUnitWeapon, 0);
    // Two weapons (the inactive turret counts): both buttons shown.
    EXPECT_TRUE(panel.left->GetGameObject().ActiveSelf());
    EXPECT_TRUE(panel.right->GetGameObject().ActiveSelf());
    EXPECT_TRUE(s.errors.empty()) << s.errors.front();
}

TEST_F(StatsPanel, FloatsFollowTheCulturesDecimalSeparator) {
    // Has to come before Show, because the numbers are turned into text there. The scene's
    // destructor resets it for later tests.
    eng::NumberFormat::SetDecimalSeparator(',');
    Show(tank);
    EXPECT_EQ(panel.speed->text, "4,5");
    EXPECT_EQ(panel.distance->text, "Range: 45,5 m");
    EXPECT_EQ(panel.spread->text, "0,25");
}

TEST_F(StatsPanel, WeaponButtonsStepThroughTheWeaponsWithWrapAround) {
    Show(tank);
    // Written straight into the Text as a marker: if a step refreshed the unit's labels, "Price:
    // 600" would replace it.
    panel.price->text = "untouched";  // stepping leaves the unit's labels alone

    struct Step {
        bool plus;
        int32_t index;
        const char* name;
        const char* firerate;
    };
    // With two weapons, stepping up goes 0, 1, 0 and stepping down goes 0, 1, 0 as well, so both
    // ends of the wrap are crossed.
    for (const Step& step : {Step{true, 1, "Machine gun", "390 rounds/min"}, Step{true, 0, "Main gun", "10 rounds/min"},
                             Step{false, 1, "Machine gun", "390 rounds/min"}, Step{false, 0, "Main gun", "10 rounds/min"}}) {
        panel.displayer->ChangeSelectedWeapon(step.plus);
        s.Frame();
        SCOPED_TRACE(step.index);
        EXPECT_EQ(panel.displayer->currentUnitWeapon, step.index);
        EXPECT_EQ(panel.weaponName->text, step.name);
        EXPECT_EQ(panel.firerate->text, step.firerate);
    }
    EXPECT_EQ(panel.ammo->text, "1");
    EXPECT_EQ(panel.price->text, "untouched");
}

TEST_F(StatsPanel, AnotherUnitStartsAtItsFirstWeaponAndOneWeaponHidesTheButtons) {
    Show(tank);
    // Leaves the index at 1, which would be out of range for the rifleman's single weapon if
    // UpdateInfo did not go back to 0.
    panel.displayer->ChangeSelectedWeapon(true);
    Show(rifleman);

    EXPECT_EQ(panel.displayer->currentUnitWeapon, 0);
    EXPECT_EQ(panel.name->text, "Rifleman");
    EXPECT_EQ(panel.weaponName->text, "Rifle");
    EXPECT_EQ(panel.firerate->text, "40 rounds/min");
    EXPECT_EQ(panel.armor->text, "Armour: 0 mm");
    EXPECT_EQ(panel.speed->text, "0");
    EXPECT_FALSE(panel.left->GetGameObject().ActiveSelf());
    EXPECT_FALSE(panel.right->GetGameObject().ActiveSelf());

    // With one weapon, stepping either way stays on it.
    panel.displayer->ChangeSelectedWeapon(false);
    EXPECT_EQ(panel.displayer->currentUnitWeapon, 0);
    EXPECT_EQ(panel.weaponName->text, "Rifle");
}

TEST_F(StatsPanel, AUnitWithoutWeaponsShowsNoWeaponFigures) {
    // Shown first so that the labels hold weapon figures; the checks below then prove that these
    // are cleared and not merely never filled.
    Show(tank);
    eng::GameObject& o = s.templates.CreateObject("Bunker");
    auto& unit = o.AddScript<VehicleAuthoring>();
    unit.price = 300;
    unit.health = 800;
    UnitPreviewer& empty = o.AddScript<UnitPreviewer>();

    Show(empty);
    // The weapon count is 0 here, so a wrap that took the index modulo the count would divide by
    // zero.
    panel.displayer->ChangeSelectedWeapon(true);  // nothing to step through

    EXPECT_EQ(panel.price->text, "Price: 300");
    EXPECT_EQ(panel.weaponName->text, "");
    // The dash goes through the pattern like a number would, so "Range: {0} m" keeps its unit,
    // while the plain ammo label shows the dash alone.
    EXPECT_EQ(panel.distance->text, "Range: - m");
    EXPECT_EQ(panel.ammo->text, "-");
    EXPECT_FALSE(panel.left->GetGameObject().ActiveSelf());
}
