#pragma once
#include "Combat/CountryOwner.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/scene/ScriptType.h"

class GameStatesMachine;
class LevelRules;

// Counts the living units of both sides when the battle starts and then every half second of
// real time, for as long as its object is active: through pauses, time scale 0 and the result.
class UnitsCountHandler : public eng::Script {
public:
    // (player's side, opposing side), after every count.
    eng::Event<int, int> UnitsCountChanged;
    LevelRules* levelRules = nullptr;
    GameStatesMachine* gameStatesMachine = nullptr;

    // The listener of the battle's start: begins counting (a second start counts twice as often).
    void BattleStarted();
    void CheckCounts();
    int GetPlayingAsCount() const { return playingAsCount; }
    int GetPlayingAgainstCount() const { return playingAgainstCount; }
    // Units with an owner of `side` and no dead tag; a third side counts for nobody.
    int GetSideCount(CountryOwner side) const;

    void OnEnable() override;
    void OnDisable() override;

    static void Inject(eng::InjectionType<UnitsCountHandler>& t);

    static constexpr float CountInterval = 0.5f;  // seconds of real time

private:
    eng::Routine CheckRoutine();

    int playingAsCount = 0;
    int playingAgainstCount = 0;
};
