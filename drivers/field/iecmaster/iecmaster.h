// The IEC 60870-5-101 and -104 controlling station. Whatever a station sends waits in its device's buffer until the
// task takes it. A device is one common address, and is named by the slot that Iec870cCreateDevice gives.
// A failure gives -1 and sets the error code. Any thread may call any function.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/ipc/ipc.h"
#include "drivers/common/log_exports.h"
#include "drivers/field/iec60870/records.h"

namespace velmora {

inline constexpr int kIecBufferSize = 4096;

// For Iec870cAsyncCmd. 0 to 16 ask for the interrogation of that group.
inline constexpr int kIecRequestClockSync = 17;

// Asks the task to take a device's data, on the line's thread and under no lock. A serial line skips a device whose
// buffer is nearly full unless the result is positive. A TCP line stops the transfer while over 1204 objects wait.
using Iec870cOverflowProc = int (*)(int line, int device, int reserved, void* user);

// The name of a TCP line is the station's host. A line of the same type and name gives its index, with EEXIST.
VELMORA_API int Iec870cCreateLine(int owner, IecLineType type, std::string_view name, const IecLineOptions& options);
VELMORA_API int Iec870cDeleteLine(int line);

// Fill in defaults. The second is for the field sizes, and gives -1 when it had to.
VELMORA_API int Iec870cCheckLineOptions(std::string_view name, IecLineType type, IecLineOptions& options);
VELMORA_API int Iec870cCheckDeviceOptions(IecLineOptions& options);

VELMORA_API int Iec870cSetLineOptions(int line, const IecLineOptions& options);
VELMORA_API int Iec870cGetLineType(int line);
VELMORA_API int Iec870cGetLineState(int line);
// Empty for a bad line.
VELMORA_API std::string Iec870cGetLineName(int line, int unused = 0);

// An address that is there gives its slot, with EEXIST.
VELMORA_API int Iec870cCreateDevice(int line, int commonAddress);
VELMORA_API int Iec870cDeleteDevice(int line, int device);
VELMORA_API int Iec870cGetDeviceState(int line, int device);
// Takes the oldest objects and returns their number.
VELMORA_API int Iec870cGetDeviceData(int line, int device, std::span<IecInfoObject> buffer);

VELMORA_API int Iec870cAsyncCmd(int line, int device, int request);

// Queues a command and returns its id; 0 when the line is down, and with EBUSY when the queue is full. `*result`
// becomes 0 once the frame is sent (TCP) or acknowledged (serial), else -1. Without an event the call waits for that.
// The station's confirmation arrives among the device's data.
VELMORA_API int Iec870cSendQuery(int line, const IecInfoObject& command, int qualifier, int select, int* result,
                                 const IpcEventRecord* event);
// 0 while the command is queued, else 1.
VELMORA_API int Iec870cGetQueryState(int line, int id);
// The id 0 cancels all.
VELMORA_API int Iec870cCancelQuery(int line, int id);

VELMORA_API Iec870cOverflowProc Iec870cSetOverflowProc(Iec870cOverflowProc procedure, void* user);

VELMORA_DECLARE_LOG_EXPORTS(Iec870c);

}  // namespace velmora
