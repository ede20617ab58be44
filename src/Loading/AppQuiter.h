#pragma once
#include "engine/scene/ScriptType.h"

// Quits the application (after the current frame).
class AppQuiter : public eng::Script {
public:
    void Quit();
};
