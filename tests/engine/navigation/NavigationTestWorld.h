/*
 * Gives the navigation tests a small world with navigation, physics and transform systems, plus
 * helpers to place agents, send them off, advance time and read their state. A test adds agents
 * first, then sets destinations and runs frames.
 */
#pragma once
#include "engine/navigation/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/transforms/Transforms.h"

namespace navtest {

inline constexpr float Step = 1.0f / 60.0f;

// A world with the engine's stages as the game adds them, and agents placed by hand.
struct NavigationTestWorld {
    eng::World world;
    // Bound to the world above, which must therefore be declared first.
    eng::EntityManager& em = world.GetEntityManager();

    NavigationTestWorld() {
        eng::AddNavigationSystems(world);
        eng::AddPhysicsSystems(world);
        eng::AddTransformSystems(world);
    }

    // The body keeps its default values, so a new agent is stopped until SetDestination is called.
    eng::Entity AddAgent(const eng::float3& position, const eng::AgentLocomotion& locomotion = {},
                         const eng::AgentShape& shape = {}) {
        eng::Entity e = em.CreateEntity<eng::LocalTransform, eng::LocalToWorld, eng::AgentBody, eng::AgentShape,
                                        eng::AgentLocomotion>();
        em.SetComponentData(e, eng::LocalTransform::FromPosition(position));
        em.SetComponentData(e, shape);
        em.SetComponentData(e, locomotion);
        return e;
    }
    void SetDestination(eng::Entity e, const eng::float3& destination) {
        em.GetComponentPtr<eng::AgentBody>(e)->SetDestination(destination);
    }
    // Returns a copy: changing it does not reach the agent.
    eng::AgentBody Body(eng::Entity e) const { return em.GetComponentData<eng::AgentBody>(e); }
    eng::LocalTransform Transform(eng::Entity e) const { return em.GetComponentData<eng::LocalTransform>(e); }
    // One frame of exactly one fixed step.
    void Frame() { world.Update(Step); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
};

}  // namespace navtest
