/*
 * Drives routines by keeping one record per started routine and resuming its innermost waiting
 * coroutine once its wait is over. Resuming runs game code, which suspends again through
 * SuspendRoutine and so refills the same record with the next wait. That code may also start or
 * stop routines, so ended records stay in the list, with a null root, until the outermost EndBusy
 * removes them. Every walk or resume therefore sits between a busy_ increment and EndBusy.
 */
#include "engine/core/RoutineRunner.h"

#include <algorithm>
#include <atomic>
#include <cassert>

namespace eng {

namespace {

// Wait lengths come in as floats (0.1f is a little over 0.1): a wait meant to last six 1/60 s
// frames must not slip to a seventh. Ten microseconds is far below any frame.
constexpr double kTimeTolerance = 1e-5;

std::uint64_t NextRoutineId() {
    static std::atomic<std::uint64_t> next{1};  // unique across runners, so a stray handle stops nothing
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

namespace detail {

// Called from an awaiter while Resume is still on the stack. The stamps and the deadline are taken
// here, at the start of the wait, and ReadyInFrame and TickEndOfFrame compare against them later.
void SuspendRoutine(RoutineRecord* record, std::coroutine_handle<> waiting, RoutineWait wait) {
    assert(record && "a routine waits only when a RoutineRunner runs it");
    const TimeState& time = record->runner->time_;
    record->waiting = waiting;
    record->frameStamp = time.frameCount();
    record->endOfFrameStamp = record->runner->endOfFrameTicks_;
    // Negative and NaN lengths become 0, which still waits for a later frame.
    const double seconds = wait.seconds > 0.0 ? wait.seconds : 0.0;
    if (wait.kind == WaitKind::ScaledTime) record->until = time.time() + seconds;
    if (wait.kind == WaitKind::RealTime) record->until = time.unscaledTime() + seconds;
    record->wait = std::move(wait);
}

}  // namespace detail

RoutineRunner::RoutineRunner(TimeState& time) : time_(time) {}

RoutineRunner::~RoutineRunner() {
    assert(busy_ == 0 && "a runner was destroyed while one of its routines ran");
    StopAll();
}

RoutineHandle RoutineRunner::Start(Routine routine) {
    if (!routine) return {};
    auto owned = std::make_unique<detail::RoutineRecord>();
    detail::RoutineRecord* record = owned.get();
    record->runner = this;
    record->id = NextRoutineId();
    record->root = routine.Release();
    // Must be set before the first resume: awaiters find the record through the promise, and child
    // routines copy the pointer from their parent.
    record->root.promise().record = record;
    record->waiting = record->root;
    records_.push_back(std::move(owned));

    // The id is copied now because EndBusy may free the record if the routine ends without
    // waiting.
    const RoutineHandle handle{record->id};
    ++busy_;
    Resume(*record);
    EndBusy();
    return handle;
}

void RoutineRunner::Stop(RoutineHandle handle) {
    detail::RoutineRecord* record = Find(handle);
    if (!record) return;
    // A coroutine frame may not be destroyed while it executes, so a running routine is only
    // flagged; Resume destroys it once it suspends.
    if (record->running) {
        record->stopped = true;
        return;
    }
    ++busy_;
    Destroy(*record);
    EndBusy();
}

void RoutineRunner::StopAll() {
    ++busy_;
    // By index: a routine's locals may start routines here as they are destroyed.
    for (std::size_t i = 0; i < records_.size(); ++i) {
        detail::RoutineRecord& record = *records_[i];
        if (!record.root) continue;
        if (record.running)
            record.stopped = true;
        else
            Destroy(record);
    }
    EndBusy();
}

bool RoutineRunner::IsRunning(RoutineHandle handle) const {
    const detail::RoutineRecord* record = Find(handle);
    // A routine stopped while it runs counts as ended at once, although its code continues to its
    // next wait.
    return record && !record->stopped;
}

std::size_t RoutineRunner::RunningCount() const {
    return static_cast<std::size_t>(std::count_if(records_.begin(), records_.end(), [](const auto& r) {
        return r->root && !r->stopped;
    }));
}

bool RoutineRunner::ReadyInFrame(const detail::RoutineRecord& record) const {
    const bool laterFrame = time_.frameCount() > record.frameStamp;
    switch (record.wait.kind) {
        case detail::WaitKind::NextFrame:
            return laterFrame;
        case detail::WaitKind::ScaledTime:
            return laterFrame && time_.time() + kTimeTolerance >= record.until;
        case detail::WaitKind::RealTime:
            return laterFrame && time_.unscaledTime() + kTimeTolerance >= record.until;
        case detail::WaitKind::Async:
            // No later frame is required here: an operation that finishes before this frame's
            // TickFrame resumes its routine in that tick.
            return record.wait.operation->isDone();
        case detail::WaitKind::EndOfFrame:
        case detail::WaitKind::None:
            return false;
    }
    return false;
}

void RoutineRunner::TickFrame() {
    ++busy_;
    // Routines started during this tick have just run; they wait for a later tick.
    const std::size_t count = records_.size();
    for (std::size_t i = 0; i < count; ++i) {
        detail::RoutineRecord& record = *records_[i];
        if (record.root && !record.running && !record.stopped && ReadyInFrame(record)) Resume(record);
    }
    EndBusy();
}

void RoutineRunner::TickEndOfFrame() {
    ++busy_;
    // Counted up before the walk. A wait begun when the count was 4 sees 5 and resumes; one begun
    // during this walk is stamped 5 and is left for the next tick.
    ++endOfFrameTicks_;
    const std::size_t count = records_.size();
    for (std::size_t i = 0; i < count; ++i) {
        detail::RoutineRecord& record = *records_[i];
        if (record.root && !record.running && !record.stopped &&
            record.wait.kind == detail::WaitKind::EndOfFrame && record.endOfFrameStamp < endOfFrameTicks_)
            Resume(record);
    }
    EndBusy();
}

void RoutineRunner::Resume(detail::RoutineRecord& record) {
    // Cleared before resuming, since the routine writes its next wait into the record before
    // resume() returns.
    record.wait = {};
    record.running = true;
    record.waiting.resume();
    record.running = false;
    // Only the root is checked, because a finishing child hands control straight to its parent. If
    // stopped is set, the routine is now suspended and its frame can be destroyed.
    if (record.root.done() || record.stopped) Destroy(record);
}

void RoutineRunner::Destroy(detail::RoutineRecord& record) {
    // Cleared first: the frame's locals may call back into the runner as they are destroyed.
    const Routine::Handle root = std::exchange(record.root, {});
    record.waiting = {};
    record.wait = {};
    // With root null and stopped set, calls made from the locals' destructors no longer find this
    // routine.
    record.stopped = true;
    if (root) root.destroy();  // destroys any child routine it was awaiting, too
}

void RoutineRunner::EndBusy() {
    // Nested calls return here, so records an outer loop still indexes or refers to are neither
    // moved nor freed.
    if (--busy_ > 0) return;
    std::erase_if(records_, [](const auto& r) { return !r->root; });
}

detail::RoutineRecord* RoutineRunner::Find(RoutineHandle handle) const {
    if (!handle) return nullptr;
    for (const auto& record : records_)
        if (record->id == handle.id && record->root) return record.get();
    return nullptr;
}

}  // namespace eng
