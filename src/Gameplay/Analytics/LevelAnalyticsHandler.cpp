/*
 * Counts play time and, on victory or defeat, sends it with the scene's name and the result to the
 * AnalyticsManager on the same object. Injection subscribes to both events and OnDisable removes
 * them, so a disabled handler reports nothing, even if enabled again.
 */
#include "Gameplay/Analytics/LevelAnalyticsHandler.h"

#include "Analytics/AnalyticsManager.h"
#include "Gameplay/Victory/GameStatusHandler.h"
#include "engine/core/TimeState.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRuntime.h"

void LevelAnalyticsHandler::Inject(eng::InjectionType<LevelAnalyticsHandler>& t) {
    t.Method("Initialize", &LevelAnalyticsHandler::Initialize);
}

void LevelAnalyticsHandler::Initialize(GameStatusHandler& statusHandler) {
    gameStatusHandler = &statusHandler;
    statusHandler.Defeated += {this, &LevelAnalyticsHandler::Defeated};
    statusHandler.Victory += {this, &LevelAnalyticsHandler::Victory};
}

void LevelAnalyticsHandler::Awake() { analytics = GetGameObject().GetScript<AnalyticsManager>(); }

void LevelAnalyticsHandler::Update() {
    const eng::SceneRuntime* runtime = GetRuntime();
    // Unscaled time keeps counting while the time scale is zero. Without a runtime, the default
    // time state is used.
    playTime += (runtime ? runtime->Time() : eng::TimeState::Default()).unscaledDeltaTime();
}

void LevelAnalyticsHandler::OnDisable() {
    // Enabling again does not subscribe again: the subscription belongs to the injection.
    if (!gameStatusHandler) return;
    // Removal passes the same object and method pair that Initialize added.
    gameStatusHandler->Defeated -= {this, &LevelAnalyticsHandler::Defeated};
    gameStatusHandler->Victory -= {this, &LevelAnalyticsHandler::Victory};
}

void LevelAnalyticsHandler::Victory() { Report("Victory"); }
void LevelAnalyticsHandler::Defeated() { Report("Defeated"); }

void LevelAnalyticsHandler::Report(const char* result) {
    // Stays null if Awake found no manager; the result is then dropped.
    if (!analytics) return;
    const eng::SceneRuntime* runtime = GetRuntime();
    const std::string& level = runtime ? runtime->ActiveScene().Name() : GetGameObject().GetScene().Name();
    analytics->LevelEndedEvent(level, result, playTime);
}
