#include "drivers/field/diag/measures.h"

#include <algorithm>

namespace velmora::diag {
namespace {

using F = DiagEntryFlags;

constexpr int kBytesToMb = 20;
constexpr int kKbToMb = 10;

ProcessorTimes previousTimes;
bool havePrevious = false;

std::uint32_t Megabytes(std::uint64_t value, int shift) {
    return static_cast<std::uint32_t>(value >> shift);
}

}  // namespace

int MeasureNetworks(const HostReadings& host, std::span<NetworkDiagnostic> entries) {
    const std::optional<std::vector<Adapter>> adapters = host.Adapters();
    if (!adapters) return -1;
    const std::size_t filled = std::min(entries.size(), adapters->size());
    for (std::size_t i = 0; i < filled; ++i) {
        const Adapter& adapter = (*adapters)[i];
        NetworkDiagnostic& entry = entries[i];
        entry.flags.Set(F::Present);
        // A link that is up but does not know its speed, as in a virtual machine, is no failure.
        if (adapter.speedMbps) {
            entry.flags.Set(F::FirstValid);
            entry.linkSpeed = *adapter.speedMbps;
        }
        if (adapter.errors && adapter.packets) {
            entry.flags.Set(F::SecondValid);
            constexpr float kPercent = 100;
            entry.errorPercent =
                *adapter.packets == 0 ? 0.0f : static_cast<float>(*adapter.errors) * kPercent / *adapter.packets;
        }
    }
    return static_cast<int>(adapters->size());
}

int MeasureDrives(const HostReadings& host, std::span<StorageDiagnostic> entries) {
    const std::optional<std::vector<std::filesystem::path>> drives = host.Drives();
    if (!drives) return -1;
    const std::size_t filled = std::min(entries.size(), drives->size());
    for (std::size_t i = 0; i < filled; ++i) {
        StorageDiagnostic& entry = entries[i];
        entry.flags.Set(F::Present);
        const std::optional<Space> space = host.SpaceOf((*drives)[i]);
        if (!space) continue;
        entry.flags.Set(F::FirstValid | F::SecondValid);
        entry.totalMb = Megabytes(space->totalBytes, kBytesToMb);
        entry.freeMb = Megabytes(space->availableBytes, kBytesToMb);
    }
    return static_cast<int>(drives->size());
}

void MeasureMemory(const HostReadings& host, StorageDiagnostic& entry) {
    entry.flags.Set(F::Present);
    const std::optional<Memory> memory = host.MemoryFigures();
    if (!memory) return;
    entry.flags.Set(F::FirstValid | F::SecondValid);
    entry.totalMb = Megabytes(memory->totalKb, kKbToMb);
    entry.freeMb = Megabytes(memory->availableKb, kKbToMb);
}

void MeasureProcessor(const HostReadings& host, ProcessorDiagnostic& entry) {
    entry.flags.Set(F::Present);
    if (const std::optional<ProcessorTimes> times = host.Times()) {
        entry.flags.Set(F::ThirdValid);
        float load = 0;
        if (havePrevious && times->total != previousTimes.total) {
            const double idle = static_cast<double>(times->idle - previousTimes.idle);
            const double total = static_cast<double>(times->total - previousTimes.total);
            constexpr double kPercent = 100;
            load = static_cast<float>(std::max((1 - idle / total) * kPercent, 0.0));
        }
        entry.loadPercent = load;
        previousTimes = *times;
        havePrevious = true;
    }
    if (const std::optional<std::uint32_t> frequency = host.FrequencyMhz()) {
        entry.flags.Set(F::SecondValid);
        entry.frequencyMhz = *frequency;
    }
}

void TakeProcessorReading(const HostReadings& host) {
    if (const std::optional<ProcessorTimes> times = host.Times()) {
        previousTimes = *times;
        havePrevious = true;
    }
}

}  // namespace velmora::diag
