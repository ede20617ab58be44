#pragma once
#include <span>

#include "engine/animation/AnimatorClip.h"
#include "engine/animation/AnimatorControl.h"
#include "engine/animation/AnimatorControlState.h"
#include "engine/animation/AnimatorPlayback.h"

namespace eng {

// The operations on one entity's animator. Safe in jobs: they touch only the records given.
class Animator {
public:
    // Whether `clipIndex` is the clip last requested (or the baked clip 0).
    static bool IsSameClip(const AnimatorControl& control, int clipIndex) { return control.clipIndex == clipIndex; }

    // Writes the request and sets the state to Start, also for the clip already requested.
    static void RunAnimation(AnimatorControl& control, AnimatorControlState& state, int clipIndex, float blendFactor,
                             float speedFactor, float startTimeNormalized, float transitionTime) {
        control = AnimatorControl{clipIndex, blendFactor, speedFactor, startTimeNormalized, transitionTime};
        state.value = AnimatorControlStates::Start;
    }

    // One update of `deltaTime` seconds:
    // - a requested clip other than the current one fades in over the control's transition time
    //   (its weight grows by deltaTime / transitionTime), beginning at the start time; a request
    //   outside the clip list is ignored;
    // - a request for the current clip takes over only the blend and speed factors;
    // - Stop halts the clip where it is; Start sets it going again, and a clip holding its last
    //   frame plays again from its beginning;
    // - a looping clip wraps at its end; a non-looping one holds its last frame, unless the state
    //   of this update is Start, when it wraps too.
    // The state is KeepCurrentState afterwards.
    static void Update(AnimatorPlayback& playback, const AnimatorControl& control, AnimatorControlState& state,
                       std::span<const AnimatorClip> clips, float deltaTime);
};

}  // namespace eng
