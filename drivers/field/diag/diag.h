// The host diagnostics driver: network adapters, drives, memory and the processor of this computer, sampled by one
// thread per process at a fixed period. The measuring functions may also be called directly; they OR their bits into
// zeroed entries. Failures are told by -1 and the last-error code; the library writes no log.
#pragma once

#include <span>

#include "core/records/node_diagnostic.h"
#include "platform/os/export.h"

namespace velmora {

// The sample, word for word as the node's diagnostic area holds it.
using DiagData = HostDiagnostic;

// 0, or 1 with ERROR_ALREADY_EXISTS when the thread runs already (it takes the new period); -1 when it cannot start.
VELMORA_API int DiagInit(int periodMs);
VELMORA_API void DiagDone();
VELMORA_API int DiagGetData(DiagData* data);

// Adapters are the interfaces that have a device, in name order. Gives how many there are, or -1.
VELMORA_API int DiagNet(std::span<NetworkDiagnostic> entries);
// The root file system, then every other mounted block device once. Gives how many there are, or -1.
VELMORA_API int DiagHdd(std::span<StorageDiagnostic> entries);
VELMORA_API int DiagMem(StorageDiagnostic* entry);
// The load since the last reading, of this call or of the sampling thread. Gives 1.
VELMORA_API int DiagCpu(ProcessorDiagnostic* entry, int count);

}  // namespace velmora
