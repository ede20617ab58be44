#include "Gameplay/BattleEffectBudget.h"

#include <algorithm>
#include <vector>

#include "Audio/ECS/OnDeadAudioPlayComponent.h"
#include "Combat/DeadTag.h"
#include "Combat/HealthComponent.h"
#include "Combat/RotationComponent.h"
#include "Combat/WeaponComponent.h"
#include "Death/VFX/DeadVFXBufferComponent.h"
#include "Shells/ShellComponent.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSourceStartedTag.h"
#include "engine/ecs/EntityCommandBuffer.h"
#include "engine/ecs/EntityQuery.h"
#include "engine/ecs/JobSystem.h"
#include "engine/navigation/AgentShape.h"
#include "engine/physics/PhysicsCollider.h"
#include "engine/transforms/TransformComponents.h"

void BattleEffectBudget::Reserve(eng::EntityManager& em) {
    std::vector<eng::EntityManager::InstanceBudget> budget;
    auto add = [&](eng::Entity templateEntity) {
        if (!templateEntity.IsNull()) budget.push_back({templateEntity, 1});
    };

    eng::EntityQuery weapons = eng::QueryBuilder().WithAll<WeaponComponent>().WithNone<DeadTag>().Build(em);
    for (const WeaponComponent& weapon : weapons.ToComponentDataArray<WeaponComponent>()) {
        add(weapon.ShellPrefab);
        if (weapon.haveVfxEffect) add(weapon.VfxPrefab);
        if (weapon.haveSoundEffect) add(weapon.shootSoundEffectPrefab);
        if (const ShellComponent* shell = em.GetComponentPtr<ShellComponent>(weapon.ShellPrefab);
            shell && shell->haveVfxEffect)
            add(shell->VfxPrefab);
    }
    eng::EntityQuery voiced = eng::QueryBuilder().WithAll<OnDeadAudioPlayComponent>().WithNone<DeadTag>().Build(em);
    for (const OnDeadAudioPlayComponent& audio : voiced.ToComponentDataArray<OnDeadAudioPlayComponent>())
        add(audio.audioSourcePrefab);
    eng::EntityQuery mortal = eng::QueryBuilder().WithAll<DeadVFXBufferComponent>().WithNone<DeadTag>().Build(em);
    for (eng::Entity unit : mortal.ToEntityArray())
        for (const DeadVFXBufferComponent& effect : em.GetBuffer<DeadVFXBufferComponent>(unit)) add(effect.value);

    // What every living unit's death records (DieJob): four removes and its dead tag, two removes
    // per turret, and per effect or sound a copy and its place. The death streams are per thread
    // and a frame's deaths spread over the threads, so each keeps a worker's share of that total:
    // all at once, the battle's deaths would still fit. A busy frame has used under a tenth of it.
    size_t deathCommands = 0, deathPayload = 0;
    constexpr size_t spawnCommands = 2, spawnPayload = sizeof(eng::Entity) + sizeof(eng::LocalTransform);
    eng::EntityQuery dying = eng::QueryBuilder().WithAll<HealthComponent>().WithNone<DeadTag>().Build(em);
    for (eng::Entity unit : dying.ToEntityArray()) {
        size_t spawns = em.HasComponent<OnDeadAudioPlayComponent>(unit) ? 1 : 0;
        if (em.HasComponent<DeadVFXBufferComponent>(unit)) spawns += size_t(em.GetBuffer<DeadVFXBufferComponent>(unit).Length());
        const size_t turrets = em.HasComponent<eng::Child>(unit) ? size_t(em.GetBuffer<eng::Child>(unit).Length()) : 0;
        deathCommands += 5 + 2 * turrets + spawnCommands * spawns;
        deathPayload += spawnPayload * spawns;
    }
    const size_t workers = size_t(std::max(1, eng::JobSystem::WorkerCount()));
    eng::EntityCommandBuffer::ReserveStreams((deathCommands + workers - 1) / workers, (deathPayload + workers - 1) / workers,
                                             int(workers));

    // One entry per template, its copies summed.
    std::sort(budget.begin(), budget.end(),
              [](const auto& a, const auto& b) { return a.templateEntity < b.templateEntity; });
    size_t kept = 0;
    for (const auto& entry : budget) {
        if (kept > 0 && budget[kept - 1].templateEntity == entry.templateEntity) budget[kept - 1].count += entry.count;
        else budget[kept++] = entry;
    }
    budget.resize(kept);
    em.ReserveInstances(budget);
    // As units die and change state they spread over new archetypes, each with a part-filled
    // chunk, and effects fill chunks of their own: a battle with everyone in reach peaked at 2.3
    // to 2.5 times the chunks of its start (1,000 to 10,000 a side), within its first 600 frames.
    // The pool makes these blocks resident now, so the frames that fill them take no page faults.
    em.ReserveChunks(em.GetChunkPool().BlocksInUse() * 3 / 2);

    // The archetypes a unit passes through as it dies (DieJob), made ahead for every kind of living
    // unit and turret rather than at each kind's first death. A wreck keeps its collider and agent.
    using Change = eng::EntityManager::PreparedChange;
    auto remove = [](eng::TypeIndex t) { return Change{t, false}; };
    const Change dies[] = {remove(eng::ComponentType<eng::PhysicsCollider>::Index()),
                           remove(eng::ComponentType<eng::AgentShape>::Index()),
                           remove(eng::ComponentType<WeaponComponent>::Index()),
                           remove(eng::ComponentType<RotationComponent>::Index()),
                           {eng::ComponentType<DeadTag>::Index(), true}};
    const Change wrecked[] = {dies[2], dies[3], dies[4]};
    const Change disarmed[] = {dies[2], dies[3]};
    const eng::EntityQueryDesc living = {.all = {eng::ComponentType<HealthComponent>::Index()},
                                         .none = {eng::ComponentType<DeadTag>::Index()},
                                         .any = {}};
    em.PrepareChangesFor(living, dies);
    em.PrepareChangesFor(living, wrecked);
    em.PrepareChangesFor({{}, {}, {eng::ComponentType<WeaponComponent>::Index(), eng::ComponentType<RotationComponent>::Index()}},
                         disarmed);
    // And where a sound goes as it starts, with room in its chunk list for the sounds at their peak.
    const eng::TypeIndex started = eng::ComponentType<eng::AudioSourceStartedTag>::Index();
    const Change starts[] = {{started, true}};
    em.PrepareChangesFor({.all = {eng::ComponentType<eng::Managed<eng::AudioSource>>::Index()}, .none = {started}, .any = {}},
                         starts);
}
