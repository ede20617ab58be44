#pragma once
#include "engine/animation/Animator.h"

// Every clip request of the game: no blend, normal speed, from the clip's beginning, with a
// crossfade of 0.3 s.
inline void RunAnimationRequest(eng::AnimatorControl& control, eng::AnimatorControlState& state, int clipId) {
    eng::Animator::RunAnimation(control, state, clipId, 0.0f, 1.0f, 0.0f, 0.3f);
}
