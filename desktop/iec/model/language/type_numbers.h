// The numbers of data types: the basic ones with their names and sets, and the ranges from which new ones are taken.
// Numbers 1 to 7 are also the virtual machine's value types.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velmora {

using IecTypeNo = std::uint16_t;

inline constexpr IecTypeNo kNoType = 0;
inline constexpr IecTypeNo kBoolType = 1;
inline constexpr IecTypeNo kDintType = 2;
inline constexpr IecTypeNo kLrealType = 3;
inline constexpr IecTypeNo kIntType = 4;
inline constexpr IecTypeNo kRealType = 5;
inline constexpr IecTypeNo kTimeType = 6;
inline constexpr IecTypeNo kDateTimeType = 7;
inline constexpr IecTypeNo kStringType = 8;
inline constexpr IecTypeNo kSintType = 9;
inline constexpr IecTypeNo kAnyNumType = 22;
inline constexpr IecTypeNo kAnyEnumType = 23;
inline constexpr IecTypeNo kAnySubrangeType = 24;
inline constexpr IecTypeNo kAnyArrayType = 25;
inline constexpr IecTypeNo kAnyStructType = 26;

inline constexpr IecTypeNo kFirstProgramTypeNo = 10000;
inline constexpr IecTypeNo kFirstUserUnitId = 11000;  // a unit's ID is also the number of its type
inline constexpr IecTypeNo kFirstLibraryTypeNo = 15000;
inline constexpr IecTypeNo kDeletedType = 65535;

constexpr bool NamesAType(IecTypeNo typeNo) {
    return typeNo != kNoType && typeNo != kDeletedType;
}
constexpr bool IsElementaryType(IecTypeNo typeNo) {
    return typeNo != kNoType && typeNo < kAnyNumType;
}
// The types that a typed value can hold.
constexpr bool IsValueType(IecTypeNo typeNo) {
    return typeNo >= kBoolType && typeNo <= kDateTimeType;
}
constexpr bool IsGenericType(IecTypeNo typeNo) {
    return typeNo >= kAnyNumType && typeNo <= kAnyArrayType;
}
// Only these may appear in a compiled program.
constexpr bool IsSupportedType(IecTypeNo typeNo) {
    return IsValueType(typeNo) || IsGenericType(typeNo);
}
constexpr bool IsIntegerTypeNo(IecTypeNo typeNo) {
    return typeNo == kDintType || typeNo == kIntType;
}
constexpr bool IsRealTypeNo(IecTypeNo typeNo) {
    return typeNo == kLrealType || typeNo == kRealType;
}
constexpr bool IsNumericTypeNo(IecTypeNo typeNo) {
    return IsIntegerTypeNo(typeNo) || IsRealTypeNo(typeNo);
}

struct TBasicTypeEntry {
    IecTypeNo typeNo;
    std::string_view name;
    std::string_view description;
    std::string_view mark;
};

// All of them, supported or not, in the order in which lists show them.
std::span<const TBasicTypeEntry> GetBasicTypeTable();

// Both look at the low seven bits only. For a number without a name the first throws, the second gives its digits.
std::string IecTypeName(IecTypeNo typeNo);
std::string TypeNoToStr(IecTypeNo typeNo);

[[noreturn]] void ThrowUnknownBasicType(int typeNo);
[[noreturn]] void ThrowUnknownTypeNo(int typeNo);

}  // namespace velmora
