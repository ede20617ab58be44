/*
 * Registers the authoring type under the script name content uses, and the baker that turns it
 * into components.
 */
#include "engine/animation/Animation.h"

#include "engine/scene/BakeContext.h"
#include "engine/scene/ScriptRegistry.h"

namespace eng {

void RegisterAnimationScripts(ScriptRegistry& registry) { registry.Register<AnimatorAuthoring>("Animator"); }

void RegisterAnimationBakers(BakerRegistry& registry) { registry.Register<AnimatorBaker>(); }

}  // namespace eng
