#pragma once
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {

// A plain fork-join pool of std::threads: the caller and workerCount - 1 helpers share the indices
// of one loop and the caller returns when all are done. The sanitizer builds run jobs on it, since a
// thread sanitizer sees every synchronisation it makes.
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
    void ParallelFor(int count, const std::function<void(int)>& body);
    // The slot of the calling thread: 0 for the thread that forks, 1.. for the helpers.
    static int CurrentWorkerIndex();

private:
    void HelperLoop(int slot);
    void RunIndices();

    std::vector<std::thread> helpers_;
    std::mutex forkMutex_;  // one loop at a time
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(int)>* body_ = nullptr;
    int count_ = 0;
    int next_ = 0;
    int finished_ = 0;
    int busyHelpers_ = 0;
    unsigned generation_ = 0;
    bool stopping_ = false;
    std::exception_ptr error_;
};

}  // namespace eng
