#pragma once
#include <string>
#include <typeindex>
#include <vector>

#include "engine/ecs/ComponentLookup.h"
#include "engine/ecs/EntityManager.h"
#include "engine/ecs/EntityQuery.h"

namespace eng {

class World;
class ComponentSystemGroup;

struct WorldTime {
    float DeltaTime = 0;     // this update's step: the frame time, or the fixed step inside it
    double ElapsedTime = 0;  // sum of the frame times so far
};

// A system: created once, then updated by its group each frame while it and its groups are
// enabled. A system declares where it runs inside its class:
//   using UpdateInGroup = PlayingStateSystemGroup;     // default: SimulationSystemGroup
//   using UpdateAfter  = eng::TypeList<SpatialSystem>;
//   using UpdateBefore = eng::TypeList<eng::TransformSystemGroup>;
//   static constexpr bool OrderFirst = true;           // or OrderLast: pinned to an end of the group
class SystemBase {
public:
    virtual ~SystemBase() = default;
    virtual void OnCreate() {}
    virtual void OnUpdate() {}
    virtual void OnDestroy() {}

    bool Enabled = true;

    World& GetWorld() const { return *world_; }
    EntityManager& GetEntityManager() const { return *entityManager_; }
    const WorldTime& Time() const;
    const std::string& Name() const { return name_; }

    // Runs OnUpdate when enabled (groups update their members in turn).
    virtual void Update();

protected:
    EntityManager* entityManager_ = nullptr;

private:
    friend class World;
    World* world_ = nullptr;
    std::string name_;
};

// A system that updates its member systems in their resolved order.
class ComponentSystemGroup : public SystemBase {
public:
    void OnUpdate() override;
    const std::vector<SystemBase*>& Systems() const { return systems_; }

private:
    friend class World;
    std::vector<SystemBase*> systems_;
};

// The root group of the frame's simulation.
class SimulationSystemGroup : public ComponentSystemGroup {};

// Runs its members zero or more times a frame, each with the fixed step as delta time, from the
// accumulated frame time. First in the simulation group.
class FixedStepSimulationSystemGroup : public ComponentSystemGroup {
public:
    using UpdateInGroup = SimulationSystemGroup;
    static constexpr bool OrderFirst = true;
    static constexpr float DefaultTimestep = 1.0f / 60.0f;
    static constexpr int MaxStepsPerFrame = 8;  // beyond this the simulation falls behind real time

    float Timestep = DefaultTimestep;
    void OnUpdate() override;

private:
    double accumulated_ = 0;
};

}  // namespace eng
