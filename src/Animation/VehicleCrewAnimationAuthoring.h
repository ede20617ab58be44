#pragma once
#include "engine/scene/Script.h"

// On a crew figure's object inside a vehicle template, beside the figure's animator.
class VehicleCrewAnimationAuthoring : public eng::Script {};
