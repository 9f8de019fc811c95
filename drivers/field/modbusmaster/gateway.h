// The heart of a Modbus gateway: a slave line's request procedure hands each request to a master line.
// Blocks until the device has answered or failed to.
#pragma once

#include "drivers/field/modbusmaster/modbusmaster.h"

namespace velmora::modbus {

// Returns the length of the reply: the device's own answer, a gateway exception, or 0 after a serial broadcast.
inline int ForwardRequest(int masterLine, ByteView request, std::span<std::byte> reply) {
    const auto refuse = [&](Exception code) { return static_cast<int>(WriteException(reply, HeadOf(request), code)); };
    int length = 0;
    int status = kRequestFailed;
    if (ModbusMasterSendQuery(masterLine, request, {reply, &length, &status}) <= 0) {
        return refuse(Exception::GatewayPathUnavailable);
    }
    if (status == kRequestFailed || std::cmp_greater(length, reply.size())) {
        return refuse(Exception::GatewayTargetSilent);
    }
    return length;
}

}  // namespace velmora::modbus
