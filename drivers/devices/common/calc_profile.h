// The line settings that both calculator drivers share.
#pragma once

#include "drivers/devices/common/calc_device.h"
#include "drivers/devices/common/meter_line.h"

namespace velmora::calc {

inline MeterProfile CalcProfile(ThreadLabel thread, bool (*acceptsType)(int type)) {
    constexpr int kDevicesPerLine = 61;
    constexpr std::size_t kBufferSize = 5700;
    return {.thread = thread,
            .devicesPerLine = kDevicesPerLine,
            .bufferSize = kBufferSize,
            .defaults = {.baudRate = 9600,
                         .dataBits = 8,
                         .parity = 'N',
                         .stopBits = 1,
                         .firstByteTimeout = 2000,
                         .lastByteTimeout = 1500,
                         .retryCount = 3,
                         .scanDelay = 250},
            .acceptsType = acceptsType,
            .check = CalcCheckAnswer};
}

}  // namespace velmora::calc
