#pragma once
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/FunctionRef.h"

namespace eng {

// A plain fork-join pool of std::threads: the caller and workerCount - 1 helpers share the indices
// of one loop and the caller returns when all are done. Each thread owns an even, contiguous run
// of the indices and claims them from its own counter, so a thread meets the same entities loop
// after loop and claims touch no shared cache line; a thread done with its run takes indices
// from the others' runs, so a slow or descheduled thread holds up only the index it is running.
// Between loops the helpers spin for a short while after the loop's end, so the next loop of a
// frame finds them awake, then sleep until woken; the first helper to see a loop wakes the
// sleepers, so the forking thread goes straight to its own run. Every hand-over is an atomic a thread sanitizer sees, so the
// sanitizer builds run jobs on it.
class ThreadPool {
public:
    static constexpr int MaxWorkers = 64;

    explicit ThreadPool(int workerCount);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    int WorkerCount() const { return int(helpers_.size()) + 1; }
    // Runs body(i) for i in [0, count); a call made from inside a running loop runs inline.
    // The first exception a body throws is rethrown here once every index is done.
    void ParallelFor(int count, FunctionRef<void(int)> body);
    // The slot of the calling thread: 0 for the thread that forks, 1.. for the helpers.
    static int CurrentWorkerIndex();

private:
    void HelperLoop(int slot);
    void RunIndices(int slot);
    bool AwaitLoop(unsigned seen);

    std::vector<std::thread> helpers_;
    std::mutex forkMutex_;  // one loop at a time when several outside threads fork

    // The loop being run: written by the forking thread before it opens the loop, read by the
    // helpers only after they have joined it.
    const FunctionRef<void(int)>* body_ = nullptr;

    // One run of indices per thread, each on its own cache line.
    struct alignas(64) Run {
        std::atomic<int> next{0};
        int end = 0;
    };
    std::vector<Run> runs_;
    alignas(64) std::atomic<int> unfinished_{0};  // indices not yet finished
    alignas(64) std::atomic<unsigned> generation_{0};  // bumped for each loop
    std::atomic<bool> open_{false};                    // helpers may join the loop
    std::atomic<int> wanted_{0};                       // helpers 1..wanted_ join it
    std::atomic<int> joined_{0};                       // helpers inside the loop
    std::atomic<int> sleepers_{0};
    // The loop whose sleepers are still to be woken. A generation, not a flag: a helper late for
    // the loop before must not take the wake while it still sees that older loop.
    std::atomic<unsigned> wakeFor_{0};
    std::atomic<int64_t> loopEnded_{0};  // steady-clock ticks when the last loop was joined
    std::atomic<bool> stopping_{false};

    std::mutex errorMutex_;
    std::exception_ptr error_;
};

}  // namespace eng
