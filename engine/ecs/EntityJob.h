#pragma once
#include <tuple>
#include <type_traits>

#include "engine/ecs/EntityQuery.h"
#include "engine/ecs/JobSystem.h"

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
    static decltype(auto) Get(Chunk& chunk, int column, int i, int first) {
        if constexpr (std::is_same_v<Decayed, Entity>) {
            return chunk.Entities()[i];
        } else if constexpr (std::is_same_v<Decayed, SortKey>) {
            return SortKey{first + i};
        } else if constexpr (IsDynamicBuffer<Decayed>::value) {
            return Decayed(reinterpret_cast<BufferHeader*>(chunk.Column(column)) + i);
        } else {
            return static_cast<A>(reinterpret_cast<Decayed*>(chunk.Column(column))[i]);
        }
    }
};

template <class Job, class... A>
void ExecuteChunk(Job& job, Chunk& chunk, int first, std::tuple<A...>*) {
    const int columns[] = {ArgFetch<A>::Column(*chunk.archetype)..., 0};
    for (int i = 0; i < chunk.count; ++i) {
        [&]<size_t... I>(std::index_sequence<I...>) {
            job.Execute(ArgFetch<A>::Get(chunk, columns[I], i, first)...);
        }(std::index_sequence_for<A...>{});
    }
}

template <class Job>
void ExecuteChunk(Job& job, Chunk& chunk, int first) {
    using Args = typename MemberFnArgs<decltype(&Job::Execute)>::Args;
    ExecuteChunk(job, chunk, first, static_cast<Args*>(nullptr));
}

}  // namespace detail

template <class Job>
void Run(Job& job, const EntityQuery& query) {
    query.ForEachChunk([&](Chunk& chunk, int first) { detail::ExecuteChunk(job, chunk, first); });
}

template <class Job>
void ScheduleParallel(Job& job, const EntityQuery& query) {
    struct Item {
        Chunk* chunk;
        int first;
    };
    std::vector<Item> items;
    query.ForEachChunk([&](Chunk& chunk, int first) { items.push_back({&chunk, first}); });
    JobSystem::ParallelFor(static_cast<int>(items.size()), [&](int i) {
        detail::ExecuteChunk(job, *items[size_t(i)].chunk, items[size_t(i)].first);
    });
}

}  // namespace eng
