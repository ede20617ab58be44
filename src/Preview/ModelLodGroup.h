#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/LodGroup.h"
#include "engine/scene/ScriptType.h"

// The level-of-detail group of a model object: its levels as screen-height fractions, most
// detailed first, and its world size, by which the preview screen widens its camera's view.
class ModelLodGroup : public eng::Script {
public:
    std::vector<float> levels;
    float size = 1.0f;

    // -1 while the distance chooses the level.
    int32_t forcedLevel = -1;

    void ForceLOD(int32_t index) { forcedLevel = index < 0 ? -1 : index; }
    float GetSize() const { return size; }
    // The group as the renderer selects levels with it.
    eng::LodGroup Group() const;

    static void Describe(eng::ScriptType<ModelLodGroup>& t) {
        t.Field("levels", &ModelLodGroup::levels);
        t.Field("size", &ModelLodGroup::size);
    }
};
