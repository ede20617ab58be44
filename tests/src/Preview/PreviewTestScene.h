/*
 * Builds a preview screen in code and runs it frame by frame, so that tests can drive its scripts
 * and read the label texts back. Catalogue units go into `templates` and are handed out by
 * reference, while the screen's own objects go into `scene`. A test fills both, calls Begin once
 * to hand the scene to the runtime, then calls Frame to let start callbacks run and localized
 * texts complete. The log sink and the decimal separator are shared by the whole process, so the
 * constructor takes them over and the destructor gives them up.
 */
#pragma once
// The preview screen's scripts in a running scene built in code: its own clock, an empty entity
// world, scene injection, and a localization over a small strings folder of its own, completed
// in the render slot of every frame. Catalogue units live in `templates`, a scene that never
// runs, the way content templates do. Frames last 1/64 s, so turning figures are exact.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "Combat/Authorings/InfantryUnitAuthoring.h"
#include "Combat/Authorings/TurretAuthoring.h"
#include "Combat/Authorings/VehicleAuthoring.h"
#include "Helpers/MainCamera.h"
#include "Locomotion/TankLocomotionAuthoring.h"
#include "Preview/ModelLodGroup.h"
#include "Preview/PreviewModelShower.h"
#include "Preview/PreviewersHandler.h"
#include "Preview/UnitStatsDisplayer.h"
#include "Shells/ShellAuthoring.h"
#include "UI/DynamicLocalizedString.h"
#include "Unit/Preview/UnitPreviewer.h"
#include "engine/core/Log.h"
#include "engine/di/SceneInjection.h"
#include "engine/ecs/World.h"
#include "engine/input/Input.h"
#include "engine/localization/LocalizationSettings.h"
#include "engine/localization/NumberFormat.h"
#include "engine/scene/GameLoop.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRuntime.h"
#include "engine/ui/Button.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/Text.h"

class PreviewTestScene {
public:
    // A power of two is exact in binary: one frame is 0.015625 s and 64 frames add up to exactly 1
    // s, without rounding drift.
    static constexpr double FrameSeconds = 1.0 / 64.0;

    // The panel's labels, in the order the stats panel declares them.
    struct Panel {
        UnitStatsDisplayer* displayer = nullptr;
        eng::Text* name = nullptr;
        eng::Text* description = nullptr;
        eng::Text* price = nullptr;
        eng::Text* health = nullptr;
        eng::Text* armor = nullptr;
        eng::Text* speed = nullptr;
        eng::Text* weaponName = nullptr;
        eng::Text* distance = nullptr;
        eng::Text* spread = nullptr;
        eng::Text* firerate = nullptr;
        eng::Text* reload = nullptr;
        eng::Text* ammo = nullptr;
        eng::Text* damage = nullptr;
        eng::Text* penetration = nullptr;
        eng::Button* left = nullptr;
        eng::Button* right = nullptr;
    };

    // Declared first because members are initialised in this order: WriteStrings must have put the
    // files on disk before `localization` receives the folder.
    std::filesystem::path strings;
    eng::LocalizationSettings localization;
    eng::TimeState time;
    eng::World world;
    eng::Input input;
    eng::Scene templates{"Templates"};
    // Holds the addresses of `world` and `time`, which are declared above it and so outlive it;
    // `templates` does too.
    eng::SceneRuntime runtime{eng::SceneRuntime::Settings{nullptr, nullptr, &world, &time}};
    eng::SceneInjection injection{runtime};
    eng::GameLoop loop{runtime, &world, &input, nullptr};
    // Where objects are put together before Begin; the running scene after.
    eng::Scene* scene = nullptr;
    std::vector<std::string> errors;

    PreviewTestScene()
        : strings(WriteStrings()),
          localization(eng::LocalizationSettings::Options{strings, [] { return std::string("en"); }}) {
        // The sink in place until now is kept for the destructor. While this one is installed,
        // lines of other levels are dropped. The lambda holds `this`, so it must be taken out
        // before the object goes.
        previousLog_ = eng::Log::SetSink([this](eng::LogLevel level, std::string_view line) {
            if (level == eng::LogLevel::Error) errors.emplace_back(line);
        });
        eng::NumberFormat::SetDecimalSeparator('.');
        // Runs in every frame, so a patterned label that was given a value shows it after the next
        // Frame, not straight after the call.
        loop.render = [this] { localization.Update(); };
        building_ = std::make_unique<eng::Scene>("Preview");
        // Begin moves the unique_ptr and not the scene itself, so this address and the references
        // taken from the scene before Begin still hold afterwards.
        scene = building_.get();
    }
    ~PreviewTestScene() {
        // Comes first, while the localization, the log sink and the strings folder are still in
        // place for whatever the outgoing scripts do.
        runtime.ReplaceScene(std::make_unique<eng::Scene>("Empty"));
        eng::NumberFormat::SetDecimalSeparator('\0');
        eng::Log::SetSink(previousLog_);
        // The overload with an error code reports a failure instead of throwing; an exception
        // leaving a destructor would end the whole test program.
        std::error_code ignored;
        std::filesystem::remove_all(strings, ignored);
    }
    PreviewTestScene(const PreviewTestScene&) = delete;
    PreviewTestScene& operator=(const PreviewTestScene&) = delete;

    // Starts the scene: creation and enable callbacks now, start callbacks in the first frame.
    void Begin() { runtime.ReplaceScene(std::move(building_)); }
    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) loop.Frame(FrameSeconds);
    }

    // --- catalogue units, in `templates` ---

    eng::GameObject& Shell(const std::string& name, float damage, float penetration) {
        eng::GameObject& o = templates.CreateObject(name);
        auto& s = o.AddScript<ShellAuthoring>();
        s.damage = damage;
        s.penetration = penetration;
        return o;
    }
    // Pairs a path such as "shells/TankAP" with the object's address. The object has to outlive
    // the reference, which holds for objects in `templates`.
    static eng::TemplateRef Ref(const eng::GameObject& o) { return eng::TemplateRef{"shells/" + o.name, &o}; }

    // A tank of `country` with a main gun and an inactive machine gun turret.
    UnitPreviewer& Tank(const std::string& name, CountryOwner country = CountryOwner::Usa) {
        eng::GameObject& o = templates.CreateObject(name);
        auto& unit = o.AddScript<VehicleAuthoring>();
        unit.price = 600;
        unit.countryOwner = country;
        // The fraction tells cutting from rounding: 599.9 must show as 599, where rounding would
        // give 600. The armour of 45.7 and the damage of 120.9 serve the same end.
        unit.health = 599.9f;
        unit.armor = 45.7f;
        o.AddScript<TankLocomotionAuthoring>().Speed = 4.5f;
        auto& previewer = o.AddScript<UnitPreviewer>();
        previewer.unitNameKey = "TankName";
        previewer.unitDescriptionKey = "TankDescription";
        previewer.unitSprite = eng::SpriteRef{"sprites/" + name + ".png"};

        // Created before the machine gun, which makes it weapon 0 on the panel and the machine gun
        // weapon 1.
        eng::GameObject& main = templates.CreateObject("MainTurret", &o);
        auto& gun = main.AddScript<TurretAuthoring>();
        gun.weaponName = "Main gun";
        gun.attackDistance = 45.5f;
        gun.accuracy = 0.25f;
        gun.firerate = 3.5f;
        gun.ammoCapacity = 1;
        gun.reloadTime = 3.5f;
        // Shell names start with the unit's name, so several tanks in one catalogue keep distinct
        // shells, such as "UsaTankAP" and "GerTankAP".
        gun.shellPrefab = Ref(Shell(name + "AP", 120.9f, 80.2f));

        eng::GameObject& mg = templates.CreateObject("MachineGun", &o);
        // If the search for weapons skipped inactive turrets, this tank would have one weapon and
        // the panel would hide its step buttons.
        mg.SetActive(false);
        auto& machineGun = mg.AddScript<TurretAuthoring>();
        machineGun.weaponName = "Machine gun";
        machineGun.attackDistance = 32;
        machineGun.accuracy = 0.6f;
        machineGun.firerate = 0.15f;
        machineGun.ammoCapacity = 30;
        machineGun.reloadTime = 5;
        machineGun.shellPrefab = Ref(Shell(name + "Bullet", 12, 3));
        return previewer;
    }

    // The weapon figures sit on the unit's own authoring script instead of a child turret. No
    // armour and no locomotion script are set, so the panel shows 0 for both armour and speed.
    UnitPreviewer& Rifleman(const std::string& name, CountryOwner country = CountryOwner::Usa) {
        eng::GameObject& o = templates.CreateObject(name);
        auto& unit = o.AddScript<InfantryUnitAuthoring>();
        unit.price = 100;
        unit.countryOwner = country;
        unit.health = 100;
        unit.weaponName = "Rifle";
        unit.attackDistance = 20;
        unit.accuracy = 0.3f;
        unit.firerate = 1.5f;
        unit.ammoCapacity = 5;
        unit.reloadTime = 3;
        unit.shellPrefab = Ref(Shell(name + "Bullet", 25, 2.5f));
        auto& previewer = o.AddScript<UnitPreviewer>();
        previewer.unitNameKey = "RiflemanName";
        previewer.unitDescriptionKey = "RiflemanDescription";
        return previewer;
    }

    // --- the screen's objects, in `scene` ---

    eng::GameObject& Object(const std::string& name, eng::GameObject* parent = nullptr) {
        return scene->CreateObject(name, parent);
    }
    eng::Text& Label(eng::GameObject& parent, const std::string& name) {
        return Object(name, &parent).AddScript<eng::Text>();
    }
    // A label showing `entry` of the patterns table with the value in it.
    DynamicLocalizedString& PatternLabel(eng::GameObject& parent, const std::string& name, const std::string& entry) {
        eng::GameObject& o = Object(name, &parent);
        o.AddScript<eng::Text>();
        auto& label = o.AddScript<DynamicLocalizedString>();
        label.localization.settings = &localization;
        label.localization.SetReference("Patterns", entry);
        return label;
    }
    eng::LocalizedLabel& Localized(eng::GameObject& parent, const std::string& name) {
        eng::GameObject& o = Object(name, &parent);
        o.AddScript<eng::Text>();
        auto& label = o.AddScript<eng::LocalizedLabel>();
        // No entry is set here: the displayer supplies it from the unit shown, so that the key
        // "TankName" ends up as "Medium tank".
        label.StringReference.settings = &localization;
        return label;
    }

    Panel StatsPanel() {
        Panel p;
        eng::GameObject& o = Object("Stats Panel");
        auto& d = o.AddScript<UnitStatsDisplayer>();
        p.displayer = &d;
        d.unitNameText = &Localized(o, "Name");
        d.unitDescriptionText = &Localized(o, "Description");
        d.unitPriceText = &PatternLabel(o, "Price", "PricePattern");
        d.unitHealthText = &Label(o, "Health");
        d.unitArmorText = &PatternLabel(o, "Armor", "ArmorPattern");
        d.unitSpeedText = &Label(o, "Speed");
        d.weaponFiringDistanceText = &PatternLabel(o, "Distance", "FiringDistancePattern");
        d.weaponSpreadText = &Label(o, "Spread");
        d.weaponFirerateText = &PatternLabel(o, "Firerate", "FireratePattern");
        d.weaponReloadText = &PatternLabel(o, "Reload", "ReloadPattern");
        d.weaponAmmoText = &Label(o, "Ammo");
        d.weaponDamageText = &Label(o, "Damage");
        d.weaponPenetrationText = &PatternLabel(o, "Penetration", "PenetrationPattern");
        d.weaponNameText = &Label(o, "WeaponName");
        d.changeWeaponLeftBtn = &Object("Left", &o).AddScript<eng::Button>();
        d.changeWeaponRightBtn = &Object("Right", &o).AddScript<eng::Button>();
        // For localized and patterned labels the displayer holds the script that fills the text,
        // so the Text beside it is looked up on the same object. Plain labels are Texts already
        // and are copied as they are.
        p.name = d.unitNameText->GetGameObject().GetScript<eng::Text>();
        p.description = d.unitDescriptionText->GetGameObject().GetScript<eng::Text>();
        p.price = d.unitPriceText->GetGameObject().GetScript<eng::Text>();
        p.health = d.unitHealthText;
        p.armor = d.unitArmorText->GetGameObject().GetScript<eng::Text>();
        p.speed = d.unitSpeedText;
        p.weaponName = d.weaponNameText;
        p.distance = d.weaponFiringDistanceText->GetGameObject().GetScript<eng::Text>();
        p.spread = d.weaponSpreadText;
        p.firerate = d.weaponFirerateText->GetGameObject().GetScript<eng::Text>();
        p.reload = d.weaponReloadText->GetGameObject().GetScript<eng::Text>();
        p.ammo = d.weaponAmmoText;
        p.damage = d.weaponDamageText;
        p.penetration = d.weaponPenetrationText->GetGameObject().GetScript<eng::Text>();
        p.left = d.changeWeaponLeftBtn;
        p.right = d.changeWeaponRightBtn;
        return p;
    }

    // A camera rig at the stage with its camera (field of view 40) as a child, and a stage point.
    PreviewModelShower& ModelShower(float rotationSpeed = 30.0f, float fovCoeff = 0.5f) {
        eng::GameObject& o = Object("Model Shower");
        auto& shower = o.AddScript<PreviewModelShower>();
        eng::GameObject& rig = Object("Camera Rig");
        eng::GameObject& camera = Object("Unit Camera", &rig);
        // Relative to the rig: 3 up and 10 back, so turning the rig about the vertical axis takes
        // the camera round a circle of radius 10.
        camera.GetTransform().localPosition = {0, 3, -10};
        camera.AddScript<MainCamera>().fieldOfView = 40.0f;
        eng::GameObject& stage = Object("Stage");
        // Off the origin on every axis, so something placed at the stage cannot be confused with
        // something left at the origin.
        stage.GetTransform().localPosition = {3, 0.5f, 5};
        shower.unitCameraRig = &rig;
        shower.unitCamera = camera.GetScript<MainCamera>();
        shower.cameraRotationSpeed = rotationSpeed;
        shower.unitSizeFovCoeff = fovCoeff;
        shower.unitSpawnPos = &stage;
        return shower;
    }

    // Root objects of the running scene that carry a catalogue entry: the models shown.
    std::vector<eng::GameObject*> Models() const {
        // Searches the runtime's active scene, so the units in `templates` are not found. The
        // pointers are not owned and go stale once a model is destroyed.
        std::vector<eng::GameObject*> out;
        for (const auto& r : runtime.ActiveScene().Roots())
            if (r->GetScript<UnitPreviewer>()) out.push_back(r.get());
        return out;
    }

private:
    // Static, because it runs before any member exists. The process id keeps test programs that
    // run side by side apart. Two of these objects alive in one process would share the folder,
    // and the first to go would delete it.
    static std::filesystem::path WriteStrings() {
        const std::filesystem::path folder =
            std::filesystem::path(testing::TempDir()) / ("preview-strings-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "MainStringTable");
        std::filesystem::create_directories(folder / "Patterns");
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before the localization can read it.
        std::ofstream(folder / "locales.json") << R"({"locales": [{"code": "en", "name": "English"}]})";
        std::ofstream(folder / "MainStringTable" / "en.json")
            << R"({"TankName": "Medium tank", "TankDescription": "Two guns.", "RiflemanName": "Rifleman",
                   "RiflemanDescription": "One rifle."})";
        std::ofstream(folder / "Patterns" / "en.json")
            << R"({"PricePattern": "Price: {0}", "ArmorPattern": "Armour: {0} mm",
                   "FiringDistancePattern": "Range: {0} m", "FireratePattern": "{0} rounds/min",
                   "ReloadPattern": "Reload: {0} s", "PenetrationPattern": "Penetration: {0} mm"})";
        return folder;
    }

    // Owns the scene while it is put together. Begin leaves it null, so a second Begin would pass
    // on no scene.
    std::unique_ptr<eng::Scene> building_;
    eng::Log::Sink previousLog_;
};
