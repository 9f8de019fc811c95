// Conversions between the basic types, as the conversion commands make them but without range checks.
// A real is rounded half to even, or by the Trunc forms toward zero; NaN and values beyond 32 bits give the least
// 32-bit integer, and a 16-bit result is the low half of the 32-bit one.
#pragma once

#include <cstdint>

#include "platform/os/export.h"

namespace velmora {

VELMORA_API std::int16_t VmBoolToInt16(bool value);
VELMORA_API std::int32_t VmBoolToInt32(bool value);
VELMORA_API float VmBoolToFloat32(bool value);
VELMORA_API double VmBoolToFloat64(bool value);
VELMORA_API double VmBoolToTime(bool value);

VELMORA_API bool VmInt16ToBool(std::int16_t value);
VELMORA_API std::int32_t VmInt16ToInt32(std::int16_t value);
VELMORA_API float VmInt16ToFloat32(std::int16_t value);
VELMORA_API double VmInt16ToFloat64(std::int16_t value);
VELMORA_API double VmInt16ToTime(std::int16_t value);

VELMORA_API bool VmInt32ToBool(std::int32_t value);
VELMORA_API std::int16_t VmInt32ToInt16(std::int32_t value);
VELMORA_API float VmInt32ToFloat32(std::int32_t value);
VELMORA_API double VmInt32ToFloat64(std::int32_t value);
VELMORA_API double VmInt32ToTime(std::int32_t value);

VELMORA_API bool VmFloat32ToBool(float value);
VELMORA_API std::int16_t VmFloat32ToInt16(float value);
VELMORA_API std::int16_t VmFloat32ToInt16Trunc(float value);
VELMORA_API std::int32_t VmFloat32ToInt32(float value);
VELMORA_API std::int32_t VmFloat32ToInt32Trunc(float value);
VELMORA_API double VmFloat32ToFloat64(float value);
VELMORA_API double VmFloat32ToTime(float value);

VELMORA_API bool VmFloat64ToBool(double value);
VELMORA_API std::int16_t VmFloat64ToInt16(double value);
VELMORA_API std::int16_t VmFloat64ToInt16Trunc(double value);
VELMORA_API std::int32_t VmFloat64ToInt32(double value);
VELMORA_API std::int32_t VmFloat64ToInt32Trunc(double value);
VELMORA_API float VmFloat64ToFloat32(double value);
VELMORA_API double VmFloat64ToTime(double value);
VELMORA_API double VmFloat64ToDateTime(double value);

VELMORA_API bool VmTimeToBool(double value);
VELMORA_API double VmTimeToFloat64(double value);
VELMORA_API bool VmDateTimeToBool(double value);
VELMORA_API double VmDateTimeToFloat64(double value);

}  // namespace velmora
