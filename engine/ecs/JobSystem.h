#pragma once
#include "engine/core/FunctionRef.h"

namespace eng {

// The worker pool jobs run on. With one worker everything runs on the calling thread. The calling
// thread takes part in every loop. Bodies are taken by reference, never copied: a call allocates
// nothing, whatever the body captures.
class JobSystem {
public:
    static void SetWorkerCount(int count);  // <= 0: one per hardware thread
    static int WorkerCount();
    // Runs body(i) for i in [0, count), spread over the workers; returns when all have finished.
    static void ParallelFor(int count, FunctionRef<void(int)> body);
    // Runs body(begin, end) over batches of at most batchSize indices.
    static void ParallelForBatch(int count, int batchSize, FunctionRef<void(int, int)> body);
};

}  // namespace eng
