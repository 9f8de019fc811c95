// The line of both SuperFlo drivers: its profile and the device exports over MeterLines.
#pragma once

#include <memory>

#include "drivers/devices/common/meter_line.h"
#include "drivers/devices/common/superflo_device.h"

namespace velmora::superflo {

inline bool IsSerialLine(int type) {
    return type == 1;
}

constexpr MeterProfile Profile(ThreadLabel thread, std::size_t bufferSize,
                               ByteView (*check)(std::span<std::byte>, const LineLog&)) {
    return {.thread = thread,
            .devicesPerLine = 255,
            .bufferSize = bufferSize,
            .defaults = {.baudRate = 38400,
                         .dataBits = 8,
                         .parity = 'N',
                         .stopBits = 1,
                         .firstByteTimeout = 200,
                         .lastByteTimeout = 100,
                         .retryCount = 3,
                         .scanDelay = 250},
            .acceptsType = IsSerialLine,
            .check = check};
}

using Lines = MeterLines<Device>;

// `lowest` to `highest` are the bus addresses that the model takes.
inline int CreateDevice(Lines& lines, const Model& model, int lowest, int highest, int line, int address,
                        std::uint32_t dataMask, std::uint32_t runMask) {
    if (address < lowest || address > highest) return Fail(kEINVAL);
    return lines.CreateDevice(
        line, [&](const Device& device) { return device.address == address; },
        [&](LineLog& log) { return std::make_shared<Device>(log, model, address, dataMask, runMask); });
}

inline int SetDeviceMask(Lines& lines, int line, int device, std::uint32_t dataMask, std::uint32_t runMask) {
    return lines.WithDevice(line, device, [&](Device& found) {
        found.SetMasks(dataMask, runMask);
        return 0;
    });
}

}  // namespace velmora::superflo
