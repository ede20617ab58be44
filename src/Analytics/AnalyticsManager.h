#pragma once
#include <string>

#include "engine/scene/ScriptType.h"

// The game's custom analytics events, sent to the analytics service; its answer is not examined.
class AnalyticsManager : public eng::Script {
public:
    // "LevelEnded" with "Level", "Reason" and "Play time".
    void LevelEndedEvent(const std::string& levelName, const std::string& result, float playTime);
    // "LevelStarted" with "Level"; nothing sends it yet.
    void LevelStartedEvent(const std::string& levelName);
};
