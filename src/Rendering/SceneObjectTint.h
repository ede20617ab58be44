#pragma once
#include "engine/graphics/RenderTint.h"

namespace eng {
class GameObject;
}

// Colours a scene object (a catalogue model, an icon studio unit) as its baked entity would be
// coloured in battle: by the side of the nearest unit or turret authoring up its parent chain, so a
// turret has its own and a crew figure takes its vehicle's. Scene models never die, so no wrecks.
class SceneObjectTint {
public:
    static eng::RenderTint Of(const eng::GameObject& object);
};
