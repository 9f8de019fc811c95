#include "core/points/point_io.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

#include "core/numbers/floats.h"
#include "core/points/point_liveness.h"
#include "core/points/value_cast.h"
#include "platform/os/process.h"
#include "platform/os/ticks.h"

namespace velmora {
namespace {

std::atomic<PointMeeting> meetingPlace = nullptr;

// A load and a branch where it stands, on paths that run for every relayed value.
[[gnu::always_inline]] inline void Meet() {
    if (const PointMeeting meeting = meetingPlace.load(std::memory_order_relaxed)) [[unlikely]]
        meeting();
}

constexpr double kPercent = 100;
constexpr double kMillisecondsPerSecond = 1000;

struct RuleBit {
    InvalidRule rule;
    PointStatus fault;
};

constexpr RuleBit kRuleBits[] = {
    {InvalidRule::Gradient, PointStatus::Gradient},       {InvalidRule::ShortCircuit, PointStatus::ShortCircuit},
    {InvalidRule::SensorBreak, PointStatus::SensorBreak}, {InvalidRule::IoError, PointStatus::IoError},
    {InvalidRule::ConfigError, PointStatus::ConfigError}, {InvalidRule::IoDisabled, PointStatus::IoDisabled},
};

template <class Record>
ConversionCoefficients CoefficientsOf(const Record& record, bool cpuA) {
    if (cpuA) return {record.kaA, record.kbA, record.kcA};
    return {record.kaB, record.kbB, record.kcB};
}

void PrepareScaling(PointIOData& io, IoType direction) {
    const PointRecord& point = *io.point;
    const DeviceRecord& device = *io.device;
    if (point.func1 == 0) return;
    if (point.daType == TBasicType::Bool) io.scales = true;

    const double rawSpan = device.irMax - device.irMin;
    const double euSpan = point.euMax - point.euMin;
    if (!IsNumeric(point.daType) || rawSpan == 0 || euSpan == 0) return;
    io.scales = true;
    if (direction == IoType::Input) {
        io.scale = euSpan / rawSpan;
        io.offset = point.euMin - io.scale * device.irMin;
    } else {
        io.scale = rawSpan / euSpan;
        io.offset = device.irMin - io.scale * point.euMin;
    }
}

double Inverted(double value) {
    return value == 0 ? 1 : 0;
}

double Convert(double x, TBasicType type, ConversionFunc func, const ConversionCoefficients& k) {
    if (type == TBasicType::Bool) return func == ConversionFunc::Invert ? Inverted(x) : x;
    if (!IsNumeric(type)) return x;
    if (func == ConversionFunc::Linear) return k.kb * x + k.kc;
    if (func == ConversionFunc::Quadratic) return k.ka * x * x + k.kb * x + k.kc;
    return x;
}

double DeviceStep(const PointIOData& io, double value) {
    return Convert(value, io.device->daType, io.device->clbFunc, io.deviceCoefficients);
}

double PointStep(const PointIOData& io, double value) {
    return Convert(value, io.point->daType, io.point->func2, io.pointCoefficients);
}

double ScalingStep(const PointIOData& io, double value) {
    if (!io.scales) return value;
    return io.point->daType == TBasicType::Bool ? Inverted(value) : io.scale * value + io.offset;
}

double RawToEngineering(const PointIOData& io, double value, bool calibrating) {
    if (!calibrating) value = DeviceStep(io, value);
    value = ScalingStep(io, value);
    if (!calibrating && io.point->ioType == IoType::Input) value = PointStep(io, value);
    return value;
}

double EngineeringToRaw(const PointIOData& io, double value, bool calibrating) {
    if (!calibrating && io.point->ioType == IoType::Output) value = PointStep(io, value);
    value = ScalingStep(io, value);
    if (!calibrating) value = DeviceStep(io, value);
    const double irMin = io.device->irMin;
    const double irMax = io.device->irMax;
    if (irMin != irMax) value = std::clamp(value, std::min(irMin, irMax), std::max(irMin, irMax));
    return CastToType(value, io.device->daType);
}

// One cycle's worth of change is always allowed: batches of time-tagged values are converted a millisecond apart.
bool ExceedsGradient(const PointIOData& io, double value, std::uint32_t clock) {
    const std::uint32_t elapsed = TicksBetween(io.previousClock, clock);
    if (!io.checksGradient || !io.hasPrevious || elapsed == 0) return false;
    const PointRecord& point = *io.point;
    const double change = std::abs(value - io.previousValue);
    if (!(change > point.euGrLimit)) return false;
    const double onePercent = std::abs(point.euMax - point.euMin) / kPercent;
    return change > point.grLimit * onePercent * elapsed / kMillisecondsPerSecond;
}

// A reading that is not a number passes every comparison, and an integer point shows it as 0: it counts as a break.
PointStatusWord FaultsOf(const PointIOData& io, double reading, double value, std::uint32_t clock) {
    PointStatusWord faults;
    if (!IsNumeric(io.point->daType)) return faults;
    faults.Set(PointStatus::SensorBreak, std::isnan(reading) || (io.checksRange && value < io.point->euZoneOb));
    faults.Set(PointStatus::ShortCircuit, io.checksRange && value > io.point->euZoneKz);
    faults.Set(PointStatus::Gradient, ExceedsGradient(io, value, clock));
    return faults;
}

PointStatusWord GravestIoFault(PointStatusWord errors) {
    for (const PointStatus fault : {PointStatus::ConfigError, PointStatus::IoDisabled, PointStatus::IoError}) {
        if (errors.Has(fault)) return fault;
    }
    return {};
}

PointStatusWord WithValidity(const PointRecord& point, PointStatusWord status) {
    if (point.ioType == IoType::Virtual) return status;
    const auto invalidates = [&](RuleBit bit) { return status.Has(bit.fault) && point.statFalseSet.Has(bit.rule); };
    status.Set(PointStatus::Invalid, status.HasAny(kInputFaults) && std::ranges::any_of(kRuleBits, invalidates));
    return status;
}

// The records lie at 4-byte boundaries in every segment, so these words of them can be used atomically. Relays of
// HISTORY and the end of a keeper meet on them without a lock, from different processes: the words must be lock-free.
static_assert(std::atomic_ref<std::uint32_t>::is_always_lock_free &&
              std::atomic_ref<std::int32_t>::is_always_lock_free);
static_assert(sizeof(PointRuntime) % 4 == 0 && offsetof(PointRuntime, status) % 4 == 0 &&
              offsetof(PointRuntime, keeper) % 4 == 0);
std::atomic_ref<std::uint32_t> StatusWord(PointRuntime& runtime) {
    return std::atomic_ref{
        *reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::byte*>(&runtime) + offsetof(PointRuntime, status))};
}

std::atomic_ref<std::int32_t> KeeperWord(PointRuntime& runtime) {
    return std::atomic_ref{
        *reinterpret_cast<std::int32_t*>(reinterpret_cast<std::byte*>(&runtime) + offsetof(PointRuntime, keeper))};
}

PointStatusWord StopMark(const PointRecord& point, PointStatusWord status) {
    return WithValidity(point, status.Without(kIoFaults) | PointStatus::ConfigError);
}

// The fault that its keeper gives a point at its stop.
void MarkReleased(const PointRecord& point, PointRuntime& runtime) {
    const PointStatusWord status{StatusWord(runtime).load()};
    if (status.HasAny(PointStatus::Simulated | PointStatus::Masked)) return;
    Meet();
    StatusWord(runtime).store(StopMark(point, status).Bits());
}

// A dead keeper's mark is invalid whatever the point's rules say: servers that show only validity must not show
// the last value as good. Only over the status that was read, and taken back when a live task has kept the point
// meanwhile, whose status then stands even where it equals the one that was read.
// Gives the status before the mark and the mark, or nothing when the point stays unmarked.
std::optional<std::pair<std::uint32_t, std::uint32_t>> MarkLost(const PointRecord& point, PointRuntime& runtime) {
    std::uint32_t before = StatusWord(runtime).load();
    for (;;) {
        const PointStatusWord status{before};
        if (status.HasAny(PointStatus::Simulated | PointStatus::Masked)) return std::nullopt;
        const std::uint32_t marked = (StopMark(point, status) | kLostKeeperMark).Bits();
        Meet();
        if (StatusWord(runtime).compare_exchange_weak(before, marked)) {
            Meet();
            std::uint32_t ours = marked;
            if (KeeperWord(runtime).load() == kReleasedKeeper) return std::pair{before, marked};
            StatusWord(runtime).compare_exchange_strong(ours, before);
            return std::nullopt;
        }
        if (KeeperWord(runtime).load() != kReleasedKeeper) return std::nullopt;
    }
}

}  // namespace

void ShmKeepPoint(PointRuntime& runtime) {
    // Asked once: it runs for every point in every cycle.
    static const std::int32_t ownId = CurrentProcessId();
    KeeperWord(runtime).store(ownId, std::memory_order_relaxed);
    // The status that the caller writes next must not be seen before its keeper: the release of a dead keeper's points
    // reads the status and then the keeper, and takes back its mark only where it finds the point kept by a live one.
    // No instruction on x86, where stores are seen in their order; it keeps the compiler from moving them.
    std::atomic_thread_fence(std::memory_order_release);
}

void ShmKeepComputedPoint(PointRuntime& runtime) {
    static const std::int32_t ownId = CurrentProcessId();
    if (KeeperWord(runtime).load(std::memory_order_relaxed) == ownId) return;
    PointStatusWord cleared = PointStatus::Init;
    if (KeeperWord(runtime).exchange(ownId) == kReleasedKeeper) cleared.Set(kLostKeeperMark);
    StatusWord(runtime).fetch_and(~cleared.Bits());
}

void ShmAwaitComputedPoint(PointRuntime& runtime) {
    static const std::int32_t ownId = CurrentProcessId();
    if (KeeperWord(runtime).load() == ownId) return;
    if (PointStatusWord{StatusWord(runtime).load()}.HasAny(PointStatus::Simulated | PointStatus::Masked)) return;
    StatusWord(runtime).fetch_or(PointStatusWord{PointStatus::Init}.Bits());
}

void ShmForgoComputedPoint(PointRuntime& runtime) {
    if (runtime.time >= kFirstValueTime) return;
    StatusWord(runtime).fetch_and(~PointStatusWord{PointStatus::Init}.Bits());
}

void ShmReleasePoint(PointRuntime& runtime) {
    KeeperWord(runtime).store(kReleasedKeeper);
}

void ShmInitPointIOData(bool cpuA, const PointRecord& point, const PointRuntime* runtime, const DeviceRecord& device,
                        IoType direction, PointIOData& io) {
    io = {
        .point = &point,
        .device = &device,
        .deviceCoefficients = CoefficientsOf(device, cpuA),
        .pointCoefficients = CoefficientsOf(point, cpuA),
        .checksRange = point.euMin != point.euMax,
        .checksGradient = point.euGrLimit > 0 && !point.flags.Has(PointFlags::History),
        .previousValue = runtime ? runtime->value : point.startValue,
    };
    PrepareScaling(io, direction);
}

int ShmPutPointIOStatus(PointRuntime& runtime, PointIOData& io, PointStatusWord errors) {
    if (!io.point) return -1;
    ShmKeepPoint(runtime);
    const PointStatusWord status = runtime.status;
    const PointStatusWord fault = GravestIoFault(errors);
    if (status.Has(PointStatus::Simulated) || !fault.Empty()) io.hasPrevious = false;
    if (status.HasAny(PointStatus::Simulated | PointStatus::Masked)) return kPointIgnored;
    runtime.status = WithValidity(*io.point, status.Without(kIoFaults) | fault);
    return kPointUpdated;
}

int ShmPutPointIOValue(PointRuntime& runtime, PointIOData& io, double raw, PointStatusWord errors) {
    if (!io.point) return -1;
    const PointStatusWord status = runtime.status;
    if (status.Has(PointStatus::Simulated) || errors.HasAny(kIoFaults)) return ShmPutPointIOStatus(runtime, io, errors);

    ShmKeepPoint(runtime);
    const double reading = RawToEngineering(io, raw, status.Has(PointStatus::Calibration));
    const double value = CastToType(reading, io.point->daType);
    const std::uint32_t clock = TickCount();
    const bool masked = status.Has(PointStatus::Masked);
    runtime.value = value;
    runtime.valueType = io.point->daType;
    if (!masked) {
        runtime.status = WithValidity(*io.point, status.Without(kInputFaults) | FaultsOf(io, reading, value, clock));
    }

    io.previousValue = value;
    io.previousClock = clock;
    io.hasPrevious = true;
    return masked ? kPointUpdated : kPointEvaluated;
}

int ShmGetPointIOValue(const PointRuntime& runtime, PointIOData& io, double& raw) {
    if (!io.point) return -1;
    const double value = runtime.value;
    const bool mustSend = runtime.status.Has(PointStatus::Write) || fischanged(value, io.previousValue, 0);
    io.previousValue = value;
    raw = EngineeringToRaw(io, value, runtime.status.Has(PointStatus::Calibration));
    return mustSend ? 1 : 0;
}

int ShmReleaseKeptPoints(std::span<const PointRecord> points, std::span<PointRuntime> runtimes, std::int32_t keeper,
                         std::vector<ReleasedPoint>* marked) {
    if (keeper <= 0) return 0;  // no process, and not the mark of those already released
    int released = 0;
    const std::size_t count = std::min(points.size(), runtimes.size());
    for (std::size_t index = 1; index < count; ++index) {
        PointRuntime& runtime = runtimes[index];
        // A task started in its place may have taken the point since it was read: then it is no longer ours to mark.
        std::int32_t kept = keeper;
        if (!KeeperWord(runtime).compare_exchange_strong(kept, kReleasedKeeper)) continue;
        Meet();
        const auto mark = MarkLost(points[index], runtime);
        if (mark && marked != nullptr)
            marked->push_back({.index = index, .before = mark->first, .marked = mark->second});
        ++released;
    }
    return released;
}

void ShmRetakeReleasedPoints(std::span<PointRuntime> runtimes, std::int32_t keeper,
                             std::span<const ReleasedPoint> marked) {
    for (const ReleasedPoint& point : marked) {
        if (point.index >= runtimes.size()) continue;
        PointRuntime& runtime = runtimes[point.index];
        std::int32_t released = kReleasedKeeper;
        if (!KeeperWord(runtime).compare_exchange_strong(released, keeper)) continue;
        std::uint32_t expected = point.marked;
        StatusWord(runtime).compare_exchange_strong(expected, point.before);
    }
}

int ShmMarkRelayedPoints(std::span<const PointRecord> points, std::span<PointRuntime> runtimes) {
    int count = 0;
    const std::size_t size = std::min(points.size(), runtimes.size());
    for (std::size_t index = 1; index < size; ++index) {
        const PointRecord& point = points[index];
        if (point.pointNo == 0 || !point.flags.Has(PointFlags::History)) continue;
        // A relay that comes meanwhile is the next good reading and stays.
        std::uint32_t before = StatusWord(runtimes[index]).load();
        const PointStatusWord status{before};
        if (status.HasAny(PointStatus::Simulated | PointStatus::Masked)) continue;
        if ((before & kLostKeeperMark.Bits()) == kLostKeeperMark.Bits()) continue;  // marked by an earlier turn
        const std::uint32_t marked = (StopMark(point, status) | kLostKeeperMark).Bits();
        if (StatusWord(runtimes[index]).compare_exchange_strong(before, marked)) ++count;
    }
    return count;
}

void ShmStopPoint(const PointRecord& point, PointRuntime& runtime) {
    ShmReleasePoint(runtime);
    Meet();
    MarkReleased(point, runtime);
}

void ShmRelayPoint(PointRuntime& live, const PointRuntime& received, PointStatusWord kept) {
    const bool released = KeeperWord(live).load() == kReleasedKeeper;
    live.time = received.time;
    live.value = received.value;
    live.valueType = received.valueType;
    if (released) return;
    Meet();
    // Only over the status that was read: a mark that came since stays.
    std::uint32_t before = StatusWord(live).load();
    std::uint32_t relayed =
        (received.status.Without(kept | PointStatus::BoolValue) | (PointStatusWord{before} & kept)).Bits();
    Meet();
    if (!StatusWord(live).compare_exchange_strong(before, relayed)) return;
    Meet();
    // A release seen only now may have marked the point before its status was read: the mark is put back. It may also
    // have marked it since, with the very status that was relayed, which cannot be told from ours; but a status with
    // the fault that an end gives shows no good value, and stays.
    if (received.status.HasAny(PointStatus::ConfigError | PointStatus::NetError)) return;
    if (KeeperWord(live).load() == kReleasedKeeper) StatusWord(live).compare_exchange_strong(relayed, before);
}

void SetPointMeeting(PointMeeting meeting) {
    meetingPlace.store(meeting);
}

void ShmUpdateStatFalse(const PointRecord& point, PointRuntime& runtime) {
    runtime.status = WithValidity(point, runtime.status);
}

}  // namespace velmora
