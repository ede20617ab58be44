#include <gtest/gtest.h>

#include <vector>

#include "Animation/VehicleCrewAnimationSetterSystem.h"
#include "Animation/VehicleCrewAnimationState.h"
#include "Animation/VehicleCrewAnimationTag.h"
#include "Combat/DeadTag.h"
#include "engine/animation/Animation.h"
#include "engine/ecs/Ecs.h"
#include "engine/transforms/Transforms.h"

using eng::AnimatorControlStates;

namespace {

class CrewAnimation : public ::testing::Test {
protected:
    eng::World world;
    eng::EntityManager& em = world.GetEntityManager();

    CrewAnimation() { world.AddSystem<VehicleCrewAnimationSetterSystem>(); }

    eng::Entity Node(eng::Entity parent) {
        eng::Entity e = em.CreateEntity<eng::LocalTransform>();
        if (!parent.IsNull()) em.AddComponentData(e, eng::Parent{parent});
        return e;
    }
    eng::Entity Figure(eng::Entity parent) {
        eng::Entity e = Node(parent);
        em.AddComponentData(e, eng::AnimatorControl{});
        em.AddComponentData(e, eng::AnimatorControlState{AnimatorControlStates::KeepCurrentState});
        em.AddComponent<VehicleCrewAnimationTag>(e);
        return e;
    }
    bool Dying(eng::Entity e) const {
        return em.GetComponentData<eng::AnimatorControl>(e).clipIndex == int(VehicleCrewAnimationState::Dying);
    }
    bool Requested(eng::Entity e) const {
        return em.GetComponentData<eng::AnimatorControlState>(e).value == AnimatorControlStates::Start;
    }
};

TEST_F(CrewAnimation, FiguresDieWithTheFirstDeadAncestor) {
    eng::Entity vehicle = Node({});
    eng::Entity turret = Node(vehicle);
    eng::Entity mount = Node(turret);
    eng::Entity driver = Figure(vehicle);
    eng::Entity gunner = Figure(mount);  // three links below the root
    eng::Entity loose = Figure({});
    eng::Entity otherVehicle = Node({});
    eng::Entity passenger = Figure(otherVehicle);

    world.Update(1 / 60.0f);
    for (eng::Entity e : {driver, gunner, loose, passenger}) {
        EXPECT_FALSE(Dying(e));
        EXPECT_FALSE(Requested(e));
    }

    em.AddComponent<DeadTag>(vehicle);
    em.AddComponent<DeadTag>(loose);  // its own tag does not count
    world.Update(1 / 60.0f);
    EXPECT_TRUE(Dying(driver));
    EXPECT_TRUE(Requested(driver));
    EXPECT_TRUE(Dying(gunner));
    EXPECT_TRUE(Requested(gunner));
    EXPECT_FALSE(Dying(loose));
    EXPECT_FALSE(Dying(passenger));

    // Once: later updates find the clip already requested.
    for (eng::Entity e : {driver, gunner})
        em.SetComponentData(e, eng::AnimatorControlState{AnimatorControlStates::KeepCurrentState});
    world.Update(1 / 60.0f);
    EXPECT_FALSE(Requested(driver));
    EXPECT_FALSE(Requested(gunner));
}

TEST_F(CrewAnimation, DeadTurretAloneIsEnoughAndTheNearestDeadAncestorEndsTheWalk) {
    eng::Entity vehicle = Node({});
    eng::Entity turret = Node(vehicle);
    eng::Entity gunner = Figure(turret);
    em.AddComponent<DeadTag>(turret);
    world.Update(1 / 60.0f);
    EXPECT_TRUE(Dying(gunner));
}

// Figures already on their dying clip are skipped before the walk. The ones after them in a chunk
// must still be judged by their own parent: a skipped figure must not hand on its neighbour's
// answer, nor take one for a parent nobody walked.
TEST_F(CrewAnimation, FiguresAlreadyDyingAreLeftAloneAndTheirNeighboursJudgedByTheirOwnParent) {
    eng::Entity wreck = Node({});
    eng::Entity living = Node({});
    em.AddComponent<DeadTag>(wreck);
    struct Case {
        eng::Entity parent;
        bool alreadyDying;
        bool requested;  // after one update
    };
    // In creation order, which is their order in the chunk.
    const Case cases[] = {
        {wreck, false, true},   // walks the wreck
        {living, true, false},  // skipped: a living parent, already dying, stays as it is
        {living, false, false}, // must walk its own parent, not reuse the wreck's answer
        {wreck, true, false},   // skipped: dying under the wreck, nothing to request again
        {wreck, false, true},   // the first walk of this run comes after a skipped figure
        {wreck, false, true},   // shares the walk
        {living, false, false},
    };
    std::vector<eng::Entity> figures;
    for (const Case& c : cases) {
        eng::Entity e = Figure(c.parent);
        if (c.alreadyDying) {
            eng::AnimatorControl control;
            control.clipIndex = int(VehicleCrewAnimationState::Dying);
            em.SetComponentData(e, control);
        }
        figures.push_back(e);
    }
    world.Update(1 / 60.0f);
    for (size_t i = 0; i < figures.size(); ++i) {
        EXPECT_EQ(Requested(figures[i]), cases[i].requested) << "figure " << i;
        EXPECT_EQ(Dying(figures[i]), cases[i].alreadyDying || cases[i].requested) << "figure " << i;
    }
}

}  // namespace
