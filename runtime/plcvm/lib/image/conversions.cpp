#include "runtime/plcvm/lib/image/conversions.h"

#include <limits>

#include "platform/os/numbers.h"

namespace velmora {
namespace {

constexpr std::int32_t kUnrepresentable = std::numeric_limits<std::int32_t>::min();

}  // namespace

std::int16_t VmBoolToInt16(bool value) {
    return value ? 1 : 0;
}

std::int32_t VmBoolToInt32(bool value) {
    return value ? 1 : 0;
}

float VmBoolToFloat32(bool value) {
    return value ? 1 : 0;
}

double VmBoolToFloat64(bool value) {
    return value ? 1 : 0;
}

double VmBoolToTime(bool value) {
    return value ? 1 : 0;
}

bool VmInt16ToBool(std::int16_t value) {
    return value != 0;
}

std::int32_t VmInt16ToInt32(std::int16_t value) {
    return value;
}

float VmInt16ToFloat32(std::int16_t value) {
    return value;
}

double VmInt16ToFloat64(std::int16_t value) {
    return value;
}

double VmInt16ToTime(std::int16_t value) {
    return value;
}

bool VmInt32ToBool(std::int32_t value) {
    return value != 0;
}

std::int16_t VmInt32ToInt16(std::int32_t value) {
    return static_cast<std::int16_t>(value);
}

float VmInt32ToFloat32(std::int32_t value) {
    return static_cast<float>(value);
}

double VmInt32ToFloat64(std::int32_t value) {
    return value;
}

double VmInt32ToTime(std::int32_t value) {
    return value;
}

bool VmFloat32ToBool(float value) {
    return value != 0;
}

std::int16_t VmFloat32ToInt16(float value) {
    return VmInt32ToInt16(VmFloat32ToInt32(value));
}

std::int16_t VmFloat32ToInt16Trunc(float value) {
    return VmInt32ToInt16(VmFloat32ToInt32Trunc(value));
}

std::int32_t VmFloat32ToInt32(float value) {
    return VmFloat64ToInt32(value);
}

std::int32_t VmFloat32ToInt32Trunc(float value) {
    return VmFloat64ToInt32Trunc(value);
}

double VmFloat32ToFloat64(float value) {
    return value;
}

double VmFloat32ToTime(float value) {
    return value;
}

bool VmFloat64ToBool(double value) {
    return value != 0;
}

std::int16_t VmFloat64ToInt16(double value) {
    return VmInt32ToInt16(VmFloat64ToInt32(value));
}

std::int16_t VmFloat64ToInt16Trunc(double value) {
    return VmInt32ToInt16(VmFloat64ToInt32Trunc(value));
}

std::int32_t VmFloat64ToInt32(double value) {
    return RoundTo<std::int32_t>(value).value_or(kUnrepresentable);
}

std::int32_t VmFloat64ToInt32Trunc(double value) {
    return TruncateTo<std::int32_t>(value).value_or(kUnrepresentable);
}

float VmFloat64ToFloat32(double value) {
    return static_cast<float>(value);
}

double VmFloat64ToTime(double value) {
    return value;
}

double VmFloat64ToDateTime(double value) {
    return value;
}

bool VmTimeToBool(double value) {
    return value != 0;
}

double VmTimeToFloat64(double value) {
    return value;
}

bool VmDateTimeToBool(double value) {
    return value != 0;
}

double VmDateTimeToFloat64(double value) {
    return value;
}

}  // namespace velmora
