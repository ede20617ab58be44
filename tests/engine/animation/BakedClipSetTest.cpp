// Sampling a model's clips into the pose it is drawn in.
#include "engine/animation/BakedClipSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/animation/Animator.h"

using namespace eng;

namespace {

using PosKey = BakedClipSet::Key<float3>;
using RotKey = BakedClipSet::Key<quaternion>;

// Yaw of a rotation about y, degrees in (-180, 180].
float YawOf(const quaternion& q) {
    const float3 f = math::forward(q);
    return math::degrees(std::atan2(f.x, f.z));
}

// A model with one part, "Arm" (resting at (0, 1, 0)), and three clips:
//   0 "Swing", 1 s, looping: the arm's x 0 -> 2 (at 0.5 s), yaw 0 -> 90 (at 0.5 s)
//   1 "Fall", 1 s, holding: the arm's x 0 -> 4 (at 0.8 s); the model sinks by 1
//   2 "Turn", 1 s, looping: the arm's yaw 170 -> -170 (at 0.5 s)
BakedClipSet Model(float blend = 0.15f) {
    BakedClipSet set;
    set.AddNode("", -1, NodePose{});
    set.AddNode("Arm", 0, NodePose{{0, 1, 0}, math::identity(), 1});
    set.SetBlend(blend);
    const PosKey swing[] = {{0, {0, 1, 0}}, {0.5f, {2, 1, 0}}};
    const RotKey swingYaw[] = {{0, math::identity()}, {0.5f, math::rotateY(math::radians(90))}};
    set.AddClip(1, true);
    set.AddTrack(1, swing, swingYaw, {});
    const PosKey fall[] = {{0, {0, 1, 0}}, {0.8f, {4, 1, 0}}};
    const PosKey sink[] = {{0, {0, 0, 0}}, {0.8f, {0, -1, 0}}};
    set.AddClip(1, false);
    set.AddTrack(1, fall, {}, {});
    set.AddTrack(0, sink, {}, {});
    const RotKey turn[] = {{0, math::rotateY(math::radians(170))}, {0.5f, math::rotateY(math::radians(-170))}};
    set.AddClip(1, true);
    set.AddTrack(1, {}, turn, {});
    return set;
}

TEST(BakedClipSet, SamplesBetweenKeysWrapsLoopsAndHoldsTheEnd) {
    const BakedClipSet set = Model();
    struct Case {
        int clip;
        float time;
        float armX, yaw, modelY;
        const char* what;
    };
    const Case cases[] = {
        {0, 0.25f, 1.0f, 45, 0, "half way between the first keys"},
        {0, 0.75f, 1.0f, 45, 0, "a loop runs from its last key back to its first"},
        {0, 1.25f, 1.0f, 45, 0, "and round again past its length"},
        {1, 0.4f, 2.0f, 0, -0.5f, "half way, every track"},
        {1, 0.9f, 4.0f, 0, -1.0f, "a clip that does not loop holds its last key"},
        {1, 5.0f, 4.0f, 0, -1.0f, "however long after"},
        {2, 0.25f, 0.0f, 180, 0, "rotations take the short way round"},
        {7, 0.3f, 0.0f, 0, 0, "a clip the model lacks leaves it at rest"},
    };
    for (const Case& c : cases) {
        NodePose pose[2];
        set.SampleClip(c.clip, c.time, pose);
        EXPECT_NEAR(pose[1].position.x, c.armX, 1e-4f) << c.what;
        EXPECT_NEAR(pose[1].position.y, 1.0f, 1e-4f) << c.what;
        EXPECT_NEAR(std::abs(YawOf(pose[1].rotation)), c.yaw, 0.01f) << c.what;
        EXPECT_NEAR(pose[0].position.y, c.modelY, 1e-4f) << c.what;
    }
}

TEST(BakedClipSet, AChangeOfClipFadesOverTheBlend) {
    const BakedClipSet set = Model(0.15f);
    std::vector<AnimatorClip> clips(3);
    for (AnimatorClip& c : clips) c.length = 1;
    clips[0].loop = clips[2].loop = true;
    AnimatorControl control;
    AnimatorControlState state;
    AnimatorPlayback playback;
    Animator::Update(playback, control, state, clips, 0.25f);  // Swing at 0.25 s: arm x 1
    Animator::RunAnimation(control, state, 1, 0, 1, 0, 0.3f);   // to Fall, as the game asks
    float x[4];
    for (int frame = 0; frame < 4; ++frame) {
        Animator::Update(playback, control, state, clips, 0.05f);
        NodePose pose[2];
        set.Sample(playback, pose);
        x[frame] = pose[1].position.x;
    }
    // Frame by frame the weight of Fall goes 1/3, 2/3, then all; the animator itself is still
    // fading (over 0.3 s) when the figure has gone over.
    const float swingX[] = {1.2f, 1.4f, 1.6f}, fallX[] = {0.25f, 0.5f, 0.75f, 1.0f};
    EXPECT_NEAR(x[0], swingX[0] * 2 / 3 + fallX[0] / 3, 1e-4f);
    EXPECT_NEAR(x[1], swingX[1] / 3 + fallX[1] * 2 / 3, 1e-4f);
    EXPECT_NEAR(x[2], fallX[2], 1e-4f);
    EXPECT_GE(playback.previousClip, 0);
    EXPECT_NEAR(x[3], fallX[3], 1e-4f);

    // Without a blend the figure goes over at once.
    const BakedClipSet sharp = Model(0);
    NodePose pose[2];
    sharp.Sample(playback, pose);
    EXPECT_NEAR(pose[1].position.x, fallX[3], 1e-4f);
}

TEST(BakedClipSet, PartsStandOnTheirParentsAndAttachmentsFollowTheirAnchor) {
    BakedClipSet set;
    set.AddNode("", -1, NodePose{});
    set.AddNode("Body", 0, NodePose{{0, 1, 0}, math::identity(), 1});
    set.AddNode("Body/Arm", 1, NodePose{{0.5f, 0.5f, 0}, math::identity(), 1});
    set.SetAnchors({2});
    const RotKey bow[] = {{0, math::rotateX(math::radians(90))}};
    set.AddClip(1, false);
    set.AddTrack(1, {}, bow, {});
    NodePose local[3];
    float4x4 model[3];
    set.SampleClip(0, 0, local);
    set.ToModel(local, model);
    // Bowing the body by 90 degrees swings the arm on it from above the hips to ahead of them.
    const float3 arm = math::position(model[2]);
    EXPECT_NEAR(arm.x, 0.5f, 1e-5f);
    EXPECT_NEAR(arm.y, 1.0f, 1e-5f);
    EXPECT_NEAR(arm.z, 0.5f, 1e-5f);
    // Something held 0.2 above the hand at rest is 0.2 ahead of it now.
    ASSERT_EQ(set.AnchorNode(0), 2);
    EXPECT_EQ(set.AnchorNode(1), -1);
    const float3 held = math::transform(set.OffsetFromRest(2, model), float3(0.5f, 1.7f, 0));
    EXPECT_NEAR(held.y, 1.0f, 1e-5f);
    EXPECT_NEAR(held.z, 0.7f, 1e-5f);
}

TEST(BakedClipSet, EqualSetsAreSharedOnce) {
    const BakedClipSet* a = BakedClipSet::Intern(Model());
    const BakedClipSet* b = BakedClipSet::Intern(Model());
    const BakedClipSet* c = BakedClipSet::Intern(Model(0.3f));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

}  // namespace
