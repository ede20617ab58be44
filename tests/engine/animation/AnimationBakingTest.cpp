/*
 * Bakes small game object trees that carry an animator and checks the entities that result. Each
 * fixture test builds its objects in a scene, hands the model to a BakeContext, and reads
 * components, buffers and warnings back through the fixture's entity manager. The bakers
 * registered in the fixture's constructor do the conversion, so a script without a registered
 * baker would leave nothing to check. The cases cover the animator's starting state, the clip
 * list, the index baked for an attachment, and the folding of animated child objects into the
 * model's own entity.
 */
#include <gtest/gtest.h>

#include "engine/animation/Animation.h"
#include "engine/scene/BakeContext.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScriptRegistry.h"
#include "engine/transforms/Transforms.h"

using namespace eng;

namespace {

// The values have gaps, so a baked index of 1 or 2 cannot be mistaken for the enumerator's own
// value.
enum class TestAnchors : int32_t { Head = 3, LeftHand = 7, RightHand = 11 };

class TestAttachmentInitializer : public AttachmentInitializer<TestAnchors> {};

}  // namespace

// Specialised under its qualified name at global scope, because a template of eng cannot be
// specialised inside the unnamed namespace; that is why the namespace is closed above and opened
// again below.
template <>
struct eng::AttachmentAnchorValues<TestAnchors> {
    // The order here decides the baked index: Head 0, LeftHand 1, RightHand 2.
    static constexpr TestAnchors values[] = {TestAnchors::Head, TestAnchors::LeftHand, TestAnchors::RightHand};
};

namespace {

class AnimationBaking : public ::testing::Test {
protected:
    Scene templates{"templates"};
    World world;
    // Bound to the world's manager, so it has to stay declared after world: members are
    // initialised in the order of declaration.
    EntityManager& em = world.GetEntityManager();
    BakerRegistry bakers;

    AnimationBaking() {
        RegisterAnimationBakers(bakers);
        // The attachment baker is a template over the initializer type, so each concrete
        // initializer needs a registration of its own.
        bakers.Register<AttachmentBaker<TestAttachmentInitializer>>();
    }
};

TEST_F(AnimationBaking, AnimatorStartsInClipZeroWithTheModelsClipList) {
    GameObject& model = templates.CreateObject("Soldier");
    auto& animator = model.AddScript<AnimatorAuthoring>();
    // The last member of a clip is its list of tracks; it is empty here because the test looks at
    // length and looping only.
    animator.clips = {{"Idle", 2.0f, true, {}}, {"Walking", 0.8f, true, {}}, {"Dying", 1.5f, false, {}}};

    BakeContext context(em, bakers);
    Entity e = context.BakeTemplate(model);
    AnimatorControl control = em.GetComponentData<AnimatorControl>(e);
    EXPECT_EQ(control.clipIndex, 0);
    EXPECT_FLOAT_EQ(control.blendFactor, 0.0f);
    EXPECT_FLOAT_EQ(control.speedFactor, 1.0f);
    EXPECT_FLOAT_EQ(control.startTimeNormalized, 0.0f);
    EXPECT_EQ(em.GetComponentData<AnimatorControlState>(e).value, AnimatorControlStates::Start);
    EXPECT_EQ(em.GetComponentData<AnimatorPlayback>(e).currentClip, 0);
    EXPECT_TRUE(em.HasComponent<LocalTransform>(e));

    auto clips = em.GetBuffer<AnimatorClip>(e);
    // Fatal on a mismatch, since the lines below index the buffer up to 2.
    ASSERT_EQ(clips.Length(), 3);
    EXPECT_FLOAT_EQ(clips[1].length, 0.8f);
    EXPECT_TRUE(clips[1].loop);
    EXPECT_FALSE(clips[2].loop);
    EXPECT_TRUE(context.Warnings().empty());

    // Every instance gets its own copy of the list and starts in clip 0.
    Entity copy = em.Instantiate(e);
    EXPECT_EQ(em.GetBuffer<AnimatorClip>(copy).Length(), 3);
}

TEST_F(AnimationBaking, ClipWithoutALengthIsWarnedAbout) {
    GameObject& model = templates.CreateObject("Crew");
    model.AddScript<AnimatorAuthoring>().clips = {{"Idle", 1.0f, true, {}}, {"Dying", 0.0f, false, {}}};
    BakeContext context(em, bakers);
    Entity e = context.BakeTemplate(model);
    ASSERT_EQ(context.Warnings().size(), 1u);
    EXPECT_NE(context.Warnings()[0].find("'Dying'"), std::string::npos) << context.Warnings()[0];
    // The clip stays in the list with length 0, so the positions by which clips are requested do
    // not shift.
    EXPECT_FLOAT_EQ(em.GetBuffer<AnimatorClip>(e)[1].length, 0.0f);
}

TEST_F(AnimationBaking, AttachmentAnchorIsThePositionAmongTheAnchorValues) {
    struct Case {
        TestAnchors anchor;
        int expected;
    };
    // LeftHand has the value 7 but bakes as 1, its position. The value 5 is not in the list and
    // bakes as 0, the same as Head.
    for (Case c : {Case{TestAnchors::Head, 0}, Case{TestAnchors::LeftHand, 1}, Case{TestAnchors::RightHand, 2},
                   Case{TestAnchors(5), 0}}) {
        // A fresh scene for each case, while the baked entities gather in the fixture's one world;
        // each check therefore starts from the root just baked.
        Scene scene{"t"};
        GameObject& model = scene.CreateObject("Model");
        model.AddScript<AnimatorAuthoring>().clips = {{"Idle", 1.0f, true, {}}};
        GameObject& gun = scene.CreateObject("Gun", &model);
        gun.AddScript<TestAttachmentInitializer>().anchor = c.anchor;
        BakeContext context(em, bakers);
        Entity root = context.BakeTemplate(model);
        Entity attached = em.GetBuffer<LinkedEntityGroup>(root)[1].Value;
        EXPECT_EQ(em.GetComponentData<AttachmentAnchor>(attached).anchorIndex, c.expected) << int(c.anchor);
        EXPECT_EQ(em.GetComponentData<Parent>(attached).Value, root);
    }
}

TEST(AttachmentInitializerTest, DerivedInitializerInheritsTheAnchorField) {
    // The derived class declares no field, so the one found here must come from its base template.
    const auto& type = ScriptType<TestAttachmentInitializer>::Get();
    ASSERT_EQ(type.Fields().size(), 1u);
    EXPECT_EQ(type.Fields()[0].name, "anchor");
}

}  // namespace

namespace {

TEST_F(AnimationBaking, TrackedObjectsBecomeThePartsOfTheModelsEntity) {
    GameObject& model = templates.CreateObject("Soldier");
    GameObject& body = templates.CreateObject("Body", &model);
    body.GetTransform().localPosition = float3(0, 0.9f, 0);
    GameObject& arm = templates.CreateObject("Arm", &body);
    arm.GetTransform().localPosition = float3(0.3f, 0.5f, 0);
    // A part carries shapes only: an attachment on it would land on the model's own entity.
    arm.AddScript<TestAttachmentInitializer>();
    GameObject& gun = templates.CreateObject("Gun", &model);
    gun.AddScript<TestAttachmentInitializer>().anchor = TestAnchors::Head;
    auto& animator = model.AddScript<AnimatorAuthoring>();
    // Paths start below the model and leave out its own name; the empty path in the "Dying" clip
    // is the model itself.
    animator.anchors = {"Body/Arm"};
    animator.clips = {{"Idle", 1.0f, true, {{"Body/Arm", {}, {{0, 10, 0, 0}, {0.5f, -10, 0, 0}}, {}}}},
                      {"Dying", 1.0f, false, {{"", {{0, 0, 0, 0}, {1, 0, 0.2f, 0}}, {}, {}}, {"Tail", {}, {}, {}}}}};

    BakeContext context(em, bakers);
    Entity root = context.BakeTemplate(model);
    // The arm and the body it hangs on fold into the model's entity; the gun keeps its own.
    auto group = em.GetBuffer<LinkedEntityGroup>(root);
    ASSERT_EQ(group.Length(), 2);
    EXPECT_EQ(em.GetComponentData<Parent>(group[1].Value).Value, root);
    const BakedClipSet* clips = em.GetComponentData<AnimatorPose>(root).Clips;
    ASSERT_NE(clips, nullptr);
    // The model is node 0. Body has no track and is no anchor, yet it gets a node because the
    // arm's pose is relative to it.
    ASSERT_EQ(clips->NodeCount(), 3);
    EXPECT_EQ(clips->NodePath(1), "Body");
    EXPECT_EQ(clips->NodePath(2), "Body/Arm");
    EXPECT_EQ(clips->NodeParent(2), 1);
    EXPECT_EQ(clips->AnchorNode(0), 2);
    EXPECT_EQ(context.FoldIndexOf(&arm), 2);
    // The gun was not folded, and 0 is what such an object reports.
    EXPECT_EQ(context.FoldIndexOf(&gun), 0);

    NodePose pose[3];
    // Clip 1 is "Dying", sampled at its last key: the model has risen to 0.2, while the arm,
    // without a track in this clip, keeps its resting x of 0.3.
    clips->SampleClip(1, 1.0f, pose);
    EXPECT_NEAR(pose[0].position.y, 0.2f, 1e-6f);
    EXPECT_NEAR(pose[2].position.x, 0.3f, 1e-6f) << "untracked channels stay at rest";
    EXPECT_FALSE(em.HasComponent<AttachmentAnchor>(root));
    // A track naming nothing below the model is dropped with a warning naming it; the part's
    // other script is warned about.
    ASSERT_EQ(context.Warnings().size(), 2u);
    EXPECT_NE(context.Warnings()[0].find("'Tail'"), std::string::npos) << context.Warnings()[0];
    EXPECT_NE(context.Warnings()[1].find("Soldier/Body/Arm: a part of an animated model carries only"), std::string::npos)
        << context.Warnings()[1];
}

}  // namespace
