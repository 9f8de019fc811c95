// Host functions about the node and the running machine: process mode, clock, last error, work cycle, random numbers.

#include <ctime>
#include <random>

#include "core/records/segment_header.h"
#include "core/time/date_time.h"
#include "runtime/plcvm/lib/functions/function_tables.h"
#include "runtime/plcvm/lib/machine/bound_machine.h"

namespace velmora::vm {
namespace {

using Id = VmHostFunctionId;

// In the status word of point record 0.
constexpr PointStatus kProcessMode{0x20};

std::minstd_rand randomNumbers(std::time(nullptr));

Bool SetProcessMode(Call& call, Bool mode) {
    const std::span<PointRuntime> points = call.Machine().pointValues;
    if (points.empty()) return false;
    const bool previous = points.front().status.Has(kProcessMode);
    points.front().status.Set(kProcessMode, mode);
    return previous;
}

Bool SetSystemTime(Call& call, DateTime moment) {
    if (DtValidateDateTime(moment) == kTimeValid) return DtSetUtcTime(moment) != -1;
    call.Fail(VmErrorCode::InvalidParameter);
    return false;
}

VmErrorCode LastError(Call& call) {
    return VmGetLastError(call.Machine());
}

std::tuple<Dint, Dint, Dint> LastErrorParams(Call& call) {
    Dint address = 0;
    Dint param1 = 0;
    Dint param2 = 0;
    VmGetLastError(call.Machine(), &address, &param1, &param2);
    return {address, param1, param2};
}

VmErrorCode ClearLastError(Call& call) {
    return VmClearLastError(call.Machine());
}

const SegmentHeader& WorkSegment(const Call& call) {
    static constexpr SegmentHeader kUnbound{};
    const SegmentHeader* header = call.Machine().segmentHeader;
    return header != nullptr ? *header : kUnbound;
}

Dint CycleSize(Call& call) {
    return WorkSegment(call).cycleSize;
}

Dint CycleNo(Call& call) {
    return WorkSegment(call).cycleNo;
}

Dint LastCycleSize(Call& call) {
    return WorkSegment(call).lastCycleSize;
}

Dint RunCount(Call& call) {
    return call.Machine().machineBlock->runCount;
}

template <class T>
T Random() {
    constexpr int kGreatest = 32767;
    return static_cast<T>(std::uniform_int_distribution{0, kGreatest}(randomNumbers)) / kGreatest;
}

constexpr Function kFunctions[] = {
    Declare<SetProcessMode>(Id::SetProcessMode),
    Declare<SetSystemTime>(Id::SetSystemTime),
    Declare<LastError>(Id::GetLastError),
    Declare<LastErrorParams>(Id::GetLastErrorParams),
    Declare<ClearLastError>(Id::ClearLastError),
    Declare<CycleSize>(Id::GetCycleSize),
    Declare<CycleNo>(Id::GetCycleNo),
    Declare<RunCount>(Id::GetRunCount),
    Declare<LastCycleSize>(Id::GetLastCycleSize),
    Declare<Random<Real>>(Id::RandReal),
    Declare<Random<Lreal>>(Id::RandLreal),
};

}  // namespace

std::span<const Function> SystemFunctions() {
    return kFunctions;
}

}  // namespace velmora::vm
