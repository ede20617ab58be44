#pragma once
// Routines: C++20 coroutines that a RoutineRunner owns and resumes from the game loop.
//
//   eng::Routine Blink(Image& image) {
//       while (true) {
//           image.visible = !image.visible;
//           co_await eng::WaitForSecondsRealtime{0.5f};
//       }
//   }
//   runner.Start(Blink(image));
//
// What a routine can wait for, and where it resumes (frame N is the frame it began waiting in):
//   co_await NextFrame{}                   RoutineRunner::TickFrame of frame N+1.
//   co_await WaitForSeconds{s}             the first TickFrame after frame N at which the scaled
//                                          time has advanced by s; never while timeScale is 0.
//   co_await WaitForSecondsRealtime{s}     the same with unscaled time: keeps its pace whatever
//                                          the time scale.
//   co_await EndOfFrame{}                  the next TickEndOfFrame: frame N's own when the wait
//                                          began before it, else frame N+1's.
//   co_await operation                     (an AsyncOperation&, or a shared_ptr to one, which
//                                          the wait keeps alive) at once if it is already done,
//                                          else the first TickFrame at which isDone() is true.
//   co_await ChildRoutine(...)             the child starts at once and runs until it waits;
//                                          the parent continues as soon as the child finishes,
//                                          in the same tick.
// A routine runs until its first wait inside RoutineRunner::Start.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/core/AsyncOperation.h"

namespace eng {

struct NextFrame {};
struct EndOfFrame {};
struct WaitForSeconds {
    float seconds = 0.0f;
};
struct WaitForSecondsRealtime {
    float seconds = 0.0f;
};

class RoutineRunner;

namespace detail {

struct RoutineRecord;

enum class WaitKind : std::uint8_t { None, NextFrame, EndOfFrame, ScaledTime, RealTime, Async };

struct RoutineWait {
    WaitKind kind = WaitKind::None;
    double seconds = 0.0;
    const AsyncOperation* operation = nullptr;
    std::shared_ptr<const AsyncOperation> keepAlive;
};

// Records what the routine of `record` waits for, and which coroutine of its chain to resume.
void SuspendRoutine(RoutineRecord* record, std::coroutine_handle<> waiting, RoutineWait wait);

}  // namespace detail

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    // A routine nobody started, or a finished child, is freed with its object.
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    explicit operator bool() const { return static_cast<bool>(handle_); }

private:
    friend class RoutineRunner;
    explicit Routine(Handle handle) : handle_(handle) {}
    Handle Release() { return std::exchange(handle_, {}); }

    Handle handle_;
};

struct Routine::promise_type {
    detail::RoutineRecord* record = nullptr;  // the runner's entry for the outermost routine
    std::coroutine_handle<> continuation;     // the routine awaiting this one, if any

    Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle finished) const noexcept {
            const std::coroutine_handle<> next = finished.promise().continuation;
            return next ? next : std::noop_coroutine();
        }
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    // Game code throws nothing; an exception escaping a routine is a bug.
    void unhandled_exception() noexcept { std::terminate(); }

    struct WaitAwaiter {
        detail::RoutineWait wait;
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle self) { detail::SuspendRoutine(self.promise().record, self, std::move(wait)); }
        void await_resume() const noexcept {}
    };

    struct AsyncAwaiter {
        detail::RoutineWait wait;
        bool await_ready() const { return !wait.operation || wait.operation->isDone(); }
        void await_suspend(Handle self) { detail::SuspendRoutine(self.promise().record, self, std::move(wait)); }
        void await_resume() const noexcept {}
    };

    struct ChildAwaiter {
        Routine child;
        bool await_ready() const noexcept { return !child.handle_; }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept {
            promise_type& promise = child.handle_.promise();
            promise.record = parent.promise().record;
            promise.continuation = parent;
            return child.handle_;
        }
        void await_resume() const noexcept {}
    };

    WaitAwaiter await_transform(NextFrame) { return {Wait(detail::WaitKind::NextFrame)}; }
    WaitAwaiter await_transform(EndOfFrame) { return {Wait(detail::WaitKind::EndOfFrame)}; }
    WaitAwaiter await_transform(WaitForSeconds w) { return {Wait(detail::WaitKind::ScaledTime, w.seconds)}; }
    WaitAwaiter await_transform(WaitForSecondsRealtime w) {
        return {Wait(detail::WaitKind::RealTime, w.seconds)};
    }
    AsyncAwaiter await_transform(const AsyncOperation& operation) {
        detail::RoutineWait wait = Wait(detail::WaitKind::Async);
        wait.operation = &operation;
        return {std::move(wait)};
    }
    template <class T>
        requires std::is_base_of_v<AsyncOperation, T>
    AsyncAwaiter await_transform(std::shared_ptr<T> operation) {
        detail::RoutineWait wait = Wait(detail::WaitKind::Async);
        wait.operation = operation.get();
        wait.keepAlive = std::move(operation);
        return {std::move(wait)};
    }
    ChildAwaiter await_transform(Routine&& child) { return ChildAwaiter{std::move(child)}; }

private:
    static detail::RoutineWait Wait(detail::WaitKind kind, double seconds = 0.0) {
        detail::RoutineWait wait;
        wait.kind = kind;
        wait.seconds = seconds;
        return wait;
    }
};

}  // namespace eng
