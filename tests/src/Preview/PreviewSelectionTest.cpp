/*
 * Checks what happens when a catalogue entry is selected, using objects built by hand instead of
 * the loaded scene. A selection goes to the handler, which has the stats panel filled and a copy
 * of the entry put on the stage by the model shower; the default setter makes its choice through
 * the same handler. The current unit changes at once, but a replaced model leaves at the end of
 * the frame, so a frame must pass before the stage is back to one model. The camera test needs no
 * handler and checks the turning rig alone.
 */
#include <gtest/gtest.h>

#include "Preview/DefaultPreviwSetter.h"
#include "Preview/ModelLodGroup.h"
#include "Preview/PreviewModelShower.h"
#include "Preview/PreviewersHandler.h"
#include "src/Preview/PreviewTestScene.h"

class PreviewSelection : public ::testing::Test {
protected:
    // Members are built in this order, so s must come first: the initialisers below create their
    // objects in it.
    PreviewTestScene s;
    PreviewTestScene::Panel panel = s.StatsPanel();
    PreviewModelShower& shower = s.ModelShower();
    PreviewersHandler& handler = s.Object("Handler").AddScript<PreviewersHandler>();
    DefaultPreviwSetter& setter = s.Object("Default").AddScript<DefaultPreviwSetter>();
    UnitPreviewer& tank = s.Tank("Tank");
    UnitPreviewer& rifleman = s.Rifleman("Rifleman");

    void SetUp() override {
        // The references are wired before Begin, so they are set when the scripts start. The tank
        // goes first in the catalogue, which makes it the default entry.
        handler.unitStatsDisplayer = panel.displayer;
        handler.previewModelShower = &shower;
        handler.previewers = {&tank, &rifleman};
        setter.handler = &handler;
        s.Begin();
        s.Frame();
    }
};

TEST_F(PreviewSelection, ANewEntryReplacesTheModelOnTheStageAndFillsThePanel) {
    handler.SelectUnit(&tank);
    s.Frame();
    ASSERT_EQ(s.Models().size(), 1u);
    eng::GameObject* first = s.Models()[0];
    EXPECT_EQ(first->name, "Tank");
    EXPECT_EQ(first->GetTransform().GetPosition(), eng::float3(3, 0.5f, 5));
    EXPECT_EQ(first->GetTransform().GetRotation(), eng::math::identity());
    EXPECT_EQ(handler.currentUnit.Get(), &tank);
    EXPECT_EQ(panel.weaponName->text, "Main gun");

    handler.SelectUnit(&rifleman);
    // The old model leaves at the end of the frame.
    EXPECT_EQ(s.Models().size(), 2u);
    s.Frame();
    ASSERT_EQ(s.Models().size(), 1u);
    EXPECT_EQ(s.Models()[0]->name, "Rifleman");
    EXPECT_EQ(panel.weaponName->text, "Rifle");
    EXPECT_TRUE(s.errors.empty()) << s.errors.front();
}

TEST_F(PreviewSelection, SelectingTheEntryShownAgainChangesNothing) {
    handler.SelectUnit(&tank);
    s.Frame();
    // The second weapon serves as a marker: a fresh selection starts at weapon 0, so index 1
    // surviving below shows that the panel was not refilled.
    panel.displayer->ChangeSelectedWeapon(true);
    eng::GameObject* model = s.Models()[0];

    handler.SelectUnit(&tank);
    s.Frame();

    ASSERT_EQ(s.Models().size(), 1u);
    EXPECT_EQ(s.Models()[0], model);
    EXPECT_EQ(panel.displayer->currentUnitWeapon, 1);
    EXPECT_EQ(panel.weaponName->text, "Machine gun");
}

TEST_F(PreviewSelection, AnEntryDestroyedInTheSceneCountsAsNone) {
    // A catalogue entry that is a scene object rather than a template.
    eng::GameObject& entryObject = s.runtime.ActiveScene().CreateObject("Scene Tank");
    UnitPreviewer& sceneEntry = entryObject.AddScript<UnitPreviewer>();
    handler.SelectUnit(&sceneEntry);
    EXPECT_EQ(handler.currentUnit.Get(), &sceneEntry);

    s.runtime.Destroy(entryObject);
    // Marked for destruction: already none, and a none entry is never shown.
    EXPECT_EQ(handler.currentUnit.Get(), nullptr);
    handler.SelectUnit(&sceneEntry);
    s.Frame();  // freed now; the handler must not follow its pointer
    EXPECT_EQ(handler.currentUnit.Get(), nullptr);
    handler.SelectUnit(nullptr);
    EXPECT_EQ(handler.currentUnit.Get(), nullptr);

    handler.SelectUnit(&tank);
    s.Frame();
    EXPECT_EQ(handler.currentUnit.Get(), &tank);
    ASSERT_EQ(s.Models().size(), 1u);
    EXPECT_EQ(s.Models()[0]->name, "Tank");
}

TEST_F(PreviewSelection, TheDefaultIsTheFirstEntryOnTheFirstCallOnly) {
    setter.SelectDefaultPreviewIfNone();
    EXPECT_TRUE(setter.initialLoaded);
    EXPECT_EQ(handler.currentUnit.Get(), &tank);

    handler.SelectUnit(&rifleman);
    // The first call has been used up, so this one does nothing; otherwise the tank would replace
    // the chosen rifleman.
    setter.SelectDefaultPreviewIfNone();
    s.Frame();
    EXPECT_EQ(handler.currentUnit.Get(), &rifleman);
    ASSERT_EQ(s.Models().size(), 1u);
    EXPECT_EQ(s.Models()[0]->name, "Rifleman");
}

TEST_F(PreviewSelection, TheDefaultOfAnEmptyCatalogueShowsNothing) {
    handler.previewers.clear();
    setter.SelectDefaultPreviewIfNone();
    s.Frame();
    // The first call is used up even though there was no entry to show.
    EXPECT_TRUE(setter.initialLoaded);
    EXPECT_EQ(handler.currentUnit.Get(), nullptr);
    EXPECT_TRUE(s.Models().empty());
}

TEST_F(PreviewSelection, FieldOfViewFollowsTheModelRootsGroupAndEveryGroupShowsItsMostDetailedLevel) {
    // The tank's root has a group of size 6; the rifleman has one only on a child.
    ModelLodGroup& tankGroup = tank.GetGameObject().AddScript<ModelLodGroup>();
    tankGroup.size = 6.0f;
    tank.GetGameObject().FindChild("MachineGun")->AddScript<ModelLodGroup>();  // inactive turret
    s.templates.CreateObject("Body", &rifleman.GetGameObject()).AddScript<ModelLodGroup>().size = 9.0f;

    handler.SelectUnit(&tank);
    eng::GameObject& tankModel = *s.Models()[0];
    // The default 40 times the root group's size 6 times one half gives 120.
    EXPECT_FLOAT_EQ(shower.unitCamera->fieldOfView, 40.0f * 6.0f * 0.5f);
    for (ModelLodGroup* g : tankModel.GetScriptsInChildren<ModelLodGroup>(true)) EXPECT_EQ(g->forcedLevel, 0);
    // Passing true includes inactive children, so the root's group and the turret's are both
    // counted.
    EXPECT_EQ(tankModel.GetScriptsInChildren<ModelLodGroup>(true).size(), 2u);
    EXPECT_EQ(tankGroup.forcedLevel, -1);  // the template itself is left alone
    s.Frame();

    handler.SelectUnit(&rifleman);
    EXPECT_EQ(shower.defaultFov, 40.0f);
    // The size 9 sits on a child and is ignored, as it would have given 180; the view goes back to
    // 40 instead of keeping the tank's 120.
    EXPECT_EQ(shower.unitCamera->fieldOfView, 40.0f);
    // No frame has passed, so the tank's model is still on the stage; currentPreviewer leads to
    // the new one.
    EXPECT_EQ(shower.currentPreviewer->GetGameObject().FindChild("Body")->GetScript<ModelLodGroup>()->forcedLevel, 0);
}

TEST(PreviewCamera, TheRigTurnsAboutItsUpAxisBySpeedTimesScaledFrameTime) {
    PreviewTestScene s;
    PreviewModelShower& shower = s.ModelShower(32.0f);
    eng::Transform& rig = shower.unitCameraRig->GetTransform();
    // With the rig tilted by 10 degrees, a turn about the world's up axis would swing its own up
    // vector, which the distance check below would catch.
    rig.localRotation = eng::math::eulerDegrees({10, 0, 0});  // its own up axis, tilted
    const eng::float3 up = rig.Up();
    s.Begin();

    // The first turn comes at the end of the frame in which the shower starts: 32 / 64 degrees.
    struct Check {
        int frames;
        float degrees;
    };
    int done = 0;
    for (const Check& c : {Check{1, 0.5f}, Check{4, 2.0f}, Check{64, 32.0f}}) {
        // The table counts frames from the start, so the steps run here are 1, 3 and 60 frames; at
        // 0.5 degrees a frame the totals are 0.5, 2 and 32.
        s.Frame(c.frames - done);
        done = c.frames;
        const eng::quaternion expected =
            eng::math::mul(eng::math::eulerDegrees({10, 0, 0}), eng::math::rotateY(eng::math::radians(c.degrees)));
        SCOPED_TRACE(c.frames);
        EXPECT_NEAR(std::abs(eng::math::dot(rig.localRotation, expected)), 1.0f, 1e-6f);
        EXPECT_NEAR(eng::math::distance(rig.Up(), up), 0.0f, 1e-5f);
    }

    // Time scale 0 stops the turning; it takes effect from the next frame.
    s.time.SetTimeScale(0.0f);
    const eng::quaternion stopped = rig.localRotation;
    s.Frame(5);
    EXPECT_EQ(rig.localRotation, stopped);
}
