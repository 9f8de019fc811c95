// The UPS driver: one line per UPS, either a serial port spoken to with the UPS's one-letter commands by a thread of
// the driver, or an SNMP agent that snmpclient polls. Either way each line keeps one status record, which callers copy.
// Control commands go to SNMP lines only. Any thread may call; a failure gives -1 and EINVAL unless said otherwise.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/ipc/ipc.h"
#include "core/records/node_diagnostic.h"
#include "drivers/common/log_exports.h"
#include "drivers/common/serial_options.h"

namespace velmora {

enum class ApcLineType : std::int32_t { Serial = 1, Snmp = 2 };

// The serial part is for serial lines, the rest for SNMP lines; retries and the scan delay serve both.
struct ApcLineOptions {
    SerialLineOptions serial;
    std::int32_t port = 0;
    std::int32_t writeTimeout = 0;
    std::int32_t readTimeout = 0;
    char readComunity[16] = {};
    char writeComunity[16] = {};
};

// The status record of a UPS, as the node's diagnostic area keeps it.
using ApcLineData = UpsDiagnostic;
inline constexpr std::size_t kApcLineDataSize = sizeof(ApcLineData);

// The control commands that ApcControl numbers from 0: off, reboot, sleep, simulated power failure, flash and beep,
// on, bypass, self-test and runtime calibration.
inline constexpr int kApcCommandCount = 9;

// A line of the same type and name gives its index with EEXIST; with all 255 taken the code is ENOMEM.
VELMORA_API int ApcCreateLine(int owner, ApcLineType type, std::string_view name, const ApcLineOptions& options);
VELMORA_API int ApcDeleteLine(int line);
// 1 while the UPS answers (serial) or the agent is online (SNMP), else 0.
VELMORA_API int ApcGetLineState(int line);
VELMORA_API int ApcSetLineOptions(int line, const ApcLineOptions& options);
// Serial lines: fills the defaults in place. SNMP lines: checks the agent's options and leaves the record as it was.
VELMORA_API int ApcCheckLineOptions(std::string_view name, ApcLineType type, ApcLineOptions& options);
// Copies up to 44 bytes of the record, at least 8, and returns how many. Quality 0x02 is set in every copy, and
// NOCOMM while the status is not known.
VELMORA_API int ApcGetLineData(int line, std::span<std::byte> buffer);
// Writes `value` as an INTEGER to the command's object, on SNMP lines only: serial lines fail with ENOSYS (40), the
// result -1 and the event set all the same.
VELMORA_API int ApcControl(int line, int command, int value, int* result, const IpcEventRecord* event);

// ApcSetLogLevel, ApcGetLogLevel, ApcSetLogProc and ApcSetLogContext.
VELMORA_DECLARE_LOG_EXPORTS(Apc);

}  // namespace velmora
