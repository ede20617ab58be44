#pragma once
#include <vector>

#include "Death/DeathSystem.h"
#include "Gameplay/StateSystemGroups.h"
#include "engine/ecs/Ecs.h"

// Silences dead units, in every game state: a dead unit's sound source is taken off at once.
// Runs on the main thread right after the deaths of the frame. It also puts the mixer's listener
// where the main camera is, for the shot and death sounds the frame starts.
class AudioSystem : public eng::SystemBase {
public:
    using UpdateAfter = eng::TypeList<DeathSystem>;
    using UpdateBefore = eng::TypeList<PlayingStateSystemGroup>;

    void OnCreate() override;
    void OnUpdate() override;

private:
    eng::EntityQuery voicedDead_;
    std::vector<eng::Entity> silenced_;  // kept between frames for its capacity
};
