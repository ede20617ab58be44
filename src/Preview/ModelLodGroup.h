#pragma once
#include <vector>

#include "engine/render/LodGroup.h"
#include "engine/scene/ScriptType.h"

// The level-of-detail group of a model object: its levels as screen-height fractions, most
// detailed first, and its world size, by which the preview screen and the icon studio widen
// their camera's view. The script is the group itself, so forcing a level through either sticks.
class ModelLodGroup : public eng::Script, public eng::LodGroup {
public:
    // The levels as content gives them; Group() turns them into the group's levels.
    std::vector<float> levelHeights;

    float GetSize() const { return size; }
    // The group as the renderer selects levels with it.
    eng::LodGroup& Group();

    static void Describe(eng::ScriptType<ModelLodGroup>& t) {
        t.Field("levels", &ModelLodGroup::levelHeights);
        t.Field("size", &eng::LodGroup::size);
    }
};
