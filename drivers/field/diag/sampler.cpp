// The one sampling thread of the process and the exports.
#include <atomic>
#include <mutex>
#include <thread>

#include "drivers/field/diag/diag.h"
#include "drivers/field/diag/measures.h"
#include "platform/os/last_error.h"
#include "platform/os/wait.h"

namespace velmora {

using namespace diag;

namespace {

constexpr int kDefaultPeriodMs = 500;
constexpr int kErrorAlreadyExists = 183;

struct Sampler {
    // A process may end without DiagDone.
    ~Sampler() {
        if (!thread.joinable()) return;
        stop->Set();
        thread.join();
    }

    std::mutex starting;
    std::atomic<int> periodMs = kDefaultPeriodMs;
    std::unique_ptr<LocalEvent> stop;
    std::thread thread;
    std::atomic<bool> running = false;

    std::mutex sampleLock;
    DiagData latest{};
};

Sampler sampler;
const HostReadings host;

DiagData TakeSample() {
    DiagData sample{};
    MeasureNetworks(host, sample.networks);
    MeasureDrives(host, sample.drives);
    MeasureMemory(host, sample.memory);
    MeasureProcessor(host, sample.processors[0]);
    return sample;
}

void Sample() {
    do {
        const DiagData sample = TakeSample();
        const std::scoped_lock lock{sampler.sampleLock};
        sampler.latest = sample;
    } while (Pause({std::chrono::milliseconds{sampler.periodMs.load()}, sampler.stop->Fd()}));
    sampler.running = false;
}

}  // namespace

int DiagInit(int periodMs) {
    const std::scoped_lock lock{sampler.starting};
    sampler.periodMs = periodMs > 0 ? periodMs : kDefaultPeriodMs;
    if (sampler.thread.joinable()) {
        SetSystemError(kErrorAlreadyExists);
        return 1;
    }
    try {
        TakeProcessorReading(host);
        {
            const std::scoped_lock sampleLock{sampler.sampleLock};
            sampler.latest = DiagData{};
        }
        sampler.stop = std::make_unique<LocalEvent>();
        sampler.running = true;
        sampler.thread = std::thread{Sample};
        return 0;
    } catch (const std::exception&) {
        sampler.running = false;
        sampler.stop.reset();
        SetSystemError(kErrorNotEnoughMemory);
        return -1;
    }
}

void DiagDone() {
    const std::scoped_lock lock{sampler.starting};
    if (!sampler.thread.joinable()) return;
    sampler.stop->Set();
    sampler.thread.join();
    sampler.stop.reset();
}

int DiagGetData(DiagData* data) {
    if (data == nullptr) {
        SetSystemError(kErrorInvalidParameter);
        return -1;
    }
    // The thread may be started or stopped by another thread of the caller meanwhile.
    const std::scoped_lock starting{sampler.starting};
    if (!sampler.thread.joinable()) {
        SetSystemError(kErrorInvalidHandle);
        return -1;
    }
    if (!sampler.running) {
        SetSystemError(kErrorInvalidThreadId);
        return -1;
    }
    const std::scoped_lock lock{sampler.sampleLock};
    *data = sampler.latest;
    return 0;
}

int DiagNet(std::span<NetworkDiagnostic> entries) {
    return MeasureNetworks(host, entries);
}

int DiagHdd(std::span<StorageDiagnostic> entries) {
    return MeasureDrives(host, entries);
}

int DiagMem(StorageDiagnostic* entry) {
    if (entry != nullptr) MeasureMemory(host, *entry);
    return 0;
}

int DiagCpu(ProcessorDiagnostic* entry, int count) {
    if (entry != nullptr && count > 0) MeasureProcessor(host, *entry);
    return 1;
}

}  // namespace velmora
