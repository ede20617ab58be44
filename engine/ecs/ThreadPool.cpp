#include "engine/ecs/ThreadPool.h"

#include <algorithm>

namespace eng {

namespace {
thread_local int currentSlot = 0;
thread_local bool insideLoop = false;
}  // namespace

ThreadPool::ThreadPool(int workerCount) {
    int helpers = std::clamp(workerCount, 1, MaxWorkers) - 1;
    helpers_.reserve(size_t(helpers));
    for (int slot = 1; slot <= helpers; ++slot) helpers_.emplace_back([this, slot] { HelperLoop(slot); });
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : helpers_) t.join();
}

int ThreadPool::CurrentWorkerIndex() { return currentSlot; }

// Indices are handed out one at a time under the lock: the loops jobs run are over chunks, a few
// hundred at most, so the lock costs nothing next to the work.
void ThreadPool::RunIndices() {
    std::unique_lock lock(mutex_);
    while (next_ < count_) {
        int i = next_++;
        const std::function<void(int)>& body = *body_;
        lock.unlock();
        std::exception_ptr error;
        try {
            body(i);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        if (error && !error_) error_ = error;
        if (++finished_ == count_) done_.notify_all();
    }
}

void ThreadPool::HelperLoop(int slot) {
    currentSlot = slot;
    insideLoop = true;
    unsigned seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) return;
        seen = generation_;
        ++busyHelpers_;
        lock.unlock();
        RunIndices();
        lock.lock();
        if (--busyHelpers_ == 0) done_.notify_all();
    }
}

void ThreadPool::ParallelFor(int count, const std::function<void(int)>& body) {
    if (count <= 0) return;
    if (insideLoop || helpers_.empty() || count == 1) {
        for (int i = 0; i < count; ++i) body(i);
        return;
    }
    std::lock_guard fork(forkMutex_);
    {
        std::lock_guard lock(mutex_);
        body_ = &body;
        count_ = count;
        next_ = 0;
        finished_ = 0;
        error_ = nullptr;
        ++generation_;
    }
    wake_.notify_all();
    int savedSlot = currentSlot;
    currentSlot = 0;
    insideLoop = true;
    RunIndices();
    insideLoop = false;
    currentSlot = savedSlot;
    std::exception_ptr error;
    {
        // Wait for the last index and for every helper to have left the loop, so none still
        // holds the body when this call returns.
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return finished_ == count_ && busyHelpers_ == 0; });
        body_ = nullptr;
        count_ = 0;
        next_ = 0;
        error = error_;
        error_ = nullptr;
    }
    if (error) std::rethrow_exception(error);
}

}  // namespace eng
