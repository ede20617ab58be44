#pragma once
#include "Gameplay/States/BaseState.h"

// Units are placed: owner stamping runs, the battle and the agents' driving do not.
class PreparationState : public BaseState {
public:
    void EnterState() override { SetGroups(true, false, false); }
};
