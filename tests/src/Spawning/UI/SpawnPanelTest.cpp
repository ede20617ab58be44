// The spawn selection panel on a match scene: the country changer, the unit-kind buttons, the
// unit buttons made from a template, and the deselect button.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "Spawning/UI/AvailableForSpawnUnitsShower.h"
#include "Spawning/UI/CountryChangerUI.h"
#include "Spawning/UI/UnitDeselector.h"
#include "Spawning/UI/UnitSelector.h"
#include "Spawning/UI/UnitTypeSelector.h"
#include "engine/localization/LocalizationSettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "src/MatchScene.h"

namespace {

// A script on the button template that asks for injection.
class NeedsSpawner : public eng::Script {
public:
    // Stays null unless the injection reaches the copied button, which is what the first test
    // checks.
    UnitsSpawner* spawner = nullptr;
    static void Inject(eng::InjectionType<NeedsSpawner>& t) { t.Field("spawner", &NeedsSpawner::spawner); }
};

// The constructor readies the strings and builds a button template outside the match. Start then
// builds the panel inside the match scene and links its scripts, so a test that wants another
// template must change prefab before calling Start. Tests call the scripts directly and compare
// the shower's current buttons.
class SpawnPanel : public ::testing::Test {
public:
    // Before the scene, which holds labels listening to it.
    eng::LocalizationSettings localization{eng::LocalizationSettings::Options{
        std::filesystem::path(BATTLE_CONTENT_DIR) / "strings", [] { return std::string("en"); }}};
    // Kept apart from the match scene, so the template is never one of its buttons and survives
    // every rebuild that copies it.
    eng::Scene templates{"Templates"};
    MatchScene m;
    UnitSelector* prefab = nullptr;

    AvailableForSpawnUnitsShower* shower = nullptr;
    CountryChangerUI* changer = nullptr;
    UnitDeselector* deselector = nullptr;
    // Filled by Start in the order infantry, vehicle, defensive structure; tests pick a kind by
    // that index.
    std::vector<UnitTypeSelector*> kinds;

    SpawnPanel() {
        // Done before any label exists, so labels created by Start can show their strings at once.
        localization.InitializationOperation();
        localization.Update();
        // The button template: picture, name and price, the click bound to the selector.
        eng::GameObject& root = templates.CreateObject("Unit Selector");
        prefab = &root.AddScript<UnitSelector>();
        root.AddScript<NeedsSpawner>();
        auto& button = root.AddScript<eng::Button>();
        // The method is bound by name and the target is the template's own selector. A copied
        // button must therefore have its target moved to the copy, or each button would select
        // through the template.
        button.onClick.push_back(eng::PersistentCall{prefab, "SelectUnit", false, 0, 0, {}});
        prefab->image = &templates.CreateObject("Picture", &root).AddScript<eng::UiImage>();
        eng::GameObject& name = templates.CreateObject("Name", &root);
        name.AddScript<eng::Text>();
        prefab->unitNameText = &name.AddScript<eng::LocalizedLabel>();
        // Points the label at the fixture's own strings and not at the shared default settings, so
        // tests can switch the language here.
        prefab->unitNameText->StringReference.settings = &localization;
        eng::GameObject& price = templates.CreateObject("Price", &root);
        prefab->unitPriceText = &price.AddScript<DynamicLocalizedString>();
        prefab->unitPriceText->localization = eng::LocalizedString("MainStringTable", "PricePattern");
        prefab->unitPriceText->localization.settings = &localization;
    }

    // Entries 0 (Usa, Infantry), 1 (Ger, Vehicle), 2 (Usa, Infantry), 3 (Ger, Infantry); the
    // changer browses Usa, Ger, Sov; the shower's own filters are the scene's.
    void Start(CountryOwner showerCountry = CountryOwner::Usa, UnitType showerKind = UnitType::Infantry,
               std::vector<CountryOwner> countries = {CountryOwner::Usa, CountryOwner::Ger, CountryOwner::Sov},
               bool changerFirst = false) {
        MatchScene::Options o;
        // The position in this list is the unit id that the buttons carry. An empty price keeps
        // the template's own, while 250 replaces it, which tells the two American riflemen apart.
        o.units = {{"catalogue/usa/Rifleman", {}}, {"catalogue/ger/Tank", {}}, {"catalogue/usa/Rifleman", 250},
                   {"catalogue/ger/Rifleman", {}}};
        // The parameters are captured by copy, while the fixture's pointers are filled in through
        // this as the scene is built.
        o.addObjects = [=, this](eng::Scene& scene) {
            eng::GameObject& panel = scene.CreateObject("Panel");
            auto makeChanger = [&] {
                eng::GameObject& o = scene.CreateObject("Country Changer", &panel);
                changer = &o.AddScript<CountryChangerUI>();
                changer->countryFlag = &scene.CreateObject("Flag", &o).AddScript<eng::UiImage>();
                eng::GameObject& name = scene.CreateObject("Name", &o);
                name.AddScript<eng::Text>();
                changer->countryText = &name.AddScript<eng::LocalizedLabel>();
                changer->countryText->StringReference.settings = &localization;
                for (CountryOwner c : countries) {
                    // Every country other than Usa and Ger maps to Sov, so a test may pass only
                    // these three. The code serves twice: Ger gives the picture
                    // sprites/flags/Ger.png and the string key CountryGer.
                    const std::string code = c == CountryOwner::Usa ? "Usa" : c == CountryOwner::Ger ? "Ger" : "Sov";
                    changer->availableForSelectionCountries.push_back(
                        {c, eng::SpriteRef{"sprites/flags/" + code + ".png"}, "Country" + code});
                }
            };
            // Creation order decides which script starts first, so the changer is made either
            // before or after the shower to test both orders.
            if (changerFirst) makeChanger();
            eng::GameObject& units = scene.CreateObject("Units", &panel);
            shower = &units.AddScript<AvailableForSpawnUnitsShower>();
            shower->countyToShow = showerCountry;
            shower->unitTypeToShow = showerKind;
            shower->unitSelectorPrefab = prefab;
            shower->selectorsSpawnPos = &units.AddScript<eng::RectTransform>();
            if (!changerFirst) makeChanger();
            // Linked here and not in makeChanger, because the shower does not exist yet when the
            // changer is created first.
            changer->unitsShower = shower;
            for (UnitType kind : {UnitType::Infantry, UnitType::Vehicle, UnitType::DefensiveStructure}) {
                auto& k = scene.CreateObject("Kind", &panel).AddScript<UnitTypeSelector>();
                k.unitsShower = shower;
                k.type = kind;
                kinds.push_back(&k);
            }
            deselector = &scene.CreateObject("Deselect", &panel).AddScript<UnitDeselector>();
        };
        m.Start(o);
    }

    // Unit ids in button order, so a comparison checks both the filtering and the sequence.
    std::vector<int> Ids() const {
        std::vector<int> ids;
        for (const UnitSelector* s : shower->currentSelectors) ids.push_back(s->unitId);
        return ids;
    }
    static std::string TextOf(const eng::Script* s) { return s->GetGameObject().GetScript<eng::Text>()->text; }
    std::string CountryName() const { return TextOf(changer->countryText); }
};

// Of the four entries only 0 and 2 are American infantry. The second button belongs to entry 2 and
// so shows the replaced price of 250.
TEST_F(SpawnPanel, AtStartTheButtonsAreThoseOfTheFirstCountryAndTheSceneKindInListOrder) {
    Start();
    EXPECT_EQ(Ids(), (std::vector<int>{0, 2}));
    EXPECT_EQ(changer->currentSelectedCountry, 0);
    EXPECT_EQ(CountryName(), "USA");
    EXPECT_EQ(changer->countryFlag->sprite.path, "sprites/flags/Usa.png");
    // Each button shows its unit's name and price and sits under the layout parent.
    const UnitSelector* first = shower->currentSelectors[0];
    EXPECT_EQ(first->GetGameObject().Parent(), &shower->selectorsSpawnPos->GetGameObject());
    EXPECT_EQ(TextOf(first->unitNameText), "American rifleman");
    EXPECT_EQ(TextOf(shower->currentSelectors[1]->unitPriceText), "Price: 250");
    // Made buttons are injected like scene scripts.
    EXPECT_EQ(first->GetGameObject().GetScript<NeedsSpawner>()->spawner, m.spawner);
}

// The scene's shower filter says Ger; the changer's first country is Usa.
TEST_F(SpawnPanel, WhenTheShowerStartsFirstTheChangerRebuildsForEntryZero) {
    // The shower's own filter would give entry 3, the German rifleman. Ids 0 and 2 prove that the
    // changer's first country has replaced it.
    Start(CountryOwner::Ger, UnitType::Infantry, {CountryOwner::Usa, CountryOwner::Ger}, false);
    EXPECT_EQ(Ids(), (std::vector<int>{0, 2}));
    EXPECT_EQ(shower->countyToShow, CountryOwner::Usa);
}

TEST_F(SpawnPanel, WhenTheChangerStartsFirstTheShowerBuildsForEntryZero) {
    // Same setup with the start order reversed. The result must be the same, so neither script may
    // rely on the other having started.
    Start(CountryOwner::Ger, UnitType::Infantry, {CountryOwner::Usa, CountryOwner::Ger}, true);
    EXPECT_EQ(Ids(), (std::vector<int>{0, 2}));
    EXPECT_EQ(shower->countyToShow, CountryOwner::Usa);
}

// With three countries, stepping back from index 0 gives 2, and stepping on from 2 gives 0. The
// kind stays infantry throughout, so Germany shows entry 3 and not the tank at entry 1.
TEST_F(SpawnPanel, PreviousAndNextWrapAroundTheCountries) {
    Start();
    changer->SelectCountry(false);  // previous from Usa
    EXPECT_EQ(changer->currentSelectedCountry, 2);
    EXPECT_EQ(CountryName(), "Soviet Union");
    EXPECT_EQ(changer->countryFlag->sprite.path, "sprites/flags/Sov.png");
    EXPECT_TRUE(Ids().empty());  // no Soviet infantry in this list
    changer->SelectCountry(true);  // next from Sov
    EXPECT_EQ(changer->currentSelectedCountry, 0);
    EXPECT_EQ(CountryName(), "USA");
    changer->SelectCountry(true);
    EXPECT_EQ(CountryName(), "Germany");
    EXPECT_EQ(Ids(), std::vector<int>{3});
    // The name follows the interface language.
    for (const eng::Locale& l : localization.AvailableLocales())
        if (l.code == "de") localization.SetSelectedLocale(l);
    EXPECT_EQ(CountryName(), "Deutschland");
}

TEST_F(SpawnPanel, EveryRebuildDestroysTheOldButtonsAndMakesNewOnes) {
    Start();
    // A copy, because the rebuild replaces the shower's list and the old buttons have to be
    // checked afterwards.
    std::vector<UnitSelector*> before = shower->currentSelectors;
    // The country is still Usa, which has no vehicle in the list, so the panel becomes empty.
    kinds[1]->SelectType();  // vehicles
    EXPECT_TRUE(Ids().empty());
    // The old buttons are only marked at this point, so their pointers can still be read; this has
    // to happen before the next frame.
    for (UnitSelector* old : before) EXPECT_TRUE(m.runtime.IsMarkedForDestroy(old->GetGameObject()));
    changer->SelectCountry(true);  // Ger vehicles
    EXPECT_EQ(Ids(), std::vector<int>{1});
    m.Frame();
    // Counted after a frame, when the marked buttons are gone from the layout parent and only the
    // tank's button is left.
    EXPECT_EQ(shower->selectorsSpawnPos->GetTransform().ChildCount(), 1);
}

TEST_F(SpawnPanel, TheCountryOrKindAlreadyShownKeepsTheButtons) {
    Start();
    const std::vector<UnitSelector*> before = shower->currentSelectors;
    // Cleared by hand, so the check below can tell that the picture was written again although the
    // country did not change.
    changer->countryFlag->sprite = {};
    // The literal 0 is an int and selects by index. Passing false would step back to the Soviet
    // entry instead.
    changer->SelectCountry(0);
    EXPECT_EQ(changer->countryFlag->sprite.path, "sprites/flags/Usa.png");  // set again
    // Pointers are compared, so a rebuild with equal content would fail as well.
    EXPECT_EQ(shower->currentSelectors, before);
    kinds[0]->SelectType();  // infantry, already shown
    EXPECT_EQ(shower->currentSelectors, before);
    for (UnitSelector* s : before) EXPECT_FALSE(m.runtime.IsMarkedForDestroy(s->GetGameObject()));
}

TEST_F(SpawnPanel, AUnitButtonSelectsItsUnitAndTheSelectionOutlivesRebuilds) {
    Start();
    EXPECT_EQ(m.spawner->currentSelectedUnit, -1);
    // The template's click binding, copied with the button, points at the copy.
    shower->currentSelectors[1]->GetGameObject().GetScript<eng::Button>()->Press();
    EXPECT_EQ(m.spawner->currentSelectedUnit, 2);
    changer->SelectCountry(true);  // Ger
    // The rebuild replaced the pressed button, yet the selection stays, because the spawner holds
    // it and not the panel.
    EXPECT_EQ(m.spawner->currentSelectedUnit, 2);
    deselector->SelectUnit();
    EXPECT_EQ(m.spawner->currentSelectedUnit, -1);
}

TEST_F(SpawnPanel, ADeselectButtonPlacedByHandFindsTheScenesSpawnerAtItsFirstClick) {
    Start();
    m.spawner->currentSelectedUnit = 1;
    // Added after the scene has started and given no spawner, so the first click has to find one
    // by itself. The selection is set to 1 beforehand to make the clearing visible.
    auto& loose = m.runtime.ActiveScene().CreateObject("Loose Deselect").AddScript<UnitDeselector>();
    loose.SelectUnit();
    EXPECT_EQ(m.spawner->currentSelectedUnit, -1);
}

TEST_F(SpawnPanel, AnEmptyCountryListSelectsNothingAtStart) {
    // Without a first country nothing overrides the shower's filter, so the German tank at entry 1
    // is shown.
    Start(CountryOwner::Ger, UnitType::Vehicle, {});
    EXPECT_EQ(Ids(), std::vector<int>{1});
    // Stepping either way has no country to wrap to and must leave the buttons alone.
    changer->SelectCountry(true);
    changer->SelectCountry(false);
    EXPECT_EQ(Ids(), std::vector<int>{1});
}

TEST_F(SpawnPanel, TheGamesButtonTemplateShowsNameAndPrice) {
    const eng::GameObject* root = m.w.content->FindTemplate("ui/UnitSelector");
    ASSERT_NE(root, nullptr) << m.w.TestContentErrors();
    // Replaces the fixture's template and must come before Start, which hands prefab to the
    // shower.
    prefab = root->GetScript<UnitSelector>();
    ASSERT_NE(prefab, nullptr);
    Start();
    ASSERT_EQ(Ids(), (std::vector<int>{0, 2}));
    const UnitSelector* first = shower->currentSelectors[0];
    // The game's labels use the game's localization, initialised as the interface would.
    eng::LocalizationSettings::Default().InitializationOperation();
    eng::LocalizationSettings::Default().Update();
    // Refreshed by hand, since these labels were made before the default settings were
    // initialised.
    first->unitNameText->StringReference.RefreshString();
    first->unitPriceText->localization.RefreshString();
    EXPECT_FALSE(TextOf(first->unitNameText).empty());
    // Finding the text at position 0 tests only the prefix, so the check does not depend on the
    // rifleman's actual price.
    EXPECT_EQ(TextOf(first->unitPriceText).rfind("Price: ", 0), 0u) << TextOf(first->unitPriceText);
    first->GetGameObject().GetScript<eng::Button>()->Press();
    EXPECT_EQ(m.spawner->currentSelectedUnit, 0);
}

}  // namespace
