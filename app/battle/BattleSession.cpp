#include "BattleSession.h"

#include <utility>

#include "Game.h"
#include "Gameplay/BattleEffectBudget.h"
#include "Gameplay/StateSystemGroups.h"
#include "Help Instruments/HelpInstruments.h"
#include "Loading/LoadingScripts.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/navigation/AgentLocomotionSystemGroup.h"

namespace {
// The registries must exist before the content database that reads them is built.
eng::ScriptRegistry& Registered(eng::ScriptRegistry& scripts) {
    RegisterGameScripts(scripts);
    // The level scenes' restart and menu buttons belong to the loading module.
    RegisterLoadingScripts(scripts);
    // The developer tools' scenes (the icon studio) load in the game too.
    RegisterHelpInstrumentsScripts(scripts);
    return scripts;
}
}  // namespace

BattleSession::BattleSession(std::filesystem::path contentRoot)
    : content_(Registered(scripts_), contentRoot) {
    // Sound clips come from the same content as the templates.
    if (eng::AudioClipLibrary::Default().ContentRoot() != contentRoot)
        eng::AudioClipLibrary::Default().SetContentRoot(contentRoot);
    RegisterGameBakers(bakers_);
    AddGameSystems(world_);
    // Scene scripts reach the entity world through the default world.
    previousDefaultWorld_ = eng::World::DefaultGameObjectInjectionWorld;
    eng::World::DefaultGameObjectInjectionWorld = &world_;
    runtime_ = std::make_unique<eng::SceneRuntime>(eng::SceneRuntime::Settings{&content_, &bakers_, &world_, &time_});
    injection_ = std::make_unique<eng::SceneInjection>(*runtime_);
    loop_ = std::make_unique<eng::GameLoop>(*runtime_, &world_, nullptr, &input_);
}

BattleSession::~BattleSession() {
    loop_.reset();
    injection_.reset();  // it listens to the runtime
    runtime_.reset();
    if (eng::World::DefaultGameObjectInjectionWorld == &world_)
        eng::World::DefaultGameObjectInjectionWorld = previousDefaultWorld_;
}

std::vector<eng::ContentError> BattleSession::LoadContent() { return content_.LoadTemplates(); }

bool BattleSession::LoadScene(std::string_view name) { return runtime_->LoadScene(name); }

void BattleSession::LoadScene(std::unique_ptr<eng::Scene> scene) { runtime_->ReplaceScene(std::move(scene)); }

void BattleSession::StartBattle() {
    if (auto* preparation = world_.GetExistingSystem<PreparationStateSystemGroup>()) preparation->Enabled = false;
    if (auto* playing = world_.GetExistingSystem<PlayingStateSystemGroup>()) playing->Enabled = true;
    if (auto* locomotion = world_.GetExistingSystem<eng::AgentLocomotionSystemGroup>()) locomotion->Enabled = true;
    BattleEffectBudget::Reserve(world_.GetEntityManager());
}

void BattleSession::Frame() { loop_->Frame(FrameSeconds); }

bool BattleSession::LoadContent(std::ostream& err) {
    std::vector<eng::ContentError> errors = LoadContent();
    if (errors.empty()) return true;
    err << "battle: the content has " << errors.size() << " error(s):\n";
    for (const eng::ContentError& e : errors) err << e.ToString() << "\n";
    return false;
}
