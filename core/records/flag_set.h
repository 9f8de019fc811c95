// A word of named bits. It has the size of its enumeration and no alignment, so it can be a field of a packed
// record. Bits without a name are kept as they are.
#pragma once

#include <type_traits>

namespace velmora {

// The number behind an enumerator, for printing and for codecs.
template <class Enum>
requires std::is_enum_v<Enum>
constexpr std::underlying_type_t<Enum> Underlying(Enum value) {
    return static_cast<std::underlying_type_t<Enum>>(value);
}

template <class Enum>
class [[gnu::packed]] FlagSet {
public:
    using Word = std::underlying_type_t<Enum>;

    constexpr FlagSet() = default;
    constexpr FlagSet(Enum flag) : bits_{Underlying(flag)} {}  // NOLINT(google-explicit-constructor)
    constexpr explicit FlagSet(Word bits) : bits_{bits} {}

    constexpr Word Bits() const { return bits_; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr bool Has(Enum flag) const { return HasAny(flag); }
    constexpr bool HasAny(FlagSet flags) const { return (bits_ & flags.bits_) != 0; }
    constexpr bool HasAll(FlagSet flags) const { return (bits_ & flags.bits_) == flags.bits_; }
    constexpr FlagSet Without(FlagSet flags) const { return FlagSet{static_cast<Word>(bits_ & ~flags.bits_)}; }

    constexpr void Set(FlagSet flags) { *this = *this | flags; }
    constexpr void Clear(FlagSet flags) { *this = Without(flags); }
    constexpr void Set(FlagSet flags, bool on) { *this = on ? *this | flags : Without(flags); }

    friend constexpr FlagSet operator|(FlagSet a, FlagSet b) { return FlagSet{static_cast<Word>(a.bits_ | b.bits_)}; }
    friend constexpr FlagSet operator&(FlagSet a, FlagSet b) { return FlagSet{static_cast<Word>(a.bits_ & b.bits_)}; }
    friend constexpr FlagSet operator^(FlagSet a, FlagSet b) { return FlagSet{static_cast<Word>(a.bits_ ^ b.bits_)}; }
    friend constexpr bool operator==(FlagSet a, FlagSet b) { return a.bits_ == b.bits_; }

private:
    Word bits_ = 0;
};

}  // namespace velmora

// Written after an enumeration of bits, lets `A | B` make a FlagSet.
#define VELMORA_FLAGS(Enum)                                        \
    constexpr ::velmora::FlagSet<Enum> operator|(Enum a, Enum b) { \
        return ::velmora::FlagSet<Enum>{a} | b;                    \
    }                                                              \
    static_assert(std::is_enum_v<Enum>)
