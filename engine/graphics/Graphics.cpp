/*
 * Hooks the graphics module into the engine through three separate calls, for scripts and enums,
 * for the baker and for the flash system.
 */
#include "engine/graphics/Graphics.h"

#include "engine/scene/BakeContext.h"
#include "engine/scene/ScriptRegistry.h"

namespace eng {

void RegisterGraphicsScripts(ScriptRegistry& registry) {
    registry.Enums().Register<RenderShapeType>(
        "RenderShapeType", {{"Box", RenderShapeType::Box},
                            {"Cylinder", RenderShapeType::Cylinder},
                            {"Sphere", RenderShapeType::Sphere},
                            {"Capsule", RenderShapeType::Capsule},
                            {"Plane", RenderShapeType::Plane},
                            {"Line", RenderShapeType::Line}});
    registry.Enums().Register<RenderShapeDetail>("RenderShapeDetail", {{"Always", RenderShapeDetail::Always},
                                                                         {"Near", RenderShapeDetail::Near},
                                                                         {"Far", RenderShapeDetail::Far}});
    // The registered name belongs to the authoring type, not to the RenderShapes component the
    // renderer reads.
    registry.Register<RenderShapesAuthoring>("RenderShapes");
}

void RegisterGraphicsBakers(BakerRegistry& registry) { registry.Register<RenderShapesBaker>(); }

// OnCreate runs within this call. AddSystem returns the existing system if there is one, so a
// repeated call adds nothing.
void AddGraphicsSystems(World& world) { world.AddSystem<RenderFlashSystem>(); }

}  // namespace eng
