#pragma once
// Multicast events for scene scripts.
//
//   BattleStarted += {this, &HudUI::OnBattleStarted};   // a member function of an object
//   BattleStarted -= {this, &HudUI::OnBattleStarted};   // removes one occurrence, the first
//   EventToken t = BattleStarted.Subscribe([&] { ... }); // any callable; remove it by its token
//   BattleStarted.Unsubscribe(t);
//
// Listeners run in subscription order. Invoke works on the listeners present when it starts:
// one added during an Invoke first runs on the next Invoke; one removed during an Invoke is not
// called by it if its turn has not come yet (its object may be gone).
//
// A copy of an Event starts with no listeners: they subscribed to the original. Assigning to an
// Event leaves its own listeners in place. An Event must outlive any Invoke running on it.
#include <atomic>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace eng {

// Identifies a callable subscribed with Event::Subscribe; 0 is no subscription.
struct EventToken {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(EventToken, EventToken) = default;
};

namespace detail {
// Unique across all events, so a stray token cannot remove another event's listener.
inline std::uint64_t NextEventTokenId() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

// An object and one of its member functions; two listeners are equal when both are the same.
template <class... Args>
class Listener {
public:
    // The object pointer is converted to the class that declares the method, so a derived
    // script can pass `this` with a base-class method.
    template <class T>
    Listener(std::type_identity_t<T>* object, void (T::*method)(Args...))
        : object_(object), invoke_(&Call<T, decltype(method)>) {
        Store(method);
    }
    template <class T>
    Listener(const std::type_identity_t<T>* object, void (T::*method)(Args...) const)
        : object_(const_cast<T*>(object)), invoke_(&Call<const T, decltype(method)>) {
        Store(method);
    }

    void operator()(Args... args) const { invoke_(object_, method_, args...); }

    friend bool operator==(const Listener& a, const Listener& b) {
        return a.object_ == b.object_ && a.invoke_ == b.invoke_ &&
               std::memcmp(a.method_, b.method_, sizeof(a.method_)) == 0;
    }

private:
    // Member function pointers are two words on our compilers; checked where they are stored.
    static constexpr std::size_t kMethodBytes = 2 * sizeof(void*);
    using Invoker = void (*)(void* object, const unsigned char* method, Args... args);

    template <class M>
    void Store(M method) {
        static_assert(sizeof(M) <= kMethodBytes, "member function pointer larger than expected");
        std::memset(method_, 0, sizeof(method_));
        std::memcpy(method_, &method, sizeof(M));
    }

    template <class T, class M>
    static void Call(void* object, const unsigned char* method, Args... args) {
        M m;
        std::memcpy(&m, method, sizeof(M));
        (static_cast<T*>(object)->*m)(args...);
    }

    void* object_;
    Invoker invoke_;  // one per class and signature, so it also tells the classes apart
    alignas(void*) unsigned char method_[kMethodBytes];
};

template <class... Args>
class Event {
public:
    using ListenerType = Listener<Args...>;

    Event() = default;
    Event(const Event&) {}
    Event& operator=(const Event&) { return *this; }
    Event(Event&&) noexcept = default;
    Event& operator=(Event&&) noexcept = default;

    void Subscribe(ListenerType listener) {
        entries_.push_back(Entry{std::move(listener), {}, 0, false});
    }

    // Removes the first occurrence still subscribed; false when there was none.
    bool Unsubscribe(const ListenerType& listener) {
        return RemoveFirst([&](const Entry& e) { return e.member && *e.member == listener; });
    }

    template <class F>
        requires(!std::same_as<std::decay_t<F>, ListenerType> && std::invocable<F&, Args...>)
    EventToken Subscribe(F&& callable) {
        const EventToken token{detail::NextEventTokenId()};
        entries_.push_back(Entry{std::nullopt, std::function<void(Args...)>(std::forward<F>(callable)),
                                 token.id, false});
        return token;
    }

    bool Unsubscribe(EventToken token) {
        if (!token) return false;
        return RemoveFirst([&](const Entry& e) { return e.token == token.id; });
    }

    Event& operator+=(ListenerType listener) {
        Subscribe(std::move(listener));
        return *this;
    }
    Event& operator-=(const ListenerType& listener) {
        Unsubscribe(listener);
        return *this;
    }

    void Invoke(Args... args) {
        const std::size_t count = entries_.size();
        ++invokeDepth_;
        for (std::size_t i = 0; i < count; ++i) {
            // Element references in a deque survive push_back, so a listener may subscribe
            // while its own entry is running.
            const Entry& entry = entries_[i];
            if (entry.removed) continue;
            if (entry.member)
                (*entry.member)(args...);
            else
                entry.call(args...);
        }
        if (--invokeDepth_ == 0 && pendingRemovals_) Compact();
    }

    std::size_t ListenerCount() const {
        std::size_t n = 0;
        for (const Entry& e : entries_) n += e.removed ? 0 : 1;
        return n;
    }

    void Clear() {
        if (invokeDepth_ == 0) {
            entries_.clear();
            return;
        }
        for (Entry& e : entries_) e.removed = true;
        pendingRemovals_ = true;
    }

private:
    struct Entry {
        std::optional<ListenerType> member;
        std::function<void(Args...)> call;
        std::uint64_t token;
        bool removed;
    };

    template <class Match>
    bool RemoveFirst(Match match) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->removed || !match(*it)) continue;
            if (invokeDepth_ == 0) {
                entries_.erase(it);
            } else {
                it->removed = true;  // erased once the outermost Invoke returns
                pendingRemovals_ = true;
            }
            return true;
        }
        return false;
    }

    void Compact() {
        std::erase_if(entries_, [](const Entry& e) { return e.removed; });
        pendingRemovals_ = false;
    }

    std::deque<Entry> entries_;
    int invokeDepth_ = 0;
    bool pendingRemovals_ = false;
};

}  // namespace eng
