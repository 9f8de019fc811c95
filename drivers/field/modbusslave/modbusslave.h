// The Modbus slave driver: answers masters on RTU, ASCII and TCP lines from images that the caller keeps current.
// Any thread may call. A failure gives -1 and sets the thread's error code: EINVAL unless said otherwise.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "drivers/common/log_exports.h"
#include "drivers/common/serial_options.h"
#include "drivers/field/modbus/protocol.h"
#include "platform/os/export.h"

namespace velmora {

struct ModbusSlaveLineOptions {
    SerialLineOptions serial;
    std::int32_t port = 0;
    std::int32_t writeTimeout = 0;      // ms; negative: no limit
    std::int32_t keepAliveTimeout = 0;  // ms of silence after which a client is dropped; negative: no limit
};

struct ModbusSlaveDiagnostic {
    std::int32_t messages = 0;
    std::int32_t commErrors = 0;  // line only: frames that failed their check
    std::int32_t noReplies = 0;   // line only: serial requests left unanswered
    std::int32_t replies = 0;
    std::int32_t exceptionReplies = 0;
};

// The owners of an item. It keeps its value while it has one; reads never test them.
enum class ModbusAccess : std::uint8_t { Served = 1, Writable = 2, Both = 3 };

// Sees every request first, on the line's or a client's thread and with no lock held. Returns the length of the
// reply it wrote (0 for none), or a negative number to let the driver answer.
using ModbusSlaveDriverProc = int (*)(int line, int client, ByteView request, std::span<std::byte> reply, void* user);

// Decides a write; the image does not change by itself. A negative result is answered with exception 4, and
// kModbusSlaveAcknowledge with exception 5: the write is taken on, and what becomes of it is not known yet. `data`
// holds registers in host order, the packed coils of function 15, or 255 or 0 as one register for function 5. Runs on
// the client's thread without the line's lock, so that a write that waits holds up no other client and no update of the
// tables; it may call the functions below but not delete the line.
using ModbusSlaveWriteProc = int (*)(int line, int client, int unit, int function, int start, int count, ByteView data,
                                     void* user);
constexpr int kModbusSlaveAcknowledge = -5;

// Lines. Creating one that exists returns its index and sets EEXIST; with all 256 taken the code is ENOMEM.
VELMORA_API int ModbusSlaveCreateLine(int owner, ModbusLineType type, std::string_view name,
                                      const ModbusSlaveLineOptions& options);
VELMORA_API int ModbusSlaveDeleteLine(int line);
// Fills in the defaults; creating a line and setting its options do not.
VELMORA_API int ModbusSlaveCheckLineOptions(std::string_view name, ModbusLineType type,
                                            ModbusSlaveLineOptions& options);
VELMORA_API int ModbusSlaveSetLineOptions(int line, const ModbusSlaveLineOptions& options);
VELMORA_API int ModbusSlaveGetLineType(int line);
// 1 while the port is open or listened on, else 0.
VELMORA_API int ModbusSlaveGetLineState(int line);
// The name of a TCP client, or else of the line; empty for a bad line.
VELMORA_API std::string ModbusSlaveGetLineName(int line, int client);

// Units. Creating one uses the low 8 bits of the address and returns them, with EEXIST if the unit was there.
VELMORA_API int ModbusSlaveCreateDevice(int line, int address);
VELMORA_API int ModbusSlaveDeleteDevice(int line, int address);
VELMORA_API int ModbusSlaveSetExceptionStatus(int line, int unit, int value);
VELMORA_API int ModbusSlaveSetDiagnosticRegister(int line, int unit, int value);

// A unit outside 0..255 means the line; resetting the line resets its units too.
VELMORA_API int ModbusSlaveGetDiagnostic(int line, int unit, ModbusSlaveDiagnostic& diagnostic);
VELMORA_API int ModbusSlaveResetDiagnostic(int line, int unit);

// One of each for the whole process; null removes it. A call that has begun is not waited for.
VELMORA_API ModbusSlaveDriverProc ModbusSlaveSetDriverProc(ModbusSlaveDriverProc procedure, void* user);
VELMORA_API ModbusSlaveWriteProc ModbusSlaveSetWriteProc(ModbusSlaveWriteProc procedure, void* user);

// What a unit serves under a function code, in items of `width` bits. These return the number of ranges.
VELMORA_API int ModbusSlaveSetRanges(int line, int unit, int function, int width, ModbusRanges ranges,
                                     ModbusAccess mask);
// Like ModbusSlaveSetRanges, with the items of `refused`, each range within one of `ranges`, unavailable from the
// start (see ModbusSlaveSetRangesAvailable): no read sees them good in between.
VELMORA_API int ModbusSlaveSetRangesRefusing(int line, int unit, int function, int width, ModbusRanges ranges,
                                             ModbusAccess mask, ModbusRanges refused);
VELMORA_API int ModbusSlaveAddRanges(int line, int unit, int function, int width, ModbusRanges ranges,
                                     ModbusAccess mask);
VELMORA_API int ModbusSlaveDeleteRanges(int line, int unit, int function, int width, ModbusRanges ranges,
                                        ModbusAccess mask);
// Stores values and returns their number. Each range starts at a new byte of `data`; registers are in host order.
// ENOENT for a range beyond the table, ENOMEM when `data` runs out.
VELMORA_API int ModbusSlaveSetRangesData(int line, int unit, int function, int width, ModbusRanges ranges,
                                         ByteView data);
// Whether the values of the ranges are good. A read that takes in an item that is not is answered with exception 4,
// so that a master never takes it for a good value; the item keeps its value meanwhile. Setting the ranges of a table
// makes them good again. Returns the number of ranges; ENOENT for a range beyond the table.
VELMORA_API int ModbusSlaveSetRangesAvailable(int line, int unit, int function, int width, ModbusRanges ranges,
                                              bool available);

VELMORA_API int ModbusSlaveSetCoils(int line, int unit, ModbusRanges ranges, ModbusAccess mask);
VELMORA_API int ModbusSlaveAddCoils(int line, int unit, ModbusRanges ranges, ModbusAccess mask);
VELMORA_API int ModbusSlaveDeleteCoils(int line, int unit, ModbusRanges ranges, ModbusAccess mask);
VELMORA_API int ModbusSlaveSetCoilsData(int line, int unit, ModbusRanges ranges, ByteView bits);

VELMORA_API int ModbusSlaveSetDiscreteInputs(int line, int unit, ModbusRanges ranges);
VELMORA_API int ModbusSlaveAddDiscreteInputs(int line, int unit, ModbusRanges ranges);
VELMORA_API int ModbusSlaveDeleteDiscreteInputs(int line, int unit, ModbusRanges ranges);
VELMORA_API int ModbusSlaveSetDiscreteInputsData(int line, int unit, ModbusRanges ranges, ByteView bits);

VELMORA_API int ModbusSlaveSetHoldingRegs(int line, int unit, ModbusRanges ranges, ModbusAccess mask);
VELMORA_API int ModbusSlaveAddHoldingRegs(int line, int unit, ModbusRanges ranges, ModbusAccess mask);
VELMORA_API int ModbusSlaveDeleteHoldingRegs(int line, int unit, ModbusRanges ranges, ModbusAccess mask);
VELMORA_API int ModbusSlaveSetHoldingRegsData(int line, int unit, ModbusRanges ranges,
                                              std::span<const std::uint16_t> values);

VELMORA_API int ModbusSlaveSetInputRegs(int line, int unit, ModbusRanges ranges);
VELMORA_API int ModbusSlaveAddInputRegs(int line, int unit, ModbusRanges ranges);
VELMORA_API int ModbusSlaveDeleteInputRegs(int line, int unit, ModbusRanges ranges);
VELMORA_API int ModbusSlaveSetInputRegsData(int line, int unit, ModbusRanges ranges,
                                            std::span<const std::uint16_t> values);

// ModbusSlaveSetLogLevel, ModbusSlaveGetLogLevel, ModbusSlaveSetLogProc and ModbusSlaveSetLogContext.
VELMORA_DECLARE_LOG_EXPORTS(ModbusSlave);

}  // namespace velmora
