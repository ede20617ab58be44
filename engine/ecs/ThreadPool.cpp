#include "engine/ecs/ThreadPool.h"

#include <algorithm>
#include <cstdint>
#include <chrono>
#include <utility>

namespace eng {

namespace {
thread_local int currentSlot = 0;
thread_local bool insideLoop = false;

using Clock = std::chrono::steady_clock;

// How long an idle helper keeps polling for the next loop before it sleeps: long enough for the
// loops a system runs back to back, short enough that the serial stretches between systems and
// the time between frames leave the cores to others (on a loaded machine, 20 to 200 us changed
// the frame less than the noise, while 200 us burnt 40 % more processor time).
constexpr auto SpinTime = std::chrono::microseconds(50);
constexpr int64_t SpinTicks = std::chrono::duration_cast<Clock::duration>(SpinTime).count();

int64_t NowTicks() { return Clock::now().time_since_epoch().count(); }

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Polls until done() holds: first with the processor's pause, then giving the core away, since
// the thread waited for may have been descheduled.
template <class Done>
void SpinUntil(Done done) {
    for (int spins = 0; !done(); ++spins) {
        if (spins < 4096)
            Pause();
        else
            std::this_thread::yield();
    }
}
}  // namespace

ThreadPool::ThreadPool(int workerCount) : runs_(size_t(std::clamp(workerCount, 1, MaxWorkers))) {
    int helpers = int(runs_.size()) - 1;
    helpers_.reserve(size_t(helpers));
    for (int slot = 1; slot <= helpers; ++slot) helpers_.emplace_back([this, slot] { HelperLoop(slot); });
}

ThreadPool::~ThreadPool() {
    stopping_.store(true);
    generation_.fetch_add(1);
    generation_.notify_all();
    for (std::thread& t : helpers_) t.join();
}

int ThreadPool::CurrentWorkerIndex() { return currentSlot; }

// Runs the thread's own run, then what is left of the others', each run in index order. The
// finished count is handed over once, when no index is left to claim.
void ThreadPool::RunIndices(int slot) {
    const FunctionRef<void(int)>& body = *body_;
    const int threads = int(runs_.size());
    int finished = 0;
    for (int k = 0; k < threads; ++k) {
        Run& run = runs_[size_t((slot + k) % threads)];
        // A plain look first: most runs are spent by the time a thread comes to them.
        while (run.next.load(std::memory_order_relaxed) < run.end) {
            const int i = run.next.fetch_add(1, std::memory_order_relaxed);
            if (i >= run.end) break;
            try {
                body(i);
            } catch (...) {
                std::lock_guard lock(errorMutex_);
                if (!error_) error_ = std::current_exception();
            }
            ++finished;
        }
    }
    if (finished > 0) unfinished_.fetch_sub(finished, std::memory_order_acq_rel);
}

// Waits for a loop newer than `seen`; false once the pool stops.
bool ThreadPool::AwaitLoop(unsigned seen) {
    const int64_t start = NowTicks();
    for (int spins = 1;; ++spins) {
        if (stopping_.load(std::memory_order_acquire)) return false;
        if (generation_.load(std::memory_order_acquire) != seen) return true;
        Pause();
        // Idle time counts from the later of this thread running dry and the loop's end: a helper
        // done early would otherwise fall asleep before the loop ends and miss the next one.
        // A loop still open after the spin time (a helper holding a batch was taken off its core)
        // does not keep it spinning: on a loaded machine that spin took the cores the held-up
        // helpers needed back, and frames came out 1.5 to 2 times slower.
        if (spins % 64 == 0 && NowTicks() - std::max(start, loopEnded_.load(std::memory_order_relaxed)) >= SpinTicks)
            break;
    }
    for (;;) {
        // Announced before the last look, so a fork either sees a sleeper to wake or is seen here.
        sleepers_.fetch_add(1);
        generation_.wait(seen);
        sleepers_.fetch_sub(1);
        if (stopping_.load()) return false;
        if (generation_.load() != seen) return true;
    }
}

void ThreadPool::HelperLoop(int slot) {
    currentSlot = slot;
    insideLoop = true;
    // From the pool's first generation, not the present one: a loop forked before this thread
    // got going is still joined (or found closed), never skipped.
    unsigned seen = 0;
    while (AwaitLoop(seen)) {
        seen = generation_.load(std::memory_order_acquire);
        // The first helper to see the loop wakes the sleeping ones, so the fork does not wait on it.
        unsigned wake = seen;
        if (wakeFor_.load(std::memory_order_relaxed) == seen && wakeFor_.compare_exchange_strong(wake, seen - 1))
            generation_.notify_all();
        // A loop of few indices leaves the higher slots asleep or spinning: their runs are empty.
        if (slot > wanted_.load(std::memory_order_relaxed)) continue;
        // Joining and the forking thread's closing both go through these two atomics in one
        // order, so a helper either counts as inside before the loop closes or sees it closed:
        // none touches a loop whose call has returned.
        joined_.fetch_add(1);
        if (open_.load()) RunIndices(slot);
        joined_.fetch_sub(1, std::memory_order_release);
    }
}

void ThreadPool::ParallelFor(int count, FunctionRef<void(int)> body) {
    if (count <= 0) return;
    if (insideLoop || helpers_.empty() || count == 1) {
        for (int i = 0; i < count; ++i) body(i);
        return;
    }
    std::lock_guard fork(forkMutex_);
    body_ = &body;
    error_ = nullptr;
    // Fewer indices than threads: one each for the lowest slots, the others stay out.
    const int threads = int(runs_.size()), parts = std::min(threads, count);
    for (int t = 0; t < threads; ++t) {
        Run& run = runs_[size_t(t)];
        run.next.store(t < parts ? int(int64_t(count) * t / parts) : count, std::memory_order_relaxed);
        run.end = t < parts ? int(int64_t(count) * (t + 1) / parts) : count;
    }
    unfinished_.store(count, std::memory_order_relaxed);
    wanted_.store(parts - 1, std::memory_order_relaxed);
    open_.store(true);
    // Waking sleepers costs the waker some 10 to 25 us with a dozen asleep: left to the first
    // helper that sees the loop. Only when every helper sleeps does the fork wake one itself.
    const bool sleeping = sleepers_.load() > 0;
    const unsigned loop = generation_.load(std::memory_order_relaxed) + 1;  // forks hold forkMutex_
    if (sleeping) wakeFor_.store(loop, std::memory_order_relaxed);
    generation_.fetch_add(1);
    // A helper that fell asleep between the first look and the new generation finds no wake
    // pending in any helper: the fork wakes them itself, or that helper sleeps through the loop
    // (and through every loop whose work only a helper's run holds).
    const int asleep = sleepers_.load();
    if (asleep > 0 && !sleeping)
        generation_.notify_all();
    else if (sleeping && asleep == int(helpers_.size()))
        generation_.notify_one();

    const int savedSlot = currentSlot;
    currentSlot = 0;
    insideLoop = true;
    RunIndices(0);
    insideLoop = false;
    currentSlot = savedSlot;

    SpinUntil([&] { return unfinished_.load(std::memory_order_acquire) == 0; });
    open_.store(false);
    SpinUntil([&] { return joined_.load(std::memory_order_acquire) == 0; });
    loopEnded_.store(NowTicks(), std::memory_order_relaxed);
    body_ = nullptr;
    std::exception_ptr error = std::exchange(error_, nullptr);
    if (error) std::rethrow_exception(error);
}

}  // namespace eng
