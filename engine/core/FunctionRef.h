#pragma once
#include <memory>
#include <type_traits>
#include <utility>

namespace eng {

template <class Signature>
class FunctionRef;

// A non-owning reference to a callable object, for a body that is only called while its caller's
// frame holds it (a parallel loop's body): unlike std::function it never copies nor allocates,
// whatever the lambda captures. Bind it to a named object or to a temporary that outlives the call.
template <class R, class... A>
class FunctionRef<R(A...)> {
public:
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && std::is_invocable_r_v<R, F&, A...>)
    FunctionRef(F&& f) noexcept
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          call_(&Call<std::remove_reference_t<F>>) {}

    R operator()(A... a) const { return call_(object_, std::forward<A>(a)...); }

private:
    template <class F>
    static R Call(void* object, A... a) {
        return (*static_cast<F*>(object))(std::forward<A>(a)...);
    }

    void* object_;
    R (*call_)(void*, A...);
};

}  // namespace eng
