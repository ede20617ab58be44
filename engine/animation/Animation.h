#pragma once
// Per-entity animators: control, state, playback and clip list; the "Animator" authoring script;
// model attachment anchors; the parts and clip tracks that pose the drawn model.
#include "engine/animation/AnimationClipDefinition.h"
#include "engine/animation/AnimationTrackDefinition.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorAuthoring.h"
#include "engine/animation/AnimatorBaker.h"
#include "engine/animation/AnimatorClip.h"
#include "engine/animation/AnimatorControl.h"
#include "engine/animation/AnimatorControlState.h"
#include "engine/animation/AnimatorPlayback.h"
#include "engine/animation/AnimatorPose.h"
#include "engine/animation/AnimatorSystem.h"
#include "engine/animation/AttachmentAnchor.h"
#include "engine/animation/AttachmentBaker.h"
#include "engine/animation/AttachmentInitializer.h"
#include "engine/animation/BakedClipSet.h"
#include "engine/animation/ClipSetBuilder.h"
#include "engine/animation/NodePose.h"

namespace eng {

class ScriptRegistry;
class BakerRegistry;

// "Animator".
void RegisterAnimationScripts(ScriptRegistry& registry);
void RegisterAnimationBakers(BakerRegistry& registry);

}  // namespace eng
