/*
 * Connects the game to the engine through three functions: one names script types and enums for
 * content files, one supplies the bakers that turn authoring scripts into components, and one adds
 * the systems to a world. A feature often needs an entry in each. Death effects show the path:
 * DeadVfxAuthoring is registered by name, DeadVfxBaker turns its list into a buffer, and
 * DeathSystem has DieJob read that buffer when a unit dies. Button operations go to a separate
 * binding registry, filled along with the scripts.
 */
#include "Game.h"

#include "Combat/Authorings/DotUnitBaker.h"
#include "Combat/Authorings/InfantryUnitBaker.h"
#include "Combat/Authorings/SelfPropelledGunUnitBaker.h"
#include "Combat/Authorings/TurretBaker.h"
#include "Combat/Authorings/VehicleUnitBaker.h"
#include "Audio/ECS/OnDeadAudioPlayerBaker.h"
#include "Animation/AnimationSetterSystem.h"
#include "Animation/Rifleman/RiflemanAttachmentInitializer.h"
#include "Animation/VehicleCrewAnimationBaker.h"
#include "Animation/VehicleCrewAnimationSetterSystem.h"
#include "Camera/CameraController.h"
#include "Audio/ECS/AudioSystem.h"
#include "Audio/Scripts/AudioMixerManager.h"
#include "Audio/Scripts/BasicAudioPlayer.h"
#include "Audio/Scripts/ButtonClickedSoundPlayer.h"
#include "Audio/Scripts/MusicAudioPlayer.h"
#include "Installers/AudioInstaller.h"
#include "Combat/System/CombatSystem.h"
#include "DamageSystem/DamageSystem.h"
#include "Death/DeathSystem.h"
#include "Death/VFX/DeadVfxBaker.h"
#include "Locomotion/TankLocomotionBaker.h"
#include "Locomotion/TankLocomotionSystem.h"
#include "Locomotion/TankSeekingSystem.h"
#include "Movement/MovementSystem.h"
#include "Movement/MovementTargetSetterSystem.h"
#include "Rotation/RotationSystem.h"
#include "Shells/ShellBaker.h"
#include "Shells/ShellSystem.h"
#include "Spatial System/SpatialObjectBaker.h"
#include "Spatial System/SpatialSystem.h"
#include "Analytics/AnalyticsManager.h"
#include "Gameplay/Analytics/LevelAnalyticsHandler.h"
#include "Gameplay/LevelRules.h"
#include "Gameplay/MoneyHandler.h"
#include "Gameplay/States/GameStatesMachine.h"
#include "Gameplay/Victory/GameStatusHandler.h"
#include "Gameplay/Victory/UnitsCountHandler.h"
#include "Helpers/MainCamera.h"
#include "Preview/CountrySelectorUI.h"
#include "Preview/DefaultPreviwSetter.h"
#include "Preview/ModelLodGroup.h"
#include "Preview/PreviewModelShower.h"
#include "Preview/PreviewerListShower.h"
#include "Preview/PreviewersHandler.h"
#include "Preview/UnitSelectorDisplayer.h"
#include "Preview/UnitStatsDisplayer.h"
#include "Installers/InGameScene/GameStateMachineInstaller.h"
#include "Installers/InGameScene/GameStatusHandlerInstaller.h"
#include "Installers/InGameScene/LevelRulesInstaller.h"
#include "Installers/InGameScene/MoneyHandlerInstaller.h"
#include "Installers/InGameScene/SpawningControllerInstaller.h"
#include "Installers/InGameScene/UnitsCountHandlerInstaller.h"
#include "Installers/InGameScene/UnitsSpawnerInstaller.h"
#include "Spawning/ECS/SpawnZoneBaker.h"
#include "Spawning/ECS/SpawnerBaker.h"
#include "Spawning/ECS/UnitSpawningSystem.h"
#include "Spawning/Scripts/SpawningController.h"
#include "Spawning/Scripts/UnitsSpawner.h"
#include "Unit/Preview/UnitPreviewer.h"
#include "Gameplay/UI/GameStatusUIController.h"
#include "Gameplay/UI/MoneyDisplayer.h"
#include "Gameplay/UI/StatesCanvasesDisplayer.h"
#include "Gameplay/UI/UnitsCountDisplayer.h"
#include "Installers/LocaleSetterInstaller.h"
#include "Settings/InitialLocalizationSetter.h"
#include "Settings/LocaleSetter.h"
#include "Settings/LocaleSetterInUI.h"
#include "Settings/MasterVolumeSlider.h"
#include "Settings/MusicVolumeSlider.h"
#include "Settings/VfxVolumeSlider.h"
#include "Spawning/UI/AvailableForSpawnUnitsShower.h"
#include "Spawning/UI/CountryChangerUI.h"
#include "Spawning/UI/UnitDeselector.h"
#include "Spawning/UI/UnitSelector.h"
#include "Spawning/UI/UnitTypeSelector.h"
#include "UI/DynamicLocalizedString.h"
#include "UI/SliderAddition.h"

#include "engine/animation/Animation.h"
#include "engine/audio/Audio.h"
#include "engine/graphics/Graphics.h"
#include "engine/navigation/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/scene/BakeContext.h"
#include "engine/scene/ColliderAuthoring.h"
#include "engine/scene/ScriptRegistry.h"
#include "engine/transforms/Transforms.h"
#include "engine/ui/BindingRegistry.h"
#include "engine/ui/Ui.h"

// The engine's script sets come first, except the interface set, which is registered further down
// beside the game's own interface scripts. The strings are the names content files use and are
// independent of the C++ identifiers, so a class can be renamed freely as long as its string stays
// the same.
void RegisterGameScripts(eng::ScriptRegistry& registry) {
    eng::RegisterEngineScripts(registry);
    eng::RegisterNavigationScripts(registry);
    eng::RegisterAnimationScripts(registry);
    eng::RegisterAudioScripts(registry);
    eng::RegisterGraphicsScripts(registry);

    // Player and Enemy share this list with the countries, so a field of this type can name either
    // a side or a country. An enumerator added to the C++ type also needs a pair here before
    // content can name it.
    registry.Enums().Register<CountryOwner>(
        "CountryOwner", {{"Unknown", CountryOwner::Unknown}, {"Player", CountryOwner::Player},
                         {"Enemy", CountryOwner::Enemy}, {"Usa", CountryOwner::Usa}, {"Ger", CountryOwner::Ger},
                         {"Sov", CountryOwner::Sov}, {"Eng", CountryOwner::Eng}, {"Jap", CountryOwner::Jap},
                         {"Fra", CountryOwner::Fra}, {"Ita", CountryOwner::Ita}});
    // The choice matters at death: DieJob leaves the collider and agent on a Vehicle, so its wreck
    // keeps blocking, and removes them from units of the other types.
    registry.Enums().Register<UnitType>("UnitType", {{"Unknown", UnitType::Unknown},
                                                     {"Infantry", UnitType::Infantry},
                                                     {"Vehicle", UnitType::Vehicle},
                                                     {"DefensiveStructure", UnitType::DefensiveStructure}});
    registry.Register<BaseUnit>("BaseUnit");
    registry.Register<DotAuthoring>("DotAuthoring");
    registry.Register<InfantryUnitAuthoring>("InfantryUnitAuthoring");
    registry.Register<SelfPropelledGunAuthoring>("SelfPropelledGunAuthoring");
    registry.Register<VehicleAuthoring>("VehicleAuthoring");
    registry.Register<TurretAuthoring>("TurretAuthoring");
    registry.Register<SpatialObjectAuthoring>("SpatialObjectAuthoring");
    registry.Enums().Register<ShellType>("ShellType", {{"simple", ShellType::simple}, {"splash", ShellType::splash}});
    registry.Register<ShellAuthoring>("ShellAuthoring");
    // Carries the list of effect templates. DeadVfxBaker, registered below, must be present as
    // well, since DieJob reads the baked buffer and not this script.
    registry.Register<DeadVfxAuthoring>("DeadVfxAuthoring");
    registry.Register<OnDeadAudioPlayerAuthoring>("OnDeadAudioPlayerAuthoring");
    registry.Register<TankLocomotionAuthoring>("TankLocomotionAuthoring");

    // Presentation: crew figures, the rifleman's anchors, the sound players and the mixer manager.
    registry.Register<VehicleCrewAnimationAuthoring>("VehicleCrewAnimationAuthoring");
    registry.Enums().Register<AnchorIdsRifleman>("AnchorIdsRifleman", {{"RightHand", AnchorIdsRifleman::RightHand}});
    // Baked by the engine's AttachmentBaker, instantiated for this class in RegisterGameBakers.
    registry.Register<RiflemanAttachmentInitializer>("RiflemanAttachmentInitializer");
    registry.Register<AudioMixerManager>("AudioMixerManager");
    registry.Register<BasicAudioPlayer>("BasicAudioPlayer");
    registry.Register<MusicAudioPlayer>("MusicAudioPlayer");
    registry.Register<ButtonClickedSoundPlayer>("ButtonClickedSoundPlayer");
    registry.Register<AudioInstaller>("AudioInstaller");
    registry.Register<CameraController>("CameraController");

    // The unit preview screen; its buttons call the operations bound here.
    registry.Register<ModelLodGroup>("ModelLodGroup");
    registry.Register<PreviewersHandler>("PreviewersHandler");
    // The string has to match the content files letter for letter, so it can change only together
    // with them.
    registry.Register<DefaultPreviwSetter>("DefaultPreviwSetter");
    registry.Register<PreviewModelShower>("PreviewModelShower");
    registry.Register<UnitStatsDisplayer>("UnitStatsDisplayer");
    registry.Register<CountrySelectorUI>("CountrySelectorUI");
    registry.Register<PreviewerListShower>("PreviewerListShower");
    registry.Register<UnitSelectorDisplayer>("UnitSelectorDisplayer");
    // These calls fill the default binding registry, not the script registry passed in, and name
    // no operations at this point. ModelLodGroup, PreviewModelShower and PreviewerListShower are
    // registered as scripts only, so a button has nothing of theirs to call through these lines.
    eng::BindingRegistry::Default().Register<PreviewersHandler>();
    eng::BindingRegistry::Default().Register<DefaultPreviwSetter>();
    eng::BindingRegistry::Default().Register<UnitStatsDisplayer>();
    eng::BindingRegistry::Default().Register<CountrySelectorUI>();
    eng::BindingRegistry::Default().Register<UnitSelectorDisplayer>();

    // Match flow: catalogue entries, spawner and zones, the battle scene's game-flow objects and
    // their installers, and the main camera taps are cast through.
    registry.Register<UnitPreviewer>("UnitPreviewer");
    // Player and Enemy are also names in CountryOwner. The two lists do not clash, because each is
    // registered under its own enum type and name.
    registry.Enums().Register<SpawnZoneType>("SpawnZoneType",
                                             {{"Player", SpawnZoneType::Player}, {"Enemy", SpawnZoneType::Enemy}});
    registry.Register<SpawnerAuthoring>("SpawnerAuthoring");
    registry.Register<SpawnZoneAuthoring>("SpawnZoneAuthoring");
    registry.Register<LevelRules>("LevelRules");
    registry.Register<MoneyHandler>("MoneyHandler");
    registry.Register<UnitsSpawner>("UnitsSpawner");
    registry.Register<SpawningController>("SpawningController");
    registry.Register<GameStatesMachine>("GameStatesMachine");
    registry.Register<UnitsCountHandler>("UnitsCountHandler");
    registry.Register<GameStatusHandler>("GameStatusHandler");
    // Belongs on the same object as an AnalyticsManager: its Awake looks for the manager there,
    // and without one the end of a level goes unreported.
    registry.Register<LevelAnalyticsHandler>("LevelAnalyticsHandler");
    registry.Register<AnalyticsManager>("AnalyticsManager");
    registry.Register<GameStateMachineInstaller>("GameStateMachineInstaller");
    registry.Register<GameStatusHandlerInstaller>("GameStatusHandlerInstaller");
    registry.Register<LevelRulesInstaller>("LevelRulesInstaller");
    registry.Register<MoneyHandlerInstaller>("MoneyHandlerInstaller");
    registry.Register<SpawningControllerInstaller>("SpawningControllerInstaller");
    registry.Register<UnitsCountHandlerInstaller>("UnitsCountHandlerInstaller");
    registry.Register<UnitsSpawnerInstaller>("UnitsSpawnerInstaller");
    registry.Register<MainCamera>("MainCamera");

    // Player interface: the engine's widgets, the localized labels, the battle HUD, the spawn
    // panel, the language and volume settings and the locale installer.
    eng::RegisterUiScripts(registry);
    registry.Register<DynamicLocalizedString>("DynamicLocalizedString");
    registry.Register<SliderAddition>("SliderAddition");
    registry.Register<MoneyDisplayer>("MoneyDisplayer");
    registry.Register<UnitsCountDisplayer>("UnitsCountDisplayer");
    registry.Register<StatesCanvasesDisplayer>("StatesCanvasesDisplayer");
    registry.Register<GameStatusUIController>("GameStatusUIController");
    registry.Register<CountryChangerUI>("CountryChangerUI");
    registry.Register<AvailableForSpawnUnitsShower>("AvailableForSpawnUnitsShower");
    registry.Register<UnitDeselector>("UnitDeselector");
    registry.Register<UnitSelector>("UnitSelector");
    registry.Register<UnitTypeSelector>("UnitTypeSelector");
    registry.Register<InitialLocalizationSetter>("InitialLocalizationSetter");
    registry.Register<LocaleSetter>("LocaleSetter");
    registry.Register<LocaleSetterInUI>("LocaleSetterInUI");
    // This type has no include of its own in the list above; its declaration arrives through
    // another header, so take care when removing includes that look unneeded.
    registry.Register<VolumeSlider>("VolumeSlider");
    registry.Register<MasterVolumeSlider>("MasterVolumeSlider");
    registry.Register<MusicVolumeSlider>("MusicVolumeSlider");
    registry.Register<VfxVolumeSlider>("VfxVolumeSlider");
    registry.Register<LocaleSetterInstaller>("LocaleSetterInstaller");

    // The public operations the scenes bind to buttons.
    eng::BindingRegistry& bindings = eng::BindingRegistry::Default();
    // Each binding pairs the string a scene's button refers to with the member function it runs.
    // Renaming the function is harmless while the string is kept; changing the string breaks the
    // link from the scenes that use it.
    bindings.For<GameStatesMachine>().Method("StartBattle", &GameStatesMachine::StartBattle);
    bindings.For<GameStatesMachine>().Method("Pause", &GameStatesMachine::Pause);
    bindings.For<GameStatesMachine>().Method("Unpause", &GameStatesMachine::Unpause);
    // The cast picks the Play that takes no arguments. The address of an overloaded member does
    // not say by itself which overload is meant, so the binding could not deduce its type without
    // the cast.
    bindings.For<BasicAudioPlayer>().Method("Play", static_cast<void (BasicAudioPlayer::*)()>(&BasicAudioPlayer::Play));
    bindings.For<ButtonClickedSoundPlayer>().Method("PlaySound", &ButtonClickedSoundPlayer::PlaySound);
    bindings.For<CountryChangerUI>().Method<bool>("SelectCountry", &CountryChangerUI::SelectCountry);
    // Operation names are looked up per class through For, so this SelectUnit belongs to
    // UnitDeselector. UnitSelector gets no binding in this function.
    bindings.For<UnitDeselector>().Method("SelectUnit", &UnitDeselector::SelectUnit);
    bindings.For<UnitTypeSelector>().Method("SelectType", &UnitTypeSelector::SelectType);
    bindings.For<LocaleSetter>().Method<bool>("SetLocale", &LocaleSetter::SetLocale);
    // The operation string is spelled like the member function, and scenes refer to it in exactly
    // this form, so neither can be tidied alone without checking the other.
    bindings.For<LocaleSetterInUI>().Method("PreviosLocale", &LocaleSetterInUI::PreviosLocale);
    bindings.For<LocaleSetterInUI>().Method("NextLocale", &LocaleSetterInUI::NextLocale);
}

// Bakers are registered by type with no name string, since the authoring class is already part of
// the baker's type, as in DeadVfxBaker. Authoring data that systems should see needs both a script
// entry above and a baker here.
void RegisterGameBakers(eng::BakerRegistry& registry) {
    registry.Register<DotUnitBaker>();
    registry.Register<InfantryUnitBaker>();
    registry.Register<SelfPropelledGunUnitBaker>();
    registry.Register<VehicleUnitBaker>();
    registry.Register<TurretBaker>();
    registry.Register<SpatialObjectBaker>();
    registry.Register<ShellBaker>();
    // Adds its buffer even when the authored list is empty. DieJob then finds a buffer of length
    // zero and spawns nothing, just as for a unit without the buffer.
    registry.Register<DeadVfxBaker>();
    registry.Register<OnDeadAudioPlayerBaker>();
    eng::RegisterNavigationBakers(registry);
    registry.Register<TankLocomotionBaker>();
    registry.Register<SpawnerBaker>();
    registry.Register<SpawnZoneBaker>();
    eng::RegisterAnimationBakers(registry);
    eng::RegisterAudioBakers(registry);
    eng::RegisterGraphicsBakers(registry);
    registry.Register<VehicleCrewAnimationBaker>();
    // The engine's attachment baker is a template over the initializer script, so the game needs
    // no baker class of its own for the rifleman.
    registry.Register<eng::AttachmentBaker<RiflemanAttachmentInitializer>>();
}

// The order of these calls is part of the behaviour: where two systems declare nothing about each
// other, the earlier call runs first. Before moving a line, check the UpdateAfter and UpdateBefore
// lists of the systems it passes.
void AddGameSystems(eng::World& world) {
    // Engine stages: fixed step (navigation stages, then the physics rebuild), transform update.
    eng::AddNavigationSystems(world);
    eng::AddPhysicsSystems(world);
    // Although this is registered ahead of the game systems, DeathSystem declares itself before
    // TransformSystemGroup, and the declaration takes precedence. Death sounds and effects
    // therefore already exist when the transform update runs.
    eng::AddTransformSystems(world);

    // Game systems, registered in frame order; each also declares its group and ordering, and
    // registration order settles what the declarations leave open:
    //   ShellSystem, PreparationStateSystemGroup (UnitSpawningSystem), DamageSystem,
    //   VehicleCrewAnimationSetterSystem, the animator update, DeathSystem, AudioSystem,
    //   PlayingStateSystemGroup (RotationSystem, SpatialSystem, AnimationSetterSystem,
    //   MovementSystem, CombatSystem, MovementTargetSetterSystem).
    world.AddSystem<ShellSystem>();
    world.AddSystem<PreparationStateSystemGroup>();
    world.AddSystem<UnitSpawningSystem>();
    // Subtracts damage from health directly within its own update instead of recording it for
    // later, so DeathSystem finds the new values in the same frame.
    world.AddSystem<DamageSystem>();
    world.AddSystem<VehicleCrewAnimationSetterSystem>();
    // An engine system added by hand among the game's own, so that its turn between crew animation
    // and death is fixed here.
    world.AddSystem<eng::AnimatorSystem>();
    // Must follow DamageSystem, or a kill would show a frame late. A unit at 25 health that takes
    // a hit of 30 is left at -5 by DamageSystem; the test for zero or below then passes here, and
    // the unit is tagged dead in the same frame.
    world.AddSystem<DeathSystem>();
    // Comes after DeathSystem, whose playback has by then created the sound instances of units
    // that died this frame.
    world.AddSystem<AudioSystem>();
    // DeathSystem has already played back its removals, so a unit killed this frame enters this
    // group without its WeaponComponent and RotationComponent, and so do its direct children.
    world.AddSystem<PlayingStateSystemGroup>();
    world.AddSystem<RotationSystem>();
    world.AddSystem<SpatialSystem>();
    world.AddSystem<AnimationSetterSystem>();
    world.AddSystem<MovementSystem>();
    world.AddSystem<CombatSystem>();
    world.AddSystem<MovementTargetSetterSystem>();
    // Tank steering and driving join the navigation seeking and locomotion stages.
    world.AddSystem<TankSeekingSystem>();
    // Being registered late does not make the tank systems run after the battle group: the
    // navigation stages they join belong to the fixed step.
    world.AddSystem<TankLocomotionSystem>();
    // Sound sources of instances made this frame start after the transform update.
    eng::AddAudioSystems(world);
    // Flashes (muzzle, hit and death effects) are timed from the end of the update that made them.
    eng::AddGraphicsSystems(world);
}
