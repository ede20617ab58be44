#pragma once
#include "engine/scene/Script.h"

// Puts the object's entity into the spatial snapshot.
struct SpatialObjectAuthoring : eng::Script {};
