// The level scenes' interface, worked with the pointer as a player would: the spawn panel, the
// start button, the canvases of each state and the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Loading/SceneLoader.h"
#include "Spawning/UI/AvailableForSpawnUnitsShower.h"
#include "Spawning/UI/CountryChangerUI.h"
#include "Spawning/UI/UnitSelector.h"
#include "engine/localization/LocalizationSettings.h"
#include "engine/ui/ScriptedPointer.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "src/MatchScene.h"

namespace {

// Loads a level with the interface on top and drives it by pointer. The render callback keeps this
// object's address, so an instance has to stay where it was constructed.
struct LevelWithInterface {
    MatchScene s;
    // Takes the input of s, so it has to be declared after it.
    eng::ScriptedPointer pointer{s.input};
    bool loaded = false;

    explicit LevelWithInterface(const char* name) {
        // The game's localization in English, whatever the machine's language.
        eng::LocalizationSettings& l = eng::LocalizationSettings::Default();
        l.InitializationOperation();
        l.Update();
        for (const eng::Locale& locale : l.AvailableLocales())
            if (locale.code == "en") l.SetSelectedLocale(locale);
        // The interface is in place before the scene is loaded. Pointer positions in the tests are
        // points on this 1280 by 720 screen.
        s.ui = std::make_unique<eng::UiSystem>(eng::UiSystem::Settings{&s.runtime, nullptr, nullptr, nullptr, 1280, 720});
        s.loop.render = [this] { s.ui->Frame(); };
        loaded = s.runtime.LoadScene(name);
        s.Frame(2);
    }
    eng::GameObject& Object(const std::string& path) const {
        eng::GameObject* o = s.runtime.ActiveScene().Find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    std::string TextAt(const std::string& path) const { return Object(path).GetScript<eng::Text>()->text; }
    // Hidden means that Find does not reach the path, so a misspelt path also counts as hidden.
    bool Shown(const std::string& path) const { return s.runtime.ActiveScene().Find(path) != nullptr; }
    // The rectangle is looked up at the time of the click, so a changed layout is followed. A
    // failed assertion leaves just this function, not the test. The two frames let the interface
    // act on the click before the caller checks the result.
    void Click(const eng::GameObject& o) {
        auto rect = s.ui->ScreenRectOf(o);
        ASSERT_TRUE(rect) << o.name << " is not shown";
        pointer.Click(*rect);
        s.Frame(2);
    }
    template <class T>
    T* Find() const {
        return s.runtime.ActiveScene().FindObjectOfType<T>();
    }
};

const std::string Panel = "HUD/Preparation Canvas/Spawn Panel";

TEST(LevelInterface, Level1ShowsTheMoneyAndTheAmericanInfantryAtStart) {
    LevelWithInterface l("Level1");
    ASSERT_TRUE(l.loaded);
    EXPECT_EQ(l.TextAt("HUD/Preparation Canvas/Money"), "Money: 2000");
    EXPECT_EQ(l.TextAt(Panel + "/Country Changer/Name"), "USA");
    auto* shower = l.Find<AvailableForSpawnUnitsShower>();
    ASSERT_EQ(shower->currentSelectors.size(), 1u);
    const UnitSelector* rifleman = shower->currentSelectors[0];
    // Ids identify units across countries and are not positions in this list: the German rifleman
    // is 4 yet stands first in its own list.
    EXPECT_EQ(rifleman->unitId, 0);
    EXPECT_EQ(rifleman->unitNameText->GetGameObject().GetScript<eng::Text>()->text, "American rifleman");
    EXPECT_EQ(rifleman->unitPriceText->GetGameObject().GetScript<eng::Text>()->text, "Price: 100");
    EXPECT_FALSE(l.Shown("HUD/Playing Canvas"));
}

TEST(LevelInterface, ThePointerChoosesTheKindAndTheUnitAndThePanelKeepsTapsOffTheField) {
    LevelWithInterface l("Level1");
    ASSERT_TRUE(l.loaded);
    l.Click(l.Object(Panel + "/Types/Vehicles"));
    auto* shower = l.Find<AvailableForSpawnUnitsShower>();
    // The tank and the self-propelled gun, side by side in the layout.
    ASSERT_EQ(shower->currentSelectors.size(), 2u);
    EXPECT_EQ(shower->currentSelectors[0]->unitId, 1);
    EXPECT_EQ(shower->currentSelectors[1]->unitId, 2);
    const auto first = l.s.ui->ScreenRectOf(shower->currentSelectors[0]->GetGameObject());
    const auto second = l.s.ui->ScreenRectOf(shower->currentSelectors[1]->GetGameObject());
    ASSERT_TRUE(first && second);
    EXPECT_LT(first->max.x, second->min.x);
    l.s.Frame();  // the old buttons leave at the end of the frame
    l.Click(shower->currentSelectors[1]->GetGameObject());
    EXPECT_EQ(l.Find<UnitsSpawner>()->currentSelectedUnit, 2);
    // A tap on the panel is the interface's: the placement does not even look at it, while a
    // tap on the open field does.
    const int units = l.s.UnitCount();
    // An index rather than an iterator, as the log can grow during the click; entries from here on
    // belong to this tap.
    size_t from = l.s.log.size();
    l.Click(l.Object(Panel));
    // Unit 2 is still selected here, so a tap that got through to the field could have bought it;
    // the unit count and the money both have to stay as they were.
    EXPECT_EQ(l.s.UnitCount(), units);
    EXPECT_EQ(l.Find<MoneyHandler>()->money(), 2000);
    EXPECT_EQ(std::count(l.s.log.begin() + long(from), l.s.log.end(), "touched"), 0);
    from = l.s.log.size();
    l.pointer.Click(eng::float2(640, 500));
    l.s.Frame(2);
    EXPECT_EQ(std::count(l.s.log.begin() + long(from), l.s.log.end(), "touched"), 1);
    l.Click(l.Object(Panel + "/Deselect"));
    // -1 stands for no unit chosen.
    EXPECT_EQ(l.Find<UnitsSpawner>()->currentSelectedUnit, -1);
}

TEST(LevelInterface, TheStartButtonSwapsTheCanvasesAndTheCountsFollow) {
    LevelWithInterface l("Level1");
    ASSERT_TRUE(l.loaded);
    l.Click(l.Object("HUD/Preparation Canvas/Start Battle"));
    EXPECT_FALSE(l.Shown("HUD/Preparation Canvas"));
    EXPECT_TRUE(l.Shown("HUD/Playing Canvas"));
    // No unit of ours: lost at once, the defeat canvas over everything.
    EXPECT_TRUE(l.Shown("HUD/Defeat Canvas"));
    EXPECT_FALSE(l.Shown("HUD/Victory Canvas"));
    EXPECT_EQ(l.TextAt("HUD/Playing Canvas/Our Side/Count"), "0");
    EXPECT_EQ(l.TextAt("HUD/Playing Canvas/Enemy Side/Count"), "6");
    EXPECT_EQ(l.TextAt("HUD/Defeat Canvas/Panel/Title"), "Defeat");
    // Its restart button hands the level over to the loading scene.
    SceneLoader::sceneAwaitingForLoad.reset();
    l.Click(l.Object("HUD/Defeat Canvas/Panel/Restart"));
    // The value was cleared just before the click, so finding it here shows that the restart
    // button set it.
    EXPECT_EQ(SceneLoader::sceneAwaitingForLoad, "Level1");
    EXPECT_EQ(l.s.runtime.ActiveScene().Name(), "LoadingScene");
    // The value is static and would otherwise carry over into later tests in the same program.
    SceneLoader::sceneAwaitingForLoad.reset();
}

TEST(LevelInterface, TheSandboxChangerBrowsesBothCountries) {
    LevelWithInterface l("Sandbox");
    ASSERT_TRUE(l.loaded);
    EXPECT_EQ(l.TextAt("HUD/Preparation Canvas/Money"), "Money: 0");
    // Next is clicked twice in this test: first from USA to Germany, then past the last country
    // and back to USA.
    l.Click(l.Object(Panel + "/Country Changer/Next"));
    EXPECT_EQ(l.TextAt(Panel + "/Country Changer/Name"), "Germany");
    auto* shower = l.Find<AvailableForSpawnUnitsShower>();
    // Changing the country also changed the list, which still shows infantry because no other kind
    // was clicked.
    ASSERT_EQ(shower->currentSelectors.size(), 1u);
    EXPECT_EQ(shower->currentSelectors[0]->unitId, 4);  // the German rifleman
    l.Click(l.Object(Panel + "/Country Changer/Next"));
    EXPECT_EQ(l.TextAt(Panel + "/Country Changer/Name"), "USA");
}

}  // namespace
