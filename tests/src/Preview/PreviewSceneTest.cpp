// The catalogue scene as the game loads it from content.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "Preview/CountrySelectorUI.h"
#include "Preview/PreviewModelShower.h"
#include "Preview/PreviewerListShower.h"
#include "Preview/PreviewersHandler.h"
#include "Preview/UnitSelectorDisplayer.h"
#include "Preview/UnitStatsDisplayer.h"
#include "engine/core/Log.h"
#include "engine/di/SceneInjection.h"
#include "engine/scene/GameLoop.h"
#include "engine/scene/SceneRuntime.h"
#include "engine/ui/Button.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "src/BattleTestWorld.h"

namespace {

// Loads the Preview scene from content into a battle world and lets a test drive it frame by
// frame. Members are built top to bottom: the runtime is given pointers to the world and the time,
// and the injection and loop are built on the runtime, so their order must stay as it is.
class LoadedPreview {
public:
    BattleTestWorld w;
    eng::TimeState time;
    eng::SceneRuntime runtime{eng::SceneRuntime::Settings{w.content.get(), &w.bakers, &w.world, &time}};
    eng::SceneInjection injection{runtime};
    eng::GameLoop loop{runtime, &w.world};
    std::vector<std::string> errors;
    bool ok = false;

    LoadedPreview() {
        // The default world is a global, so the old one is kept here and put back by the
        // destructor for the tests that follow.
        previousWorld_ = eng::World::DefaultGameObjectInjectionWorld;
        eng::World::DefaultGameObjectInjectionWorld = &w.world;
        // The sink captures this object, so it must be replaced before the object dies; it keeps
        // error lines and drops the rest.
        previousLog_ = eng::Log::SetSink([this](eng::LogLevel level, std::string_view line) {
            if (level == eng::LogLevel::Error) errors.emplace_back(line);
        });
        ok = runtime.LoadScene("Preview");
        // One frame runs here so that the scene has started up before a test looks at it.
        Frame();
    }
    ~LoadedPreview() {
        // The scene goes first, while the default world and the log sink it ran with are still in
        // place.
        runtime.ReplaceScene(std::make_unique<eng::Scene>("Empty"));
        eng::Log::SetSink(previousLog_);
        eng::World::DefaultGameObjectInjectionWorld = previousWorld_;
    }

    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) loop.Frame(1.0 / 64.0);
    }
    template <class T>
    T* Find() const {
        return runtime.ActiveScene().FindObjectOfType<T>();
    }
    eng::GameObject* Object(std::string_view path) const { return runtime.ActiveScene().Find(path); }
    // Null both for a path with no object and for an object without a Button.
    eng::Button* ButtonAt(std::string_view path) const {
        eng::GameObject* o = Object(path);
        return o ? o->GetScript<eng::Button>() : nullptr;
    }

    // The catalogue entries of the unit buttons shown now, in creation order.
    std::vector<UnitPreviewer*> Shown() const {
        std::vector<UnitPreviewer*> out;
        for (const auto& b : Find<PreviewerListShower>()->availableUnits) out.push_back(b->previewer.Get());
        return out;
    }

private:
    eng::World* previousWorld_ = nullptr;
    eng::Log::Sink previousLog_;
};

}  // namespace

TEST(PreviewScene, LoadsWithEveryCountrysUnitsAndWorkingButtons) {
    LoadedPreview p;
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.errors, std::vector<std::string>{});
    auto* handler = p.Find<PreviewersHandler>();
    auto* panel = p.Find<UnitStatsDisplayer>();
    auto* shower = p.Find<PreviewModelShower>();
    ASSERT_TRUE(handler && panel && shower);

    // Four units of each of the three countries, each of a kind the list has a place for.
    ASSERT_EQ(handler->GetPreviewers().size(), 12u);
    auto ofCountry = [&](CountryOwner country) {
        std::vector<UnitPreviewer*> out;
        for (UnitPreviewer* e : handler->GetPreviewers())
            if (e->GetCountry() == country && e->GetUnitType() != UnitType::Unknown) out.push_back(e);
        return out;
    };
    // These counts also rule out strays: 3 * 4 known entries make up the full 12, so none is
    // Unknown or of another country.
    for (CountryOwner c : {CountryOwner::Usa, CountryOwner::Ger, CountryOwner::Sov}) EXPECT_EQ(ofCountry(c).size(), 4u);

    // At start: the American buttons, and the catalogue's first unit on the stage and in the panel.
    auto sameSet = [](std::vector<UnitPreviewer*> a, std::vector<UnitPreviewer*> b) {
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        return a == b;
    };
    EXPECT_TRUE(sameSet(p.Shown(), ofCountry(CountryOwner::Usa)));
    UnitPreviewer* first = handler->GetPreviewers().front();
    EXPECT_EQ(handler->currentUnit.Get(), first);
    ASSERT_NE(shower->currentPreviewer.Get(), nullptr);
    // The stage holds a copy of the entry, not the entry itself, so the two are matched by name
    // key rather than by pointer.
    EXPECT_EQ(shower->currentPreviewer->unitNameKey, first->unitNameKey);
    EXPECT_EQ(panel->unitHealthText->text, std::to_string(first->GetInfo().unitHealth));
    EXPECT_EQ(panel->unitNameText->StringReference.entryReference, first->unitNameKey);

    // The title stands clear of every flag and its name, on a screen of the reference size.
    {
        eng::UiSystem ui({&p.runtime, nullptr, nullptr, nullptr, 1280, 720});
        const auto title = ui.ScreenRectOf(*p.Object("Preview Screen/Title"));
        ASSERT_TRUE(title);
        for (const char* country : {"Usa", "Ger", "Sov"})
            for (const std::string part : {"", "/Label"}) {
                // The empty part names the flag itself and the other its label, so six rectangles
                // are tested against the title.
                const std::string path = std::string("Preview Screen/Countries/") + country + part;
                const auto r = ui.ScreenRectOf(*p.Object(path));
                ASSERT_TRUE(r) << path;
                // Two rectangles are apart when one ends at or before the start of the other on
                // either axis, so touching edges pass: a flag ending at x 300 does not overlap a
                // title starting at 300.
                const bool apart = r->max.x <= title->min.x || title->max.x <= r->min.x || r->max.y <= title->min.y ||
                                   title->max.y <= r->min.y;
                EXPECT_TRUE(apart) << path << " overlaps the title";
            }
    }

    // A country button shows that country's units, and its first unit.
    ASSERT_NE(p.ButtonAt("Preview Screen/Countries/Ger"), nullptr);
    p.ButtonAt("Preview Screen/Countries/Ger")->Press();
    p.Frame();
    EXPECT_TRUE(sameSet(p.Shown(), ofCountry(CountryOwner::Ger)));
    UnitPreviewer* german = ofCountry(CountryOwner::Ger).front();
    EXPECT_EQ(handler->currentUnit.Get(), german);
    EXPECT_EQ(shower->currentPreviewer->unitNameKey, german->unitNameKey);
    EXPECT_EQ(panel->unitHealthText->text, std::to_string(german->GetInfo().unitHealth));

    // A unit button shows its unit: on the stage and in the panel.
    UnitSelectorDisplayer* tankButton = nullptr;
    // Two weapons are needed because stats.weapons[1] is read further down; with several matches
    // the last one wins, as the loop does not stop early.
    for (const auto& b : p.Find<PreviewerListShower>()->availableUnits)
        if (b->previewer->GetUnitType() == UnitType::Vehicle && b->previewer->GetInfo().weapons.size() >= 2)
            tankButton = b.Get();
    ASSERT_NE(tankButton, nullptr);
    tankButton->GetGameObject().GetScript<eng::Button>()->Press();
    p.Frame();
    UnitPreviewer* tank = tankButton->previewer.Get();
    EXPECT_EQ(handler->currentUnit.Get(), tank);
    ASSERT_NE(shower->currentPreviewer.Get(), nullptr);
    EXPECT_EQ(shower->currentPreviewer->unitNameKey, tank->unitNameKey);
    EXPECT_EQ(panel->unitNameText->StringReference.entryReference, tank->unitNameKey);
    EXPECT_EQ(panel->unitNameText->StringReference.tableReference, "MainStringTable");

    // The weapon buttons are shown for it and step to its second weapon and back.
    const UnitDisplayStats stats = tank->GetInfo();
    eng::Button* next = p.ButtonAt("Preview Screen/Stats Panel/Weapon/Next");
    eng::Button* previous = p.ButtonAt("Preview Screen/Stats Panel/Weapon/Previous");
    ASSERT_TRUE(next && previous);
    EXPECT_EQ(panel->weaponNameText->text, stats.weapons[0].weaponName);
    next->Press();
    // No frame runs between press and check, so the panel has to change its text within Press
    // itself.
    EXPECT_EQ(panel->weaponNameText->text, stats.weapons[1].weaponName);
    previous->Press();
    EXPECT_EQ(panel->weaponNameText->text, stats.weapons[0].weaponName);

    // The rig keeps turning at the scene's speed.
    const eng::quaternion before = shower->unitCameraRig->GetTransform().localRotation;
    p.Frame(16);
    // Sixteen frames of 1/64 s make 0.25 s, so a speed of 32 degrees a second would give a turn of
    // 8. Multiplying on the right turns the rig about its own up axis.
    const eng::quaternion turned = eng::math::mul(before, eng::math::rotateY(eng::math::radians(
                                                              shower->cameraRotationSpeed * 16.0f / 64.0f)));
    // A quaternion and its negative are the same rotation, so the absolute dot product is
    // compared: it is 1 when the two match.
    EXPECT_NEAR(std::abs(eng::math::dot(shower->unitCameraRig->GetTransform().localRotation, turned)), 1.0f, 1e-5f);
    EXPECT_EQ(p.errors, std::vector<std::string>{});
}
