#pragma once
// Drawing the entity world: the "RenderShapes" authoring script and its baker, the render
// components (RenderShapes, RenderTint, RenderFlash), the flash clock and the entity renderer.
#include "engine/graphics/EntityPose.h"
#include "engine/graphics/EntityRenderer.h"
#include "engine/graphics/RenderFlash.h"
#include "engine/graphics/RenderFlashSystem.h"
#include "engine/graphics/RenderShapeDefinition.h"
#include "engine/graphics/RenderShapeDetail.h"
#include "engine/graphics/RenderShapeType.h"
#include "engine/graphics/RenderShapes.h"
#include "engine/graphics/RenderShapesAuthoring.h"
#include "engine/graphics/RenderShapesBaker.h"
#include "engine/graphics/RenderTint.h"

namespace eng {

class BakerRegistry;
class ScriptRegistry;
class World;

// "RenderShapes" and the "RenderShapeType" and "RenderShapeDetail" enums.
void RegisterGraphicsScripts(ScriptRegistry& registry);
void RegisterGraphicsBakers(BakerRegistry& registry);
// The flash clock (last in the frame).
void AddGraphicsSystems(World& world);

}  // namespace eng
