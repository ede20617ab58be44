/*
 * Checks which animation clip an infantry unit asks for, given its movement, ammunition, target
 * and death. Units are built with chosen components, the world is updated, and the tests read the
 * clip index and whether a start was requested. Death outranks movement, movement outranks an
 * empty magazine, and that outranks a living target; when none of these applies the current clip
 * stays. The fixture adds no animator, so tests that watch for repeated requests mark the earlier
 * ones as applied by hand.
 */
#include <gtest/gtest.h>

#include <string>

#include "Animation/AnimationSetterSystem.h"
#include "Animation/InfantryAnimationState.h"
#include "Animation/InfantryAnimatorTag.h"
#include "Combat/DeadTag.h"
#include "Combat/TargetMovementComponent.h"
#include "Combat/WeaponComponent.h"
#include "Gameplay/StateSystemGroups.h"
#include "engine/animation/Animation.h"
#include "engine/ecs/Ecs.h"
#include "engine/transforms/Transforms.h"

using eng::AnimatorControlStates;

namespace {

// Gone differs from None: it is the handle of a destroyed entity, so it is not null but names
// nothing that still exists.
enum class Target { None, Living, Dead, Gone };

class InfantryAnimation : public ::testing::Test {
protected:
    eng::World world;
    // Declared after world, because members are initialised in order of declaration and this
    // reference is taken from it.
    eng::EntityManager& em = world.GetEntityManager();
    eng::Entity livingTarget, deadTarget, goneTarget;

    InfantryAnimation() {
        world.AddSystem<AnimationSetterSystem>();
        // The living and the dead target differ only in DeadTag, so a different outcome between
        // them comes from that tag.
        livingTarget = em.CreateEntity<eng::LocalToWorld, eng::LocalTransform>();
        deadTarget = em.CreateEntity<eng::LocalToWorld, eng::LocalTransform, DeadTag>();
        goneTarget = em.CreateEntity<eng::LocalToWorld>();
        em.DestroyEntity(goneTarget);
    }

    eng::Entity TargetEntity(Target t) const {
        switch (t) {
            case Target::Living: return livingTarget;
            case Target::Dead: return deadTarget;
            case Target::Gone: return goneTarget;
            case Target::None: break;
        }
        return eng::Entity::Null();
    }

    // An infantry unit whose animator last asked for `clip` and has since applied it.
    eng::Entity Unit(bool isStoped, int ammo, Target target, InfantryAnimationState clip, bool dead = false) {
        eng::Entity e = em.CreateEntity<InfantryAnimatorTag, eng::AnimatorControl, eng::AnimatorControlState,
                                        TargetMovementComponent, WeaponComponent>();
        em.SetComponentData(e, TargetMovementComponent{{0, 0, 0}, isStoped});
        WeaponComponent weapon;
        weapon.currentAmmo = ammo;
        weapon.TargetEnemy = TargetEntity(target);
        em.SetComponentData(e, weapon);
        eng::AnimatorControl control;
        control.clipIndex = int(clip);
        em.SetComponentData(e, control);
        // Starting from KeepCurrentState means that a Start seen after an update was set by that
        // update.
        em.SetComponentData(e, eng::AnimatorControlState{AnimatorControlStates::KeepCurrentState});
        if (dead) em.AddComponent<DeadTag>(e);
        return e;
    }
    int Clip(eng::Entity e) const { return em.GetComponentData<eng::AnimatorControl>(e).clipIndex; }
    // The clip index cannot show a second request for the same clip, so the state is read as well.
    bool Requested(eng::Entity e) const {
        return em.GetComponentData<eng::AnimatorControlState>(e).value == AnimatorControlStates::Start;
    }
    // Plays the animator's part, so that the next Start is a new request.
    void Applied(eng::Entity e) {
        em.SetComponentData(e, eng::AnimatorControlState{AnimatorControlStates::KeepCurrentState});
    }
};

TEST_F(InfantryAnimation, OneUpdateRequestsTheClipOfTheUnitsState) {
    using S = InfantryAnimationState;
    struct Case {
        const char* name;
        bool isStoped;
        int ammo;
        Target target;
        S before;
        bool dead;
        S expected;
        // Kept apart from the clip: a stopped, empty unit that is already reloading asks again
        // when its target lives but not when it has none, and the clip is Reloading both times.
        bool request;
    };
    // With ammunition but no living target a stopped unit keeps the clip it had, so those rows
    // start from Walking, Firing and Idle and expect the same clip back with no request.
    const Case cases[] = {
        {"dead, whatever else", false, 5, Target::Living, S::Walking, true, S::Dying, true},
        {"dead, already dying", true, 0, Target::Living, S::Dying, true, S::Dying, false},
        {"moving with a target and ammunition", false, 5, Target::Living, S::Idle, false, S::Walking, true},
        {"moving with an empty magazine", false, 0, Target::None, S::Firing, false, S::Walking, true},
        {"moving, already walking", false, 5, Target::None, S::Walking, false, S::Walking, false},
        {"stopped, empty, living target", true, 0, Target::Living, S::Idle, false, S::Reloading, true},
        // Firing then reloading again in every such update: the request is made again.
        {"stopped, empty, living target, already reloading", true, 0, Target::Living, S::Reloading, false,
         S::Reloading, true},
        {"stopped, below empty, living target", true, -3, Target::Living, S::Firing, false, S::Reloading, true},
        {"stopped, empty, no target", true, 0, Target::None, S::Walking, false, S::Reloading, true},
        {"stopped, empty, no target, already reloading", true, 0, Target::None, S::Reloading, false, S::Reloading,
         false},
        {"stopped, one round, living target", true, 1, Target::Living, S::Walking, false, S::Firing, true},
        {"stopped, ammunition, already firing", true, 5, Target::Living, S::Firing, false, S::Firing, false},
        {"stopped, ammunition, no target, was walking", true, 5, Target::None, S::Walking, false, S::Walking,
         false},
        {"stopped, ammunition, dead target, was firing", true, 5, Target::Dead, S::Firing, false, S::Firing, false},
        {"stopped, ammunition, dead target, was walking", true, 5, Target::Dead, S::Walking, false, S::Walking,
         false},
        {"stopped, ammunition, destroyed target", true, 5, Target::Gone, S::Idle, false, S::Idle, false},
    };
    // All cases share one world and one update, so units[i] must stay in step with cases[i].
    std::vector<eng::Entity> units;
    for (const Case& c : cases) units.push_back(Unit(c.isStoped, c.ammo, c.target, c.before, c.dead));
    world.Update(1 / 60.0f);
    for (size_t i = 0; i < units.size(); ++i) {
        EXPECT_EQ(Clip(units[i]), int(cases[i].expected)) << cases[i].name;
        EXPECT_EQ(Requested(units[i]), cases[i].request) << cases[i].name;
    }
}

TEST_F(InfantryAnimation, RequestsAreEveryGameRequestsValues) {
    // A moving unit that shows Idle has to ask for Walking, which gives this test a request to
    // inspect.
    eng::Entity e = Unit(false, 5, Target::None, InfantryAnimationState::Idle);
    world.Update(1 / 60.0f);
    eng::AnimatorControl c = em.GetComponentData<eng::AnimatorControl>(e);
    EXPECT_EQ(c.blendFactor, 0.0f);
    EXPECT_EQ(c.speedFactor, 1.0f);
    EXPECT_EQ(c.startTimeNormalized, 0.0f);
    EXPECT_EQ(c.transitionTime, 0.3f);
}

TEST_F(InfantryAnimation, StateThatDoesNotChangeMakesNoFurtherRequest) {
    eng::Entity firing = Unit(true, 5, Target::Living, InfantryAnimationState::Idle);
    // Has no target, because with a living one an empty unit asks for Reloading again in every
    // update.
    eng::Entity reloading = Unit(true, 0, Target::None, InfantryAnimationState::Idle);
    eng::Entity dying = Unit(true, 0, Target::Living, InfantryAnimationState::Idle, true);
    world.Update(1 / 60.0f);
    for (eng::Entity e : {firing, reloading, dying}) {
        EXPECT_TRUE(Requested(e));
        // Clears the first request, so that a Start seen in the loop below is a new one.
        Applied(e);
    }
    for (int frame = 0; frame < 3; ++frame) {
        world.Update(1 / 60.0f);
        for (eng::Entity e : {firing, reloading, dying}) EXPECT_FALSE(Requested(e)) << frame;
    }
    EXPECT_EQ(Clip(firing), int(InfantryAnimationState::Firing));
    EXPECT_EQ(Clip(reloading), int(InfantryAnimationState::Reloading));
    EXPECT_EQ(Clip(dying), int(InfantryAnimationState::Dying));
}

TEST_F(InfantryAnimation, TargetDyingWhileTheUnitStandsKeepsFiring) {
    eng::Entity e = Unit(true, 5, Target::Living, InfantryAnimationState::Walking);
    world.Update(1 / 60.0f);
    EXPECT_EQ(Clip(e), int(InfantryAnimationState::Firing));
    Applied(e);
    // The target belongs to the fixture, and gtest builds a new fixture for each test, so the tag
    // does not reach other tests.
    em.AddComponent<DeadTag>(livingTarget);
    world.Update(1 / 60.0f);
    // A dead target gives no reason to fire, but nothing asks for another clip either, so Firing
    // stays without a new request.
    EXPECT_EQ(Clip(e), int(InfantryAnimationState::Firing));
    EXPECT_FALSE(Requested(e));
}

TEST_F(InfantryAnimation, NothingIsRequestedOutsideThePlayingState) {
    eng::Entity e = Unit(true, 5, Target::Living, InfantryAnimationState::Idle);
    eng::Entity dead = Unit(false, 5, Target::None, InfantryAnimationState::Idle, true);
    // Disabling the group holds back dead units as well, unlike the vehicle crew, which reacts to
    // a death in any game state.
    world.GetExistingSystem<PlayingStateSystemGroup>()->Enabled = false;
    world.Update(1 / 60.0f);
    EXPECT_EQ(Clip(e), int(InfantryAnimationState::Idle));
    EXPECT_EQ(Clip(dead), int(InfantryAnimationState::Idle));
    // Requests are worked out from the components, which have not changed meanwhile, so the first
    // update after enabling makes the ones that were held back.
    world.GetExistingSystem<PlayingStateSystemGroup>()->Enabled = true;
    world.Update(1 / 60.0f);
    EXPECT_EQ(Clip(e), int(InfantryAnimationState::Firing));
    EXPECT_EQ(Clip(dead), int(InfantryAnimationState::Dying));
}

// Which setters apply follows what the unit has: no weapon, only walking; no movement, nothing
// while alive; dead, dying either way.
TEST_F(InfantryAnimation, SettersFollowTheComponentsTheUnitHas) {
    using S = InfantryAnimationState;
    auto make = [&](bool movement, bool weapon, bool isStoped, bool dead) {
        // The clip index is left at its default, and the cases that expect Idle rely on that
        // default being Idle's value.
        eng::Entity e = em.CreateEntity<InfantryAnimatorTag, eng::AnimatorControl, eng::AnimatorControlState>();
        if (movement) em.AddComponentData(e, TargetMovementComponent{{0, 0, 0}, isStoped});
        if (weapon) {
            WeaponComponent w;
            w.currentAmmo = 0;  // would reload if stopped with a weapon
            em.AddComponentData(e, w);
        }
        if (dead) em.AddComponent<DeadTag>(e);
        return e;
    };
    struct Case {
        const char* name;
        // isStoped has an effect only together with movement, since it is stored in that
        // component.
        bool movement, weapon, isStoped, dead;
        S expected;
    };
    const Case cases[] = {
        {"no weapon, moving", true, false, false, false, S::Walking},
        {"no weapon, stopped", true, false, true, false, S::Idle},
        {"weapon, no movement", false, true, true, false, S::Idle},
        {"neither", false, false, true, false, S::Idle},
        {"dead, neither", false, false, true, true, S::Dying},
        {"dead, weapon only", false, true, true, true, S::Dying},
    };
    std::vector<eng::Entity> units;
    for (const Case& c : cases) units.push_back(make(c.movement, c.weapon, c.isStoped, c.dead));
    world.Update(1 / 60.0f);
    for (size_t i = 0; i < units.size(); ++i) EXPECT_EQ(Clip(units[i]), int(cases[i].expected)) << cases[i].name;
}

// Many units over several chunks and workers give the same requests as one by one.
TEST_F(InfantryAnimation, ManyUnitsGetTheirOwnRequests) {
    // The periods 3, 4, 5 and 7 share no factor, so every combination turns up within 420 units,
    // and 3000 units hold each one at least seven times. Ammunition runs from -1 to 2.
    auto stopped = [](int i) { return i % 3 != 0; };
    auto ammo = [](int i) { return i % 4 - 1; };
    auto target = [](int i) { return i % 5 ? Target::Living : Target::None; };
    auto dead = [](int i) { return i % 7 == 0; };
    std::vector<eng::Entity> units;
    for (int i = 0; i < 3000; ++i)
        units.push_back(Unit(stopped(i), ammo(i), target(i), InfantryAnimationState::Idle, dead(i)));
    world.Update(1 / 60.0f);
    for (int i = 0; i < 3000; ++i) {
        // The conditions are tried in order of precedence. Unit 7 is dead: Dying. Unit 3 moves:
        // Walking. Unit 1 stands with 0 rounds: Reloading. Unit 2 has one round and a living
        // target: Firing. Unit 10 has one round and no target: Idle.
        InfantryAnimationState expected = InfantryAnimationState::Idle;
        if (dead(i)) expected = InfantryAnimationState::Dying;
        else if (!stopped(i)) expected = InfantryAnimationState::Walking;
        else if (ammo(i) <= 0) expected = InfantryAnimationState::Reloading;
        else if (target(i) == Target::Living) expected = InfantryAnimationState::Firing;
        // Stops at the first wrong unit, where EXPECT could report thousands.
        ASSERT_EQ(Clip(units[size_t(i)]), int(expected)) << i;
    }
}

}  // namespace
