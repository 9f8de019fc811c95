// The Modbus master driver: polls devices on RTU, ASCII and TCP lines into caches, and sends queued requests between
// polls. Any thread may call. A failure gives -1 and sets the thread's error code: EINVAL unless said otherwise.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "drivers/common/log_exports.h"
#include "drivers/common/request_outputs.h"
#include "drivers/common/serial_options.h"
#include "drivers/field/modbus/protocol.h"
#include "platform/os/export.h"

namespace velmora {

// Times are in ms; a negative one means no limit. TCP lines use `retryCount` and `scanDelay` of the serial part.
struct ModbusLineOptions {
    SerialLineOptions serial;
    std::int32_t port = 0;
    std::int32_t connectTimeout = 0;
    std::int32_t writeTimeout = 0;
    std::int32_t readTimeout = 0;
};

struct ModbusLineAddress {
    std::string name;
    ModbusLineOptions options;
};

// Times are in ms. A cycle is one pass over a line's devices, or over a device's due ranges.
struct ModbusMasterDiagnostic {
    std::int32_t requests = 0;
    std::int32_t broadcasts = 0;  // line only
    std::int32_t responses = 0;
    std::int32_t timeouts = 0;
    std::int32_t badFrames = 0;
    std::int32_t exceptions = 0;
    std::int32_t lastResponseTime = 0;
    std::int32_t minResponseTime = 0;
    std::int32_t maxResponseTime = 0;
    std::int32_t totalResponseTime = 0;
    std::int32_t cycles = 0;
    std::int32_t lastCycleTime = 0;
    std::int32_t minCycleTime = 0;
    std::int32_t maxCycleTime = 0;
    std::int32_t totalCycleTime = 0;
};

// Lines. The name is a serial port or a host. Creating a line that exists returns its index and sets EEXIST; with all
// 256 taken the code is ENOMEM. The port is opened later, by the line's own thread.
VELMORA_API int ModbusMasterCreateLine(int owner, ModbusLineType type, std::string_view name,
                                       const ModbusLineOptions& options);
VELMORA_API int ModbusMasterDeleteLine(int line);
// Fills in the defaults; creating a line and setting its options do not.
VELMORA_API int ModbusMasterCheckLineOptions(std::string_view name, ModbusLineType type, ModbusLineOptions& options);
VELMORA_API int ModbusMasterSetLineOptions(int line, const ModbusLineOptions& options);
VELMORA_API int ModbusMasterGetLineType(int line);
// 1 while the port is open or the connection established, else 0.
VELMORA_API int ModbusMasterGetLineState(int line);
VELMORA_API std::optional<ModbusLineAddress> ModbusMasterGetLineAddr(int line);

// Devices. Creating one uses the low 8 bits of the address and returns them, with EEXIST if the device was there.
VELMORA_API int ModbusMasterCreateDevice(int line, int address);
VELMORA_API int ModbusMasterDeleteDevice(int line, int address);
// 1 when the device answered its last poll, else 0.
VELMORA_API int ModbusMasterGetDeviceState(int line, int address);

// A device outside 0..255 means the line; resetting the line resets its devices too.
VELMORA_API int ModbusMasterGetDiagnostic(int line, int device, ModbusMasterDiagnostic& diagnostic);
VELMORA_API int ModbusMasterResetDiagnostic(int line, int device);

// What is polled under a function code, in items of `width` bits; a range holds 1 to 2000 bits.
// These return the number of ranges.
VELMORA_API int ModbusMasterSetRanges(int line, int device, int function, int width, ModbusRanges ranges);
VELMORA_API int ModbusMasterAddRanges(int line, int device, int function, int width, ModbusRanges ranges);
VELMORA_API int ModbusMasterDeleteRanges(int line, int device, int function, int width, ModbusRanges ranges);
// Copies cached values and returns their number, or 0 while the device is offline. Each range starts at a new byte of
// `data`, and registers are in host order. `validity`, unless empty, gets one bit an item, running on across ranges.
// ENOENT for a range beyond the table, ENOMEM when a buffer runs out.
VELMORA_API int ModbusMasterGetRangesData(int line, int device, int function, int width, ModbusRanges ranges,
                                          std::span<std::byte> validity, std::span<std::byte> data);

VELMORA_API int ModbusMasterSetCoils(int line, int device, ModbusRanges ranges);
VELMORA_API int ModbusMasterAddCoils(int line, int device, ModbusRanges ranges);
VELMORA_API int ModbusMasterDeleteCoils(int line, int device, ModbusRanges ranges);
VELMORA_API int ModbusMasterGetCoilsData(int line, int device, ModbusRanges ranges, std::span<std::byte> validity,
                                         std::span<std::byte> bits);

VELMORA_API int ModbusMasterSetDiscreteInputs(int line, int device, ModbusRanges ranges);
VELMORA_API int ModbusMasterAddDiscreteInputs(int line, int device, ModbusRanges ranges);
VELMORA_API int ModbusMasterDeleteDiscreteInputs(int line, int device, ModbusRanges ranges);
VELMORA_API int ModbusMasterGetDiscreteInputsData(int line, int device, ModbusRanges ranges,
                                                  std::span<std::byte> validity, std::span<std::byte> bits);

VELMORA_API int ModbusMasterSetHoldingRegs(int line, int device, ModbusRanges ranges);
VELMORA_API int ModbusMasterAddHoldingRegs(int line, int device, ModbusRanges ranges);
VELMORA_API int ModbusMasterDeleteHoldingRegs(int line, int device, ModbusRanges ranges);
VELMORA_API int ModbusMasterGetHoldingRegsData(int line, int device, ModbusRanges ranges, std::span<std::byte> validity,
                                               std::span<std::uint16_t> values);

VELMORA_API int ModbusMasterSetInputRegs(int line, int device, ModbusRanges ranges);
VELMORA_API int ModbusMasterAddInputRegs(int line, int device, ModbusRanges ranges);
VELMORA_API int ModbusMasterDeleteInputRegs(int line, int device, ModbusRanges ranges);
VELMORA_API int ModbusMasterGetInputRegsData(int line, int device, ModbusRanges ranges, std::span<std::byte> validity,
                                             std::span<std::uint16_t> values);

// Queues a message of 1 to 254 bytes and returns the request's id; without an event, only once it is done. Returns 0
// when the line is down, or with EBUSY when 256 requests are waiting. The status becomes 0 for an answer or a sent
// serial broadcast, the code of an exception, or -1. The answer is not checked against the request, and may have
// up to modbus::kMaxResponseSize bytes.
VELMORA_API int ModbusMasterSendQuery(int line, ByteView request, const RequestOutputs& outputs);
// 0 while the request is still queued, else 1.
VELMORA_API int ModbusMasterGetQueryState(int line, int id);
// Id 0 cancels every queued request.
VELMORA_API int ModbusMasterCancelQuery(int line, int id);

// These build a message and queue it as above. Numbers are cut to the width of their fields.
VELMORA_API int ModbusMasterReadCoils(int line, int unit, int start, int count, const RequestOutputs& outputs);
VELMORA_API int ModbusMasterReadDiscreteInputs(int line, int unit, int start, int count, const RequestOutputs& outputs);
VELMORA_API int ModbusMasterReadHoldingRegs(int line, int unit, int start, int count, const RequestOutputs& outputs);
VELMORA_API int ModbusMasterReadInputRegs(int line, int unit, int start, int count, const RequestOutputs& outputs);
// ON when the low 8 bits of the value are not 0.
VELMORA_API int ModbusMasterWriteSingleCoil(int line, int unit, int address, int value, const RequestOutputs& outputs);
VELMORA_API int ModbusMasterWriteSingleReg(int line, int unit, int address, int value, const RequestOutputs& outputs);
VELMORA_API int ModbusMasterReadExceptionStatus(int line, int unit, const RequestOutputs& outputs);
VELMORA_API int ModbusMasterDiagnostics(int line, int unit, int subfunction, int data, const RequestOutputs& outputs);
VELMORA_API int ModbusMasterWriteMultipleCoils(int line, int unit, int start, int count, ByteView bits,
                                               const RequestOutputs& outputs);
VELMORA_API int ModbusMasterWriteMultipleRegs(int line, int unit, int start, std::span<const std::uint16_t> values,
                                              const RequestOutputs& outputs);
VELMORA_API int ModbusMasterMaskWriteReg(int line, int unit, int address, int andMask, int orMask,
                                         const RequestOutputs& outputs);
VELMORA_API int ModbusMasterReadWriteMultipleRegs(int line, int unit, int readStart, int readCount, int writeStart,
                                                  std::span<const std::uint16_t> values, const RequestOutputs& outputs);

// ModbusMasterSetLogLevel, ModbusMasterGetLogLevel, ModbusMasterSetLogProc and ModbusMasterSetLogContext.
VELMORA_DECLARE_LOG_EXPORTS(ModbusMaster);

}  // namespace velmora
