/*
 * Turns a level's start and end into named custom events with their parameters and passes them
 * straight to the default analytics service, keeping no state.
 */
#include "AnalyticsManager.h"

#include "engine/analytics/AnalyticsService.h"

void AnalyticsManager::LevelEndedEvent(const std::string& levelName, const std::string& result, float playTime) {
    eng::AnalyticsService::Default().CustomEvent(
        "LevelEnded", {{"Level", levelName}, {"Reason", result}, {"Play time", playTime}});
}

void AnalyticsManager::LevelStartedEvent(const std::string& levelName) {
    eng::AnalyticsService::Default().CustomEvent("LevelStarted", {{"Level", levelName}});
}
