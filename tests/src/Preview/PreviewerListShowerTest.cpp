/*
 * Checks that the unit list turns a catalogue into buttons: one per unit of the selected country,
 * sorted into a container by kind. The fixture's member initialisers create the screen objects and
 * catalogue units, and SetUp wires them to the list, starts the scene and runs the first frame, in
 * which the buttons are built. The tests then press country or unit buttons and compare the
 * containers with the expected entries by address. New buttons are listed at once, but replaced
 * ones leave their containers at the end of a frame, so the tests run a frame before looking
 * there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Combat/Authorings/BaseUnit.h"
#include "Preview/CountrySelectorUI.h"
#include "Preview/PreviewerListShower.h"
#include "Preview/PreviewersHandler.h"
#include "Preview/UnitSelectorDisplayer.h"
#include "engine/di/Installer.h"
#include "engine/ui/UiImage.h"
#include "src/Preview/PreviewTestScene.h"

namespace {

// A unit of a given kind, without figures.
template <UnitType Kind>
class KindUnit : public BaseUnit {
public:
    int32_t GetArmor() const override { return 0; }
    UnitType GetUnitType() const override { return Kind; }
    // The parameter's type depends on the template argument, so `template` is needed for the
    // compiler to read Base<BaseUnit> as a template call.
    static void Describe(eng::ScriptType<KindUnit>& t) { t.template Base<BaseUnit>(); }
};

// Something the scene binds, which a script on the button template asks for.
struct ClickSound {};
class ClickSoundInstaller : public eng::Installer {
public:
    ClickSound sound;
    // Binds the address of this script's own member, so the binding is good for as long as the
    // installer's object lives.
    void InstallBindings() override { GetContainer().BindInstance<ClickSound>(&sound); }
};
// The field stays null unless injection fills it. Placed on the button template, it shows that
// copies made while the scene runs are injected too.
class NeedsClickSound : public eng::Script {
public:
    ClickSound* sound = nullptr;
    static void Inject(eng::InjectionType<NeedsClickSound>& t) { t.Field("sound", &NeedsClickSound::sound); }
};

}  // namespace

class PreviewList : public ::testing::Test {
protected:
    // Must stay the first member: the initialisers below run in order of declaration and create
    // their objects through it.
    PreviewTestScene s;
    PreviewersHandler& handler = s.Object("Handler").AddScript<PreviewersHandler>();
    PreviewerListShower& shower = s.Object("List").AddScript<PreviewerListShower>();
    eng::GameObject& infantry = s.Object("Infantry");
    eng::GameObject& vehicles = s.Object("Vehicles");
    eng::GameObject& dots = s.Object("Defences");
    CountrySelectorUI& usaButton = AddCountryButton("Usa", CountryOwner::Usa);
    CountrySelectorUI& gerButton = AddCountryButton("Ger", CountryOwner::Ger);
    CountrySelectorUI& sovButton = AddCountryButton("Sov", CountryOwner::Sov);
    ClickSoundInstaller& installer = s.Object("Installer").AddScript<ClickSoundInstaller>();

    UnitPreviewer& usaTank = s.Tank("UsaTank", CountryOwner::Usa);
    UnitPreviewer& gerTank = s.Tank("GerTank", CountryOwner::Ger);
    UnitPreviewer& usaRifleman = s.Rifleman("UsaRifleman", CountryOwner::Usa);
    UnitPreviewer& usaBunker = Bunker("UsaBunker", CountryOwner::Usa);
    UnitPreviewer& usaOdd = Odd("UsaOdd", CountryOwner::Usa);
    UnitPreviewer& usaTank2 = s.Tank("UsaTank2", CountryOwner::Usa);

    CountrySelectorUI& AddCountryButton(const std::string& name, CountryOwner country) {
        auto& c = s.Object(name).AddScript<CountrySelectorUI>();
        c.country = country;
        return c;
    }
    UnitPreviewer& Bunker(const std::string& name, CountryOwner country) {
        eng::GameObject& o = s.templates.CreateObject(name);
        o.AddScript<KindUnit<UnitType::DefensiveStructure>>().countryOwner = country;
        return o.AddScript<UnitPreviewer>();
    }
    UnitPreviewer& Odd(const std::string& name, CountryOwner country) {
        eng::GameObject& o = s.templates.CreateObject(name);
        // Of no known kind: the list has no container for it.
        o.AddScript<KindUnit<UnitType::Unknown>>().countryOwner = country;
        return o.AddScript<UnitPreviewer>();
    }

    void SetUp() override {
        // The button template: a picture and the displayer, as a template outside the scene.
        eng::GameObject& button = s.templates.CreateObject("UnitButton");
        // Away from the origin, so the first test can tell a copy that kept the template's
        // placement from one that was reset.
        button.GetTransform().localPosition = {1, 2, 0};
        auto& selector = button.AddScript<UnitSelectorDisplayer>();
        // Refers to the template's own picture; in each copy this reference has to lead to the
        // copy's picture instead, or all buttons would draw on the template's.
        selector.image = &button.AddScript<eng::UiImage>();
        button.AddScript<NeedsClickSound>();

        // Countries and kinds are mixed on purpose. For Usa the list skips gerTank and usaOdd,
        // which leaves usaTank, usaRifleman, usaBunker and usaTank2 as indices 0 to 3.
        handler.previewers = {&usaTank, &gerTank, &usaRifleman, &usaBunker, &usaOdd, &usaTank2};
        shower.handler = &handler;
        shower.selectedCountry = CountryOwner::Usa;
        shower.unitSelectorPrefab = &selector;
        shower.infantryUnitsParent = &infantry;
        shower.vehicleUnitsParent = &vehicles;
        shower.dotUnitsParent = &dots;
        // Everything above has to be set by now, since the list reads it when its start callback
        // runs in the frame that follows.
        s.Begin();
        s.Frame();
    }

    // The entries of the buttons under a container, in order.
    static std::vector<UnitPreviewer*> Buttons(const eng::GameObject& parent) {
        std::vector<UnitPreviewer*> out;
        for (const auto& child : parent.Children())
            if (auto* b = child->GetScript<UnitSelectorDisplayer>()) out.push_back(b->previewer.Get());
        return out;
    }
};

TEST_F(PreviewList, StartBuildsTheInitialCountrysButtonsByKind) {
    EXPECT_EQ(Buttons(infantry), (std::vector<UnitPreviewer*>{&usaRifleman}));
    EXPECT_EQ(Buttons(vehicles), (std::vector<UnitPreviewer*>{&usaTank, &usaTank2}));
    EXPECT_EQ(Buttons(dots), (std::vector<UnitPreviewer*>{&usaBunker}));
    // The entry of no known kind gets none; creation order is catalogue order.
    ASSERT_EQ(shower.availableUnits.size(), 4u);
    EXPECT_EQ(shower.availableUnits[0]->previewer.Get(), &usaTank);
    EXPECT_EQ(shower.availableUnits[1]->previewer.Get(), &usaRifleman);
    EXPECT_EQ(shower.availableUnits[2]->previewer.Get(), &usaBunker);
    EXPECT_EQ(shower.availableUnits[3]->previewer.Get(), &usaTank2);

    UnitSelectorDisplayer& first = *shower.availableUnits[0].Get();
    EXPECT_EQ(first.GetTransform().localPosition, eng::float3(1, 2, 0));  // the template's placement
    EXPECT_EQ(first.image->sprite.path, "sprites/UsaTank.png");
    EXPECT_EQ(first.image, first.GetGameObject().GetScript<eng::UiImage>());  // the copy's own picture
    EXPECT_EQ(first.handler, &handler);
    EXPECT_EQ(first.GetGameObject().GetScript<NeedsClickSound>()->sound, &installer.sound);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(s.errors.empty()) << s.errors.front();
}

TEST_F(PreviewList, TheCountryShownAlreadyKeepsItsButtons) {
    // Addresses are kept because a rebuilt list would have the same number of buttons; only the
    // identity of the objects shows that nothing was replaced.
    const std::vector<eng::GameObject*> before = {infantry.Children()[0].get(), vehicles.Children()[0].get()};
    usaButton.Select();
    // Gives a wrongly triggered replacement time to take effect; without the frame the old buttons
    // would still be there and the checks would pass regardless.
    s.Frame();
    EXPECT_EQ(infantry.Children().size(), 1u);
    EXPECT_EQ(infantry.Children()[0].get(), before[0]);
    EXPECT_EQ(vehicles.Children()[0].get(), before[1]);
}

TEST_F(PreviewList, AnotherCountryReplacesTheButtons) {
    gerButton.Select();
    EXPECT_EQ(shower.selectedCountry, CountryOwner::Ger);
    ASSERT_EQ(shower.availableUnits.size(), 1u);
    s.Frame();  // the old buttons leave at the end of the frame
    EXPECT_TRUE(Buttons(infantry).empty());
    EXPECT_EQ(Buttons(vehicles), (std::vector<UnitPreviewer*>{&gerTank}));
    EXPECT_TRUE(Buttons(dots).empty());

    // A country without entries leaves all three empty.
    sovButton.Select();
    s.Frame();
    EXPECT_TRUE(shower.availableUnits.empty());
    EXPECT_TRUE(infantry.Children().empty() && vehicles.Children().empty() && dots.Children().empty());
}

TEST_F(PreviewList, AUnitButtonShowsItsEntry) {
    // Index 2 is the bunker, as the odd unit after it gets no button. The handler takes the choice
    // at once, so no frame is needed.
    shower.availableUnits[2]->SelectUnit();
    EXPECT_EQ(handler.currentUnit.Get(), &usaBunker);
}
