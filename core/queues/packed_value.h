// How a point's value travels in a packed point or event: its bytes by type, and a BOOL in a status bit.
// Inline, because packing and unpacking run for every point of every packet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "core/points/value_cast.h"
#include "core/records/point_status.h"

namespace velmora::link_detail {

template <class T>
void Store(std::byte* to, const T& value) {
    std::memcpy(to, &value, sizeof value);
}

template <class T>
T Load(const std::byte* from) {
    T value;
    std::memcpy(&value, from, sizeof value);
    return value;
}

// Indexed by the type's number; other types carry no bytes.
constexpr std::uint8_t kValueLengths[] = {0, 0, 4, 8, 4, 4, 8, 8};

inline std::uint8_t ValueLength(TBasicType type) {
    const auto index = static_cast<std::uint32_t>(type);
    return index < std::size(kValueLengths) ? kValueLengths[index] : 0;
}

inline bool IsValidLength(TBasicType type, std::uint8_t length) {
    return length == 0 || length == ValueLength(type);
}

inline PointStatusWord WithBoolValue(PointStatusWord status, TBasicType type, double value) {
    status.Set(PointStatus::BoolValue, type == TBasicType::Bool && value != 0);
    return status;
}

inline void PackValue(std::byte* to, TBasicType type, double value) {
    switch (type) {
        case TBasicType::Dint: return Store(to, RoundToDint(value));
        case TBasicType::Int: return Store(to, std::int32_t{RoundToInt(value)});
        case TBasicType::Real: return Store(to, static_cast<float>(value));
        case TBasicType::Lreal:
        case TBasicType::Time:
        case TBasicType::DateAndTime: return Store(to, value);
        default: return;
    }
}

inline double UnpackValue(const std::byte* from, TBasicType type, std::uint8_t length, PointStatusWord status) {
    if (type == TBasicType::Bool) return status.Has(PointStatus::BoolValue) ? 1 : 0;
    if (length == 0) return 0;
    switch (type) {
        case TBasicType::Dint: return Load<std::int32_t>(from);
        case TBasicType::Int: return Load<std::int16_t>(from);
        case TBasicType::Real: return Load<float>(from);
        default: return Load<double>(from);
    }
}

}  // namespace velmora::link_detail
