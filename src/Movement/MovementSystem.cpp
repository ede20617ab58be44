#include "Movement/MovementSystem.h"

#include <algorithm>

#include "Combat/DeadTag.h"
#include "Combat/TargetMovementComponent.h"
#include "Movement/MoveJob.h"
#include "Movement/StopDeadJob.h"
#include "engine/navigation/AgentBody.h"

void MovementSystem::OnCreate() {
    auto& em = GetEntityManager();
    AgentQuery = eng::QueryBuilder().WithAllRW<eng::AgentBody>().WithAll<TargetMovementComponent>().Build(em);
}

void MovementSystem::OnUpdate() {
    // Each unit's agent is written from its own decision alone, so the living and the dead share
    // one pass; a few cheap lines each, so the batches are large.
    const int total = AgentQuery.CalculateEntityCount();
    if (total == 0) return;
    const int batch = std::max(1024, total / (eng::JobSystem::WorkerCount() * 2));
    batches.clear();
    // At most a batch per chunk the pool holds besides the even split (under twice 2 a worker,
    // whatever the count): room for that, so a battle spreading over more chunks grows nothing.
    const size_t most =
        size_t(GetEntityManager().GetChunkPool().BlockCount()) + size_t(4 * eng::JobSystem::WorkerCount()) + 1;
    if (batches.capacity() < most) batches.reserve(most);
    const eng::TypeIndex deadType = eng::ComponentType<DeadTag>::Index();
    AgentQuery.ForEachChunk([&](eng::Chunk& chunk, int) {
        const bool dead = chunk.archetype->Has(deadType);
        for (int begin = 0; begin < chunk.count; begin += batch)
            batches.push_back({&chunk, dead, begin, std::min(chunk.count, begin + batch)});
    });
    const AgentBatch* all = batches.data();
    eng::JobSystem::ParallelFor(int(batches.size()), [all](int k) {
        const AgentBatch& b = all[k];
        const eng::Archetype& a = *b.chunk->archetype;
        auto* agents = reinterpret_cast<eng::AgentBody*>(b.chunk->Column(a.ColumnOf(eng::ComponentType<eng::AgentBody>::Index())));
        const auto* decisions = reinterpret_cast<const TargetMovementComponent*>(
            b.chunk->Column(a.ColumnOf(eng::ComponentType<TargetMovementComponent>::Index())));
        for (int i = b.begin; i < b.end; ++i) {
            if (b.dead)
                StopDeadJob{}.Execute(agents[i]);
            else
                MoveJob{}.Execute(agents[i], decisions[i]);
        }
    });
}
