// The laser distance sensor driver: up to ten sensors a serial line, addressed by the digits 0 to 9, asked in turn for
// their distance, with one command of a caller carried out between two sensors. Each sensor keeps its latest reading,
// which callers copy. Any thread may call. A failure gives -1 and sets the thread's error code: EINVAL unless said
// otherwise, EEXIST with the existing index for a line or sensor that is there already.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/ipc/ipc.h"
#include "drivers/common/log_exports.h"
#include "drivers/common/serial_options.h"

namespace velmora {

inline constexpr int kFlsSerialLine = 1;
inline constexpr int kFlsSensors = 10;
inline constexpr std::size_t kFlsCommandSize = 100;  // the most a command or its reply may hold

enum FlsQuality : std::uint32_t {
    kFlsTrackingValid = 0x1,
    kFlsDistanceValid = 0x2,
    kFlsErrorCodeValid = 0x4,
};

#pragma pack(push, 1)

// What FlsGetDeviceData copies.
// Aligned as a whole, so that its fields may be read in place.
struct alignas(4) FlsDeviceData {
    std::uint32_t quality;      // FlsQuality bits
    std::int32_t trackingMode;  // 1 or 0
    float distance;             // the sensor's reading times 0.1
    std::int32_t errorCode;     // 0 after a good reading
};

#pragma pack(pop)

static_assert(sizeof(FlsDeviceData) == 16);

// `type` must be kFlsSerialLine.
VELMORA_API int FlsCreateLine(int owner, int type, std::string_view name, const SerialLineOptions& options);
VELMORA_API int FlsDeleteLine(int line);
// A disabled line closes its port and does not poll. Returns the flag it had; enabling wakes the line.
VELMORA_API int FlsEnableLine(int line, int enable);
// 1 while the line's thread runs with its port open, else 0.
VELMORA_API int FlsGetLineState(int line);
VELMORA_API int FlsSetLineOptions(int line, const SerialLineOptions& options);
// Fills the defaults in place: 19200/7-E-1, FBT 500, LBT 100, 3 tries, 250 ms between passes.
VELMORA_API int FlsCheckLineOptions(std::string_view reserved, int type, SerialLineOptions& options);
// Returns the sensor's number.
VELMORA_API int FlsCreateDevice(int line, int sensor);
VELMORA_API int FlsDeleteDevice(int line, int sensor);
// Copies up to the whole record and returns how many bytes.
VELMORA_API int FlsGetDeviceData(int line, int sensor, std::span<std::byte> buffer);

// Queues one command for the line's thread, which sends it before the next sensor. The result word gets -1 without an
// answer, the sensor's error number for an error answer and 0 for any other. Without an event the call waits until
// the command is done. Returns the command's id; 0 when the line is not working (the command failed) or, with EBUSY,
// when a command is queued already.
VELMORA_API int FlsSendCommand(int line, std::span<const std::byte> command, std::span<std::byte> reply,
                               int* replyLength, int* result, const IpcEventRecord* event);
VELMORA_API int FlsLaserOn(int line, int sensor, std::span<std::byte> reply, int* replyLength, int* result,
                           const IpcEventRecord* event);
VELMORA_API int FlsLaserOff(int line, int sensor, std::span<std::byte> reply, int* replyLength, int* result,
                            const IpcEventRecord* event);
VELMORA_API int FlsStopClear(int line, int sensor, std::span<std::byte> reply, int* replyLength, int* result,
                             const IpcEventRecord* event);
// `unused` is kept for the callers of the export.
VELMORA_API int FlsStartTracking(int line, int sensor, int unused, std::span<std::byte> reply, int* replyLength,
                                 int* result, const IpcEventRecord* event);
// 0 while the command is queued and not yet taken by the thread, else 1.
VELMORA_API int FlsGetCommandState(int line, int id);
// Drops the queued command with this id, or any with 0; its result is -1.
VELMORA_API int FlsCancelCommand(int line, int id);

// FlsSetLogLevel, FlsGetLogLevel, FlsSetLogProc and FlsSetLogContext.
VELMORA_DECLARE_LOG_EXPORTS(Fls);

}  // namespace velmora
