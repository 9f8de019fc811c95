// A reference to something callable, for a callback that is used only while the call that takes it runs: nothing is
// copied or allocated, and the callable must outlive every use. A null reference is false and must not be called.
#pragma once

#include <concepts>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

namespace velmora {

template <class Signature>
class TCallableRef;

template <class Callable, class Ref, class Result, class... Args>
concept CallableFor =
    !std::same_as<std::remove_cvref_t<Callable>, Ref> && std::is_object_v<std::remove_reference_t<Callable>> &&
    std::is_invocable_r_v<Result, std::remove_reference_t<Callable>&, Args...>;

template <class Result, class... Args>
class TCallableRef<Result(Args...)> {
public:
    TCallableRef() noexcept = default;
    TCallableRef(std::nullptr_t) noexcept {}

    template <CallableFor<TCallableRef, Result, Args...> Callable>
    TCallableRef(Callable&& callable) noexcept
        : object_{const_cast<void*>(static_cast<const void*>(std::addressof(callable)))}, call_{&Call<Callable>} {}

    explicit operator bool() const noexcept { return call_ != nullptr; }

    Result operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

private:
    template <class Callable>
    static Result Call(void* object, Args... args) {
        auto& target = *static_cast<std::remove_reference_t<Callable>*>(object);
        if constexpr (std::is_void_v<Result>) {
            target(std::forward<Args>(args)...);
        } else {
            return target(std::forward<Args>(args)...);
        }
    }

    void* object_ = nullptr;
    Result (*call_)(void*, Args...) = nullptr;
};

}  // namespace velmora
