#pragma once
#include "Gameplay/States/BaseState.h"

// The battle runs: snapshot, combat, turning, movement decisions and the agents' driving.
class PlayingState : public BaseState {
public:
    void EnterState() override { SetGroups(false, true, true); }
};
