#pragma once
#include "Gameplay/States/BaseState.h"

// Everything the states switch is off; what lies outside the groups (shells, death) goes on.
class PausedState : public BaseState {
public:
    void EnterState() override { SetGroups(false, false, false); }
};
