// A set of the values of an enumeration whose ordinals lie in 0..63: bit n stands for the value n.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace velmora {

template <class Enum>
class EnumSet {
public:
    constexpr EnumSet() = default;
    constexpr EnumSet(std::initializer_list<Enum> members) {
        for (const Enum member : members) Include(member);
    }

    static constexpr EnumSet FromBits(std::uint64_t bits) {
        EnumSet set;
        set.bits_ = bits;
        return set;
    }

    constexpr std::uint64_t Bits() const { return bits_; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr bool Has(Enum member) const { return (bits_ & Bit(member)) != 0; }
    constexpr void Include(Enum member) { bits_ |= Bit(member); }
    constexpr void Exclude(Enum member) { bits_ &= ~Bit(member); }
    constexpr void Set(Enum member, bool present) { present ? Include(member) : Exclude(member); }

    constexpr EnumSet operator|(EnumSet other) const { return FromBits(bits_ | other.bits_); }
    constexpr EnumSet operator&(EnumSet other) const { return FromBits(bits_ & other.bits_); }
    constexpr EnumSet operator-(EnumSet other) const { return FromBits(bits_ & ~other.bits_); }
    constexpr bool operator==(const EnumSet&) const = default;

    static constexpr unsigned kCapacity = 64;

private:
    static constexpr std::uint64_t Bit(Enum member) {
        const auto ordinal = static_cast<unsigned>(member);
        return ordinal < kCapacity ? std::uint64_t{1} << ordinal : 0;
    }

    std::uint64_t bits_ = 0;
};

}  // namespace velmora
