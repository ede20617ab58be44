// The battle HUD on a match scene: money, unit counts, the state canvases and the result.
#include <gtest/gtest.h>

#include <filesystem>

#include "Gameplay/UI/GameStatusUIController.h"
#include "Gameplay/UI/MoneyDisplayer.h"
#include "Gameplay/UI/StatesCanvasesDisplayer.h"
#include "Gameplay/UI/UnitsCountDisplayer.h"
#include "UI/DynamicLocalizedString.h"
#include "engine/localization/LocalizationSettings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "src/MatchScene.h"

namespace {

// Builds a small HUD inside a match scene and lets the tests drive it through the scene's money
// handler and state machine. A test calls AddHud first, since this is what starts the scene and
// fills the pointers below.
class BattleHud : public ::testing::Test {
protected:
    // Before the scene, which holds labels listening to it.
    eng::LocalizationSettings localization{eng::LocalizationSettings::Options{
        std::filesystem::path(BATTLE_CONTENT_DIR) / "strings", [] { return std::string("en"); }}};
    // Members are destroyed in reverse order, so the scene and its labels go before the
    // localization they point to.
    MatchScene m;

    // These pointers own nothing; the scene holds the objects. They stay null until AddHud has
    // run.
    eng::GameObject* hud = nullptr;
    eng::Canvas* preparation = nullptr;
    eng::Canvas* playing = nullptr;
    eng::Canvas* both = nullptr;  // listed as a preparation and as a playing canvas
    eng::Canvas* victory = nullptr;
    eng::Canvas* defeat = nullptr;
    DynamicLocalizedString* moneyLabel = nullptr;
    eng::Text* ours = nullptr;
    eng::Text* theirs = nullptr;
    MoneyDisplayer* moneyDisplayer = nullptr;

    // Runs before any test body, so the string tables have been requested by the time AddHud
    // creates the label that needs them.
    BattleHud() {
        localization.InitializationOperation();
        localization.Update();
    }

    // Hangs the canvas under `hud`, which therefore has to be created first.
    eng::Canvas& MakeCanvas(eng::Scene& scene, const char* name, bool active) {
        eng::GameObject& o = scene.CreateObject(name, hud);
        o.SetActive(active);
        return o.AddScript<eng::Canvas>();
    }

    // The HUD as a level scene has it, in the match scene from its start.
    void AddHud(MatchScene::Options options = {}) {
        // Replaces any addObjects callback in the options passed in. The objects are created while
        // the scene starts, so the displayers are there from the beginning.
        options.addObjects = [this](eng::Scene& scene) {
            hud = &scene.CreateObject("HUD");
            preparation = &MakeCanvas(scene, "Preparation", true);
            playing = &MakeCanvas(scene, "Playing", false);
            both = &MakeCanvas(scene, "Both", true);
            victory = &MakeCanvas(scene, "Victory", false);
            defeat = &MakeCanvas(scene, "Defeat", false);
            // The label lies under the preparation canvas, so it is hidden along with it when the
            // battle starts.
            eng::GameObject& money = scene.CreateObject("Money", &preparation->GetGameObject());
            money.AddScript<eng::Text>();
            ours = &scene.CreateObject("Ours", &playing->GetGameObject()).AddScript<eng::Text>();
            theirs = &scene.CreateObject("Theirs", &playing->GetGameObject()).AddScript<eng::Text>();
            // A text that no count would produce, so a test can tell an untouched label from one
            // showing a number.
            ours->text = theirs->text = "-";
            moneyLabel = &money.AddScript<DynamicLocalizedString>();
            moneyLabel->localization = eng::LocalizedString("MainStringTable", "MoneyPattern");
            moneyLabel->localization.settings = &localization;

            // Placed under the HUD and not under a canvas: swapping canvases leaves the
            // controllers running, while disabling the HUD stops them as well.
            eng::GameObject& controllers = scene.CreateObject("Controllers", hud);
            moneyDisplayer = &controllers.AddScript<MoneyDisplayer>();
            moneyDisplayer->moneyText = moneyLabel;
            auto& counts = controllers.AddScript<UnitsCountDisplayer>();
            counts.ourCountText = ours;
            counts.enemyCountText = theirs;
            auto& states = controllers.AddScript<StatesCanvasesDisplayer>();
            states.preparationStateCanvases = {preparation, both};
            states.playingStateCanvases = {playing, both};
            auto& result = controllers.AddScript<GameStatusUIController>();
            result.defeatedCanvas = defeat;
            result.victoryCanvas = victory;
        };
        m.Start(options);
    }
    // Reads the Text beside the localized string, which is where the formatted pattern ends up.
    std::string Money() const { return moneyLabel->GetGameObject().GetScript<eng::Text>()->text; }
    static bool Shown(const eng::Canvas* c) { return c->GetGameObject().ActiveSelf(); }
};

TEST_F(BattleHud, TheMoneyLabelShowsTheStartingAmountThenEveryChange) {
    AddHud();
    // AddHud never sets the handler, so this shows that the scene supplied it.
    EXPECT_EQ(moneyDisplayer->handler, m.money);
    EXPECT_EQ(Money(), "Money: 1000");
    m.money->RemoveMoney(250);
    EXPECT_EQ(Money(), "Money: 750");
    m.money->SetMoney(-40);
    // A negative amount is shown as it is and not cut off at zero.
    EXPECT_EQ(Money(), "Money: -40");
}

// While the HUD is off, the change to 600 does not reach the label, and switching it on again does
// not read the current amount. The label stays at 1000 until the next change, here to 550.
TEST_F(BattleHud, ADisabledHudMissesChangesAndIsNotBroughtUpToDate) {
    AddHud();
    hud->SetActive(false);
    m.money->SetMoney(600);
    hud->SetActive(true);
    EXPECT_EQ(Money(), "Money: 1000");
    m.money->SetMoney(550);
    EXPECT_EQ(Money(), "Money: 550");
}

// No count runs before StartBattle, so even after 30 frames both labels hold the dash from the
// scene.
TEST_F(BattleHud, BeforeTheBattleTheCanvasesOfPreparationShowAndTheCountsKeepTheirSceneText) {
    AddHud();
    m.Frame(30);
    EXPECT_TRUE(Shown(preparation));
    EXPECT_FALSE(Shown(playing));
    EXPECT_EQ(ours->text, "-");
    EXPECT_EQ(theirs->text, "-");
}

// No frame passes between StartBattle and the checks: the swap and the first numbers must both
// happen inside the call. German units are ours, so the labels read 2 and 1.
TEST_F(BattleHud, TheBattleStartSwapsTheCanvasesOnceAndTheCountsFollowTheSides) {
    AddHud();
    m.PlaceInAdvance("test/units/Rifleman", {0, 0, -20}, CountryOwner::Ger);
    m.PlaceInAdvance("test/units/Rifleman", {4, 0, -20}, CountryOwner::Ger);
    m.PlaceInAdvance("test/units/Rifleman", {0, 0, 60}, CountryOwner::Usa);
    m.machine->StartBattle();
    EXPECT_FALSE(Shown(preparation));
    EXPECT_TRUE(Shown(playing));
    EXPECT_TRUE(Shown(both));  // hidden, then shown again
    // The first count runs inside StartBattle.
    EXPECT_EQ(ours->text, "2");
    EXPECT_EQ(theirs->text, "1");
    EXPECT_FALSE(Shown(victory));
    EXPECT_FALSE(Shown(defeat));
}

TEST_F(BattleHud, AllEnemiesGoneShowsTheVictoryCanvasInTheSameCountOverThePlayingOnes) {
    AddHud();
    // Twelve units of our side and no enemy, so the first count decides the battle and also has to
    // write a number of two digits.
    for (int i = 0; i < 12; ++i) m.PlaceInAdvance("test/units/Rifleman", {float(i) * 3, 0, -20}, CountryOwner::Ger);
    m.machine->StartBattle();
    EXPECT_EQ(ours->text, "12");
    EXPECT_EQ(theirs->text, "0");
    EXPECT_TRUE(Shown(victory));
    EXPECT_FALSE(Shown(defeat));
    EXPECT_TRUE(Shown(playing));  // nothing is hidden by the result
}

TEST_F(BattleHud, NoUnitOfOurSideShowsTheDefeatCanvasAndOnlyThat) {
    AddHud();
    // Only an enemy is on the field, which makes the first count a defeat.
    m.PlaceInAdvance("test/units/Rifleman", {0, 0, 60}, CountryOwner::Usa);
    m.machine->StartBattle();
    EXPECT_TRUE(Shown(defeat));
    EXPECT_FALSE(Shown(victory));
    EXPECT_EQ(ours->text, "0");
    // Later counts go on changing the labels; the result stays.
    m.Frame(40);
    EXPECT_EQ(theirs->text, "1");
    EXPECT_TRUE(Shown(defeat));
    EXPECT_FALSE(Shown(victory));
}

// The fixture's AddHud is left out on purpose: the scene has no HUD, and the two scripts are added
// after its start with nothing assigned to them.
TEST_F(BattleHud, EmptyCanvasListsAndAMissingHandlerDoNothing) {
    m.Start({});
    eng::GameObject& o = m.runtime.ActiveScene().CreateObject("Loose");
    auto& states = o.AddScript<StatesCanvasesDisplayer>();  // not injected: no machine
    auto& money = o.AddScript<MoneyDisplayer>();
    // Called directly, with both canvas lists empty and no state machine behind it.
    states.BattleStarted();
    money.UpdateText(5);  // no label: nothing
    m.machine->StartBattle();
    // Getting here without a crash is the whole check.
    SUCCEED();
}

}  // namespace
