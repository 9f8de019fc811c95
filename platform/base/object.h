// The polymorphic root of objects that are handed around without their type: the objects of a string list,
// the sender of a notice. The receiver recovers the type with dynamic_cast, FastCast or As.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "platform/base/exception.h"

namespace velmora {

class TObject {
public:
    virtual ~TObject() = default;
};

namespace detail {

// What dynamic_cast answered for one dynamic type, cast from one place in it.
struct CastAnswer {
    const std::type_info* type = nullptr;
    std::ptrdiff_t from = 0;  // of the pointer cast, from the whole object's start
    std::ptrdiff_t to = 0;    // of the answer; kNotCastable for none
};

inline constexpr std::ptrdiff_t kNotCastable = PTRDIFF_MIN;
inline constexpr std::size_t kCastAnswers = 32;

}  // namespace detail

// dynamic_cast, with its answers kept per dynamic type. The runtime's own walk compares the type names as text at
// every base it passes, which the deep hierarchies of controls and elements pay on every test; here a type pays it
// once, while it keeps its place among the few answers each thread keeps for each cast.
template <class T, class From>
T* FastCast(From* object) {
    static_assert(std::is_polymorphic_v<From>);
    if (object == nullptr) return nullptr;
    using Byte = std::conditional_t<std::is_const_v<From>, const char, char>;
    using Whole = std::conditional_t<std::is_const_v<From>, const void, void>;
    Byte* const whole = static_cast<Byte*>(dynamic_cast<Whole*>(object));
    const std::type_info* const type = &typeid(*object);
    const std::ptrdiff_t from = reinterpret_cast<Byte*>(object) - whole;
    // Plain data, so that it is there for the casts of destructors that run after the thread's own have.
    thread_local detail::CastAnswer answers[detail::kCastAnswers];
    const std::size_t slot =
        (reinterpret_cast<std::uintptr_t>(type) / alignof(std::type_info)) ^ static_cast<std::size_t>(from);
    detail::CastAnswer& answer = answers[slot % detail::kCastAnswers];
    if (answer.type != type || answer.from != from) {
        T* const cast = dynamic_cast<T*>(object);
        answer = {type, from, cast != nullptr ? reinterpret_cast<Byte*>(cast) - whole : detail::kNotCastable};
    }
    return answer.to == detail::kNotCastable ? nullptr : reinterpret_cast<T*>(whole + answer.to);
}

// A checked cast; throws EInvalidCast.
template <class T>
T& As(TObject& object) {
    auto* typed = dynamic_cast<T*>(&object);
    if (typed == nullptr) throw EInvalidCast{};
    return *typed;
}

}  // namespace velmora
