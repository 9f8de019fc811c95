// The entries of a sample, made from what a HostReadings gives. The processor's last reading is shared by every
// caller, without a lock, as the sampling thread and direct calls may both take one.
#pragma once

#include <span>

#include "core/records/node_diagnostic.h"
#include "drivers/field/diag/host_readings.h"

namespace velmora::diag {

int MeasureNetworks(const HostReadings& host, std::span<NetworkDiagnostic> entries);
int MeasureDrives(const HostReadings& host, std::span<StorageDiagnostic> entries);
void MeasureMemory(const HostReadings& host, StorageDiagnostic& entry);
void MeasureProcessor(const HostReadings& host, ProcessorDiagnostic& entry);
// Without a load: the reading against which the next one counts.
void TakeProcessorReading(const HostReadings& host);

}  // namespace velmora::diag
