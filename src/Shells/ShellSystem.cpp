#include "Shells/ShellSystem.h"

#include <algorithm>

#include "Shells/DestroyShellsJob.h"
#include "Shells/MoveShellsJob.h"
#include "Shells/ShellComponent.h"
#include "engine/transforms/TransformComponents.h"

void ShellSystem::OnCreate() {
    auto& em = GetEntityManager();
    moveQuery = eng::QueryBuilder().WithAllRW<eng::LocalTransform>().WithAll<ShellComponent>().Build(em);
    destroyQuery = eng::QueryBuilder().WithAllRW<ShellComponent>().Build(em);
}

void ShellSystem::OnUpdate() {
    // Flying and ageing touch only the shell itself: one pass does both. A shell without a
    // transform only ages.
    const float deltaTime = Time().DeltaTime;
    const int total = destroyQuery.CalculateEntityCount();
    expired.resize(size_t(total));
    if (total == 0) return;
    const int batch = std::max(256, total / (eng::JobSystem::WorkerCount() * 2));
    batches.clear();
    // At most a batch per chunk the pool holds besides the even split (under twice 2 a worker):
    // room for that, so shells spread over more chunks grow nothing.
    const size_t most =
        size_t(GetEntityManager().GetChunkPool().BlockCount()) + size_t(4 * eng::JobSystem::WorkerCount()) + 1;
    if (batches.capacity() < most) batches.reserve(most);
    destroyQuery.ForEachChunk([&](eng::Chunk& chunk, int first) {
        const bool flies = moveQuery.Matches(*chunk.archetype);
        for (int begin = 0; begin < chunk.count; begin += batch)
            batches.push_back({&chunk, first, flies, begin, std::min(chunk.count, begin + batch)});
    });
    struct Pass {
        const ShellBatch* batches;
        MoveShellsJob move;
        DestroyShellsJob destroy;
    } pass{batches.data(), MoveShellsJob{deltaTime}, DestroyShellsJob{deltaTime, expired.data()}};
    const Pass* p = &pass;  // one pointer, so the pool's call allocates nothing
    eng::JobSystem::ParallelFor(int(batches.size()), [p](int k) {
        const ShellBatch& b = p->batches[k];
        eng::Chunk& chunk = *b.chunk;
        const eng::Archetype& a = *chunk.archetype;
        auto* shells = reinterpret_cast<ShellComponent*>(chunk.Column(a.ColumnOf(eng::ComponentType<ShellComponent>::Index())));
        auto* transforms = b.flies ? reinterpret_cast<eng::LocalTransform*>(
                                         chunk.Column(a.ColumnOf(eng::ComponentType<eng::LocalTransform>::Index())))
                                   : nullptr;
        const eng::Entity* entities = chunk.Entities();
        for (int i = b.begin; i < b.end; ++i) {
            if (transforms) p->move.Execute(transforms[i], shells[i]);
            p->destroy.Execute(entities[i], eng::SortKey{b.first + i}, shells[i]);
        }
    });
    // In query order, all in one call: the order a command buffer would have played them back in.
    doomed.clear();
    doomed.reserve(expired.size());  // every shell may expire at once
    for (eng::Entity e : expired)
        if (!e.IsNull()) doomed.push_back(e);
    if (!doomed.empty()) GetEntityManager().DestroyEntity(std::span<const eng::Entity>(doomed));
}
