#pragma once
#include "engine/scene/ScriptType.h"

class AnalyticsManager;
class GameStatusHandler;

// Reports the end of the level with its result and play time. It subscribes to the result once,
// at injection, so it is told before the game pauses and before the result is shown. Its object
// also carries the AnalyticsManager.
class LevelAnalyticsHandler : public eng::Script {
public:
    void Initialize(GameStatusHandler& statusHandler);
    void Victory();
    void Defeated();

    // Real seconds since the object's first frame: preparation, pauses and the time after the
    // result included.
    float PlayTime() const { return playTime; }

    void Awake() override;
    void Update() override;
    void OnDisable() override;

    static void Inject(eng::InjectionType<LevelAnalyticsHandler>& t);

private:
    void Report(const char* result);

    AnalyticsManager* analytics = nullptr;
    GameStatusHandler* gameStatusHandler = nullptr;
    float playTime = 0;
};
