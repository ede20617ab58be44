/*
 * Drives the animator's update by hand with a fixed time step and checks the playback state after
 * it. A request writes the wanted clip and its settings into the control and sets the state to
 * Start; the next update carries that into the playback and puts the state back to
 * KeepCurrentState. The cases follow crossfades, repeated requests, looping, holding, stopping and
 * clip numbers outside the list. The last test runs the same update through the system in a world,
 * where templates must stay untouched.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/animation/Animation.h"

using namespace eng;

namespace {

// Steps of 1/8 s and transitions of 1/2 s keep every sum exact.
constexpr float Dt = 0.125f;

// Holds the parts of one animator without a world. With nothing requested, the first update plays
// clip 0 at normal speed.
class AnimatorUpdate : public ::testing::Test {
protected:
    // 0: idle, looping 1 s; 1: walk, looping 1 s; 2: shot, once, 0.5 s; 3: fall, once, 0.75 s.
    std::vector<AnimatorClip> clips{{{}, 1.0f, true}, {{}, 1.0f, true}, {{}, 0.5f, false}, {{}, 0.75f, false}};
    AnimatorControl control;
    AnimatorControlState state;
    AnimatorPlayback playback;

    // The parameters are ordered by how often the tests set them, not as RunAnimation takes them.
    // start is a fraction of the clip's length, not seconds.
    void Request(int clip, float transition = 0.5f, float start = 0, float speed = 1, float blend = 0) {
        Animator::RunAnimation(control, state, clip, blend, speed, start, transition);
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) Animator::Update(playback, control, state, clips, Dt);
    }
};

TEST_F(AnimatorUpdate, RunRequestWritesTheFiveValuesAndStartAndTheSameClipTestSeesIt) {
    EXPECT_TRUE(Animator::IsSameClip(control, 0));  // baked clip 0
    // Moved off Start first, so that finding Start below proves the request wrote it.
    state.value = AnimatorControlStates::KeepCurrentState;
    Request(3, 0.3f, 0.25f, 2.0f, 0.5f);
    EXPECT_EQ(control.clipIndex, 3);
    EXPECT_FLOAT_EQ(control.blendFactor, 0.5f);
    EXPECT_FLOAT_EQ(control.speedFactor, 2.0f);
    EXPECT_FLOAT_EQ(control.startTimeNormalized, 0.25f);
    EXPECT_FLOAT_EQ(control.transitionTime, 0.3f);
    EXPECT_EQ(state.value, AnimatorControlStates::Start);
    EXPECT_TRUE(Animator::IsSameClip(control, 3));
    EXPECT_FALSE(Animator::IsSameClip(control, 0));
}

TEST_F(AnimatorUpdate, NewClipFadesInOverTheTransitionTimeFromItsStartTime) {
    Step(2);  // idle at 0.25 s
    // Start 0.5 of a 1 s clip is 0.5 s. The update that takes the request also advances by a step,
    // so the weight is already 0.125 / 0.5 = 0.25 after it.
    Request(1, 0.5f, 0.5f);
    Step();
    EXPECT_EQ(playback.currentClip, 1);
    EXPECT_EQ(playback.previousClip, 0);
    EXPECT_FLOAT_EQ(playback.currentWeight, 0.25f);
    EXPECT_FLOAT_EQ(playback.currentTime, 0.5f + Dt);   // began half-way through
    EXPECT_FLOAT_EQ(playback.previousTime, 0.25f + Dt);  // the old clip goes on while it fades
    EXPECT_EQ(state.value, AnimatorControlStates::KeepCurrentState);
    Step(2);
    EXPECT_FLOAT_EQ(playback.currentWeight, 0.75f);
    EXPECT_EQ(playback.previousClip, 0);
    // The fourth step completes the 0.5 s; at full weight the old clip is let go, which -1 marks.
    Step();
    EXPECT_FLOAT_EQ(playback.currentWeight, 1.0f);
    EXPECT_EQ(playback.previousClip, -1);
}

TEST_F(AnimatorUpdate, ZeroTransitionSwitchesAtOnce) {
    Request(1, 0.0f);
    Step();
    EXPECT_EQ(playback.currentClip, 1);
    EXPECT_EQ(playback.previousClip, -1);
    EXPECT_FLOAT_EQ(playback.currentWeight, 1.0f);
}

TEST_F(AnimatorUpdate, RequestForThePlayingClipChangesOnlyBlendAndSpeed) {
    Request(1, 0.0f);
    Step(2);  // walk at 0.25 s
    // The transition of 0.5 and the start of 0.9 have no effect here. The new speed counts at
    // once: one step moves the clip by 2 * 0.125 s.
    Request(1, 0.5f, 0.9f, 2.0f, 0.7f);
    Step();
    EXPECT_EQ(playback.currentClip, 1);
    EXPECT_EQ(playback.previousClip, -1);              // no crossfade into itself
    EXPECT_FLOAT_EQ(playback.currentTime, 0.25f + 2 * Dt);  // not moved to the start time
    EXPECT_FLOAT_EQ(playback.speedFactor, 2.0f);
    EXPECT_FLOAT_EQ(playback.blendFactor, 0.7f);
}

TEST_F(AnimatorUpdate, NonLoopingClipHoldsItsLastFrameUntilTheNextRunRequest) {
    Request(2, 0.0f);
    Step(4);  // 0.5 s: its end
    EXPECT_TRUE(playback.holding);
    EXPECT_FLOAT_EQ(playback.currentTime, 0.5f);
    Step(10);
    EXPECT_TRUE(playback.holding);
    EXPECT_FLOAT_EQ(playback.currentTime, 0.5f);

    // Asked again for the same clip: it plays again from its beginning.
    Request(2, 0.0f);
    Step();
    EXPECT_FALSE(playback.holding);
    EXPECT_FLOAT_EQ(playback.currentTime, Dt);
}

TEST_F(AnimatorUpdate, NonLoopingClipReachingItsEndInAStartUpdateWrapsInsteadOfHolding) {
    Request(2, 0.0f);
    Step(3);  // 0.375 s
    // A request in every update, as for a unit asked to fire and reload in the same frame.
    for (int i = 0; i < 3; ++i) {
        // Each request sets the state to Start again, so the end is reached in an update that
        // wraps. The times go 0.375, then 0, 0.125 and 0.25.
        Request(2, 0.3f);
        Step();
    }
    EXPECT_FALSE(playback.holding);
    EXPECT_FLOAT_EQ(playback.currentTime, 0.25f);  // wrapped to 0 at 0.5, then on by two steps
}

TEST_F(AnimatorUpdate, LoopingClipWraps) {
    // Nine steps make 1.125 s, and the 1 s length is taken off.
    Step(9);
    EXPECT_FLOAT_EQ(playback.currentTime, 0.125f);
    EXPECT_FALSE(playback.holding);
}

TEST_F(AnimatorUpdate, StopHaltsTheClipAndStartSetsItGoingAgain) {
    Step(2);
    state.value = AnimatorControlStates::Stop;
    Step(3);
    EXPECT_TRUE(playback.stopped);
    EXPECT_FLOAT_EQ(playback.currentTime, 0.25f);
    // The control still names clip 0, so Start resumes at 0.25 s instead of beginning again.
    state.value = AnimatorControlStates::Start;
    Step();
    EXPECT_FALSE(playback.stopped);
    EXPECT_FLOAT_EQ(playback.currentTime, 0.375f);
}

TEST_F(AnimatorUpdate, RequestDuringACrossfadeFadesFromTheClipBeingFadedIn) {
    Request(1);
    Step(2);
    // Clip 1 is at weight 0.5 by now. It becomes the previous clip, clip 0 drops out, and the
    // weight starts over from 0.
    Request(3);
    Step();
    EXPECT_EQ(playback.currentClip, 3);
    EXPECT_EQ(playback.previousClip, 1);
    EXPECT_FLOAT_EQ(playback.currentWeight, 0.25f);
}

TEST_F(AnimatorUpdate, RequestOutsideTheClipListIsIgnored) {
    Step();
    // The list has four clips, so 7 and -1 both fall outside it. The update still advances the
    // clip that was playing.
    Request(7, 0.0f);
    Step();
    EXPECT_EQ(playback.currentClip, 0);
    EXPECT_FLOAT_EQ(playback.currentTime, 2 * Dt);
    Request(-1, 0.0f);
    Step();
    EXPECT_EQ(playback.currentClip, 0);
}

// The system runs the update over every animated instance, not over templates.
TEST(AnimatorSystemTest, UpdatesInstancesWithTheFrameTime) {
    World world;
    EntityManager& em = world.GetEntityManager();
    world.AddSystem<AnimatorSystem>();
    // The Prefab tag marks this entity as a template; the instances made from it are what the
    // system updates.
    Entity prefab = em.CreateEntity<AnimatorControl, AnimatorControlState, AnimatorPlayback, AnimatorClip, Prefab>();
    em.GetBuffer<AnimatorClip>(prefab).Add({{}, 1.0f, true});
    em.GetBuffer<AnimatorClip>(prefab).Add({{}, 2.0f, true});
    Entity a = em.Instantiate(prefab);
    Entity b = em.Instantiate(prefab);
    // Written through pointers, so the request lands in b's own components; a and the template
    // keep clip 0.
    Animator::RunAnimation(*em.GetComponentPtr<AnimatorControl>(b), *em.GetComponentPtr<AnimatorControlState>(b), 1,
                           0, 1, 0, 0);

    world.Update(Dt);
    EXPECT_FLOAT_EQ(em.GetComponentData<AnimatorPlayback>(a).currentTime, Dt);
    EXPECT_EQ(em.GetComponentData<AnimatorPlayback>(b).currentClip, 1);
    EXPECT_EQ(em.GetComponentData<AnimatorControlState>(a).value, AnimatorControlStates::KeepCurrentState);
    EXPECT_FLOAT_EQ(em.GetComponentData<AnimatorPlayback>(prefab).currentTime, 0.0f);
    // Still Start, while the same default in a was consumed by the update.
    EXPECT_EQ(em.GetComponentData<AnimatorControlState>(prefab).value, AnimatorControlStates::Start);
}

}  // namespace
