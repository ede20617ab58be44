#pragma once
#include <tuple>
#include <vector>
#include <type_traits>

#include "engine/ecs/EntityQuery.h"
#include "engine/ecs/JobSystem.h"
#include "engine/ecs/QueryBatches.h"

namespace eng {

// The index of an entity in the query a job runs over: the index of its chunk's first entity in
// the query plus its index in the chunk. Commands recorded for an entity use it as sort key.
struct SortKey {
    int Value = 0;
    operator int() const { return Value; }
};

// Per-entity jobs: a struct with one `Execute` whose parameters name what it reads and writes:
//   void Execute(Entity e, SortKey key, WeaponComponent& weapon, const LocalToWorld& ltw,
//                DynamicBuffer<Child> children)
// `T&` writes the entity's own T, `const T&` reads it, `DynamicBuffer<T>` its buffer. Every
// component named must be in the query's all-terms.
//   ScheduleParallel(job, query)  runs over chunks on the workers and returns when finished;
//   Run(job, query)               runs on the calling thread, in query order.
namespace detail {

template <class T>
struct MemberFnArgs;
template <class C, class R, class... A>
struct MemberFnArgs<R (C::*)(A...)> {
    using Args = std::tuple<A...>;
};
template <class C, class R, class... A>
struct MemberFnArgs<R (C::*)(A...) const> {
    using Args = std::tuple<A...>;
};

template <class T>
struct IsDynamicBuffer : std::false_type {};
template <class T>
struct IsDynamicBuffer<DynamicBuffer<T>> : std::true_type {
    using Element = T;
};

template <class A>
struct ArgFetch {
    using Decayed = std::remove_cvref_t<A>;
    static constexpr bool isSpecial = std::is_same_v<Decayed, Entity> || std::is_same_v<Decayed, SortKey>;
    static int Column(const Archetype& a) {
        if constexpr (isSpecial) {
            return -1;
        } else if constexpr (IsDynamicBuffer<Decayed>::value) {
            return a.ColumnOf(ComponentType<typename IsDynamicBuffer<Decayed>::Element>::Index());
        } else {
            return a.ColumnOf(ComponentType<Decayed>::Index());
        }
    }
    // The argument's column in a chunk, fetched once per chunk.
    using Base = std::conditional_t<
        std::is_same_v<Decayed, Entity>, const Entity*,
        std::conditional_t<std::is_same_v<Decayed, SortKey>, std::nullptr_t,
                           std::conditional_t<IsDynamicBuffer<Decayed>::value, BufferHeader*, Decayed*>>>;
    static Base GetBase(Chunk& chunk) {
        if constexpr (std::is_same_v<Decayed, Entity>) {
            return chunk.Entities();
        } else if constexpr (isSpecial) {
            return nullptr;
        } else {
            return reinterpret_cast<Base>(chunk.Column(Column(*chunk.archetype)));
        }
    }
    static decltype(auto) Get(Base __restrict base, int i, int first) {
        if constexpr (std::is_same_v<Decayed, Entity>) {
            return base[i];
        } else if constexpr (std::is_same_v<Decayed, SortKey>) {
            return SortKey{first + i};
        } else if constexpr (IsDynamicBuffer<Decayed>::value) {
            return Decayed(base + i);
        } else {
            return static_cast<A>(base[i]);
        }
    }
};

template <class Job, class... A>
void ExecuteChunk(Job& job, Chunk& chunk, int first, int begin, int end, std::tuple<A...>*) {
    [&]<size_t... I>(std::tuple<typename ArgFetch<A>::Base...> bases, std::index_sequence<I...>) {
        for (int i = begin; i < end; ++i) job.Execute(ArgFetch<A>::Get(std::get<I>(bases), i, first)...);
    }(std::tuple<typename ArgFetch<A>::Base...>(ArgFetch<A>::GetBase(chunk)...), std::index_sequence_for<A...>{});
}

template <class Job>
void ExecuteChunk(Job& job, Chunk& chunk, int first, int begin, int end) {
    using Args = typename MemberFnArgs<decltype(&Job::Execute)>::Args;
    ExecuteChunk(job, chunk, first, begin, end, static_cast<Args*>(nullptr));
}

}  // namespace detail

template <class Job>
void Run(Job& job, const EntityQuery& query) {
    query.ForEachChunk([&](Chunk& chunk, int first) { detail::ExecuteChunk(job, chunk, first, 0, chunk.count); });
}

// The query's entities are cut into even batches (see QueryBatches) for the workers. On one worker,
// or for a query too small for two batches, it runs on the calling thread and wakes no worker.
// Either way each entity runs once with its own sort key, so the results are the same however the
// batches fall.
template <class Job>
void ScheduleParallel(Job& job, const EntityQuery& query) {
    const int workers = JobSystem::WorkerCount();
    if (workers == 1) {
        Run(job, query);
        return;
    }
    QueryBatches batches(query, QueryBatches::BatchSize(query.CalculateEntityCount(), workers));
    JobSystem::ParallelFor(batches.Count(), [&](int b) {
        batches.ForEachPiece(b, [&](Chunk& chunk, int first, int begin, int end) {
            detail::ExecuteChunk(job, chunk, first, begin, end);
        });
    });
}

}  // namespace eng
