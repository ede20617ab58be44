/*
 * Advances one animator by one update: it consumes the requested state, switches clip if the
 * control asks for another, applies Start or Stop, then moves the current clip and any clip fading
 * out. Playback carries everything between updates; a previousClip of -1 means no fade is running.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

bool IsClip(int index, std::span<const AnimatorClip> clips) { return index >= 0 && size_t(index) < clips.size(); }

// Moves a clip's time on by `step` seconds; true when a non-looping clip came to its end and holds.
bool Advance(float& time, const AnimatorClip& clip, float step, bool wrapAtEnd) {
    // Written as a negation so that a NaN length also lands here, before it can reach fmod.
    if (!(clip.length > 0)) {
        time = 0;
        return !clip.loop && !wrapAtEnd;
    }
    time += step;
    if (time >= clip.length) {
        if (clip.loop || wrapAtEnd) {
            // With length 0.8, a time of 0.75 and a step of 0.1 give 0.85, which wraps to 0.05.
            time = std::fmod(time, clip.length);
            return false;
        }
        time = clip.length;
        return true;
    }
    if (time < 0) {  // a negative speed runs the clip backwards
        if (clip.loop || wrapAtEnd) {
            // With length 0.8, -0.1 becomes 0.7. An exact -0.8 would give 0.8, the end itself, so
            // the next line turns it into 0.
            time = std::fmod(time, clip.length) + clip.length;
            if (time >= clip.length) time = 0;
        } else {
            time = 0;
        }
    }
    return false;
}

}  // namespace

void Animator::Update(AnimatorPlayback& playback, const AnimatorControl& control, AnimatorControlState& state,
                      std::span<const AnimatorClip> clips, float deltaTime) {
    const bool start = state.value == AnimatorControlStates::Start;
    const bool stop = state.value == AnimatorControlStates::Stop;
    // Cleared before the early return, so a request made while there are no clips does not linger.
    state.value = AnimatorControlStates::KeepCurrentState;
    if (clips.empty()) return;
    if (!IsClip(playback.currentClip, clips)) playback.currentClip = 0;

    if (IsClip(control.clipIndex, clips) && control.clipIndex != playback.currentClip) {
        const AnimatorClip& next = clips[size_t(control.clipIndex)];
        if (control.transitionTime > 0) {
            // Only one outgoing clip is kept: a change in the middle of a fade drops the older
            // one.
            playback.previousClip = playback.currentClip;
            playback.previousTime = playback.currentTime;
            playback.currentWeight = 0;
        } else {
            playback.previousClip = -1;
            playback.currentWeight = 1;
        }
        playback.currentClip = control.clipIndex;
        playback.currentTime = std::clamp(control.startTimeNormalized, 0.0f, 1.0f) * std::max(next.length, 0.0f);
        playback.transitionTime = control.transitionTime;
        playback.holding = false;
    }
    playback.blendFactor = control.blendFactor;
    playback.speedFactor = control.speedFactor;

    if (start) {
        playback.stopped = false;
        if (playback.holding) {
            playback.currentTime = 0;
            playback.holding = false;
        }
    } else if (stop) {
        playback.stopped = true;
    }
    // Stopping freezes a running fade too, as its weight grows only below.
    if (playback.stopped) return;

    const float step = deltaTime * playback.speedFactor;
    if (!playback.holding)
        playback.holding = Advance(playback.currentTime, clips[size_t(playback.currentClip)], step, start);

    if (playback.previousClip >= 0) {
        if (IsClip(playback.previousClip, clips))
            Advance(playback.previousTime, clips[size_t(playback.previousClip)], step, false);
        // Uses deltaTime without the speed factor: at 0.1 s per update, a 0.4 s transition gains
        // 0.25 each time, however fast the clips run.
        playback.currentWeight += playback.transitionTime > 0 ? deltaTime / playback.transitionTime : 1.0f;
        if (!(playback.currentWeight < 1)) {
            playback.currentWeight = 1;
            playback.previousClip = -1;
        }
    }
}

}  // namespace eng
