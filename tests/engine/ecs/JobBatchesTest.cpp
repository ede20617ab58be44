#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/ecs/Ecs.h"

using namespace eng;

namespace {
struct Small {
    int value = 0;
};
struct Big {
    char bytes[3000] = {};  // about twenty to a chunk
};
struct Seen {
    int key = -1;
    int runs = 0;
};

// Two archetypes in the query, chunks left part-filled by destroying every third entity of the
// big one: batches must cross chunk and archetype borders and cut chunks in odd places.
struct Fixture {
    EntityManager em;
    EntityQuery query;
    explicit Fixture(int smallCount, int bigCount) {
        std::vector<Entity> big;
        for (int i = 0; i < bigCount; ++i) big.push_back(em.CreateEntity<Seen, Big>());
        for (int i = 0; i < smallCount; ++i) em.CreateEntity<Seen, Small>();
        for (size_t i = 0; i < big.size(); i += 3) em.DestroyEntity(big[i]);
        query = QueryBuilder().WithAll<Seen>().Build(em);
    }
    // (chunk, index in chunk) of every entity, in query order.
    std::vector<std::pair<const Chunk*, int>> Order() const {
        std::vector<std::pair<const Chunk*, int>> order;
        query.ForEachChunk([&](Chunk& chunk, int) {
            for (int i = 0; i < chunk.count; ++i) order.push_back({&chunk, i});
        });
        return order;
    }
};
}  // namespace

TEST(JobBatches, CoverEveryEntityOnceInQueryOrderForAnyWorkerCount) {
    Fixture f(/*small*/ 377, /*big*/ 250);
    const auto order = f.Order();
    const int total = int(order.size());
    ASSERT_EQ(total, 377 + 250 - 84);
    for (int workers = 1; workers <= 15; ++workers) {
        const int size = QueryBatches::BatchSize(total, workers);
        QueryBatches batches(f.query, size);
        ASSERT_EQ(batches.EntityCount(), total);
        ASSERT_EQ(batches.Count(), (total + size - 1) / size) << workers;
        std::vector<std::pair<const Chunk*, int>> walked;
        for (int b = 0; b < batches.Count(); ++b) {
            int inBatch = 0;
            batches.ForEachPiece(b, [&](Chunk& chunk, int first, int begin, int end) {
                ASSERT_LT(begin, end);
                // The piece's query index is where the walk has got to.
                ASSERT_EQ(first + begin, int(walked.size()));
                for (int i = begin; i < end; ++i) walked.push_back({&chunk, i});
                inBatch += end - begin;
            });
            // Every batch is full but the last.
            ASSERT_EQ(inBatch, b + 1 < batches.Count() ? size : total - b * size) << workers << " " << b;
        }
        ASSERT_EQ(walked, order) << workers;
    }
}

TEST(JobBatches, BatchSizeSpreadsOverTheWorkersButNeverGoesBelowTheMinimum) {
    struct Case {
        int entities, workers, batches;
    };
    const Case cases[] = {
        {1, 15, 1},
        {QueryBatches::MinBatch, 15, 1},       // too small to share: runs on the caller
        {QueryBatches::MinBatch + 1, 15, 2},
        {10000, 1, QueryBatches::BatchesPerWorker},
        {12000, 15, 15 * QueryBatches::BatchesPerWorker},
        {10001, 7, 7 * QueryBatches::BatchesPerWorker},
    };
    for (const Case& c : cases) {
        const int size = QueryBatches::BatchSize(c.entities, c.workers);
        EXPECT_GE(size, QueryBatches::MinBatch);
        EXPECT_EQ((c.entities + size - 1) / size, c.batches) << c.entities << " on " << c.workers;
    }
}

// Tiny queries run inline on the caller, larger ones on the workers: every entity runs once with
// the sort key of its place in the query either way.
TEST(JobBatches, ScheduledJobsRunEachEntityOnceWithItsQueryIndexAtEverySize) {
    struct KeyJob {
        void Execute(SortKey key, Seen& s) const {
            s.key = key;
            ++s.runs;
        }
    };
    for (int workers : {1, 4, 15}) {
        JobSystem::SetWorkerCount(workers);
        for (int small : {0, 1, QueryBatches::MinBatch, QueryBatches::MinBatch + 1, 1000}) {
            Fixture f(small, small / 2);
            KeyJob job;
            ScheduleParallel(job, f.query);
            const auto seen = f.query.ToComponentDataArray<Seen>();
            for (size_t i = 0; i < seen.size(); ++i) {
                ASSERT_EQ(seen[i].key, int(i)) << workers << " workers, " << small;
                ASSERT_EQ(seen[i].runs, 1) << workers << " workers, " << small;
            }
        }
    }
    JobSystem::SetWorkerCount(0);
}
