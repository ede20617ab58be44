#pragma once
#include "engine/graphics/RenderShapesAuthoring.h"
#include "engine/scene/Baker.h"

namespace eng {

// RenderShapes on the object's entity (several scripts on one object add up), a white RenderTint
// beside it, and a RenderFlash when the script gives a visible time.
class RenderShapesBaker : public Baker<RenderShapesAuthoring> {
public:
    void Bake(const RenderShapesAuthoring& authoring) override;
    // A part of an animated model: its shapes go onto the model's entity, on the part.
    bool BakesFoldedObjects() const override { return true; }
};

}  // namespace eng
