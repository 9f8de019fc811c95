// The ISO 1745 driver: stations 00 to 99 on a serial line, polled register by register for their values as decimal
// text. Besides polling, a line runs one raw command at a time for its caller, which is how registers are written.
// Any thread may call; a failure gives -1 and EINVAL.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/ipc/ipc.h"
#include "drivers/common/log_exports.h"
#include "drivers/common/serial_options.h"

namespace velmora {

// A register name: 2 or 6 characters, padded with zeros.
using IsolinkName = std::array<char, 8>;

inline constexpr std::uint8_t kIsolinkValid = 0x1;
inline constexpr std::uint8_t kIsolinkPolled = 0x2;
inline constexpr int kIsolinkNak = 21;
inline constexpr std::size_t kIsolinkLongestFrame = 100;

VELMORA_API int IsolinkCheckLineOptions(int owner, int type, SerialLineOptions& options);
// The type must be 1. A port in use gives its index with EEXIST; with 256 lines the code is ENOMEM.
VELMORA_API int IsolinkCreateLine(int owner, int type, std::string_view port, const SerialLineOptions& options);
VELMORA_API int IsolinkDeleteLine(int line);
VELMORA_API int IsolinkSetLineOptions(int line, const SerialLineOptions& options);
VELMORA_API int IsolinkGetLineState(int line);
// Gives the previous flag. A disabled line keeps its thread but closes its port.
VELMORA_API int IsolinkEnableLine(int line, int enabled);

VELMORA_API int IsolinkCreateDevice(int line, int station);
VELMORA_API int IsolinkDeleteDevice(int line, int station);
VELMORA_API int IsolinkGetDeviceState(int line, int station);
// The registers to poll. A register that drops out keeps its place and value; gives the count.
VELMORA_API int IsolinkSetRegs(int line, int station, std::span<const IsolinkName> names);
// For each name that is polled, its value and flags; gives how many were found.
VELMORA_API int IsolinkGetDeviceData(int line, int station, std::span<const IsolinkName> names,
                                     std::span<double> values, std::span<std::uint8_t> flags);

// The outcome of a command: -1 without a valid answer, 21 for a NAK, else 0.
struct IsolinkCommand {
    std::span<std::byte> answer = {};  // of 100 bytes, or none
    std::size_t* answerLength = nullptr;
    int* result = nullptr;
    const IpcEventRecord* event = nullptr;  // set when the command is done; what is given must stay valid till then
};
// Queues one command and gives its id, or 0 with EBUSY while another one is pending. Without an event it waits until
// the command is done; with one it returns at once. A line that is not working gives 0, result -1, and sets the event.
VELMORA_API int IsolinkSendCommand(int line, std::span<const std::byte> request, const IsolinkCommand& command);
// 0 while the command with this id is pending, else 1.
VELMORA_API int IsolinkGetCommandState(int line, int id);
// Ends the pending command with this id, or whichever is pending for 0, with result -1.
VELMORA_API int IsolinkCancelCommand(int line, int id);
VELMORA_API int IsolinkWriteReg(int line, int station, std::string_view name, std::string_view value,
                                const IsolinkCommand& command);

// IsolinkSetLogLevel, IsolinkGetLogLevel, IsolinkSetLogProc and IsolinkSetLogContext.
VELMORA_DECLARE_LOG_EXPORTS(Isolink);

}  // namespace velmora
