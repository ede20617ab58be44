#pragma once
#include "engine/scene/ScriptType.h"

// Restarts the active scene through the loading scene.
class SelfSceneLoader : public eng::Script {
public:
    void Restart();
};
