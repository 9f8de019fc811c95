#include "runtime/plcvm/lib/machine/point_access.h"

#include "core/errors/errors.h"
#include "core/numbers/floats.h"
#include "core/points/point_io.h"
#include "core/retention/dboper.h"
#include "platform/os/numbers.h"
#include "runtime/plcvm/lib/image/conversions.h"
#include "runtime/plcvm/lib/machine/bound_machine.h"
#include "runtime/plcvm/lib/machine/program_log.h"

namespace velmora {
namespace {

using vm::IsPointIndex;

constexpr int kNoPoint = 0;
constexpr int kNothingDone = 0;
constexpr int kDone = 1;

double RoundedTo(TBasicType type, double value) {
    switch (type) {
        case TBasicType::Bool: return VmFloat64ToBool(value) ? 1 : 0;
        case TBasicType::Dint: return VmFloat64ToInt32(fround(value));
        case TBasicType::Int: return VmFloat64ToInt16(value);
        case TBasicType::Real: return VmFloat64ToFloat32(value);
        default: return value;
    }
}

// A status with its top bit set may come as a negative DINT or as a large LREAL.
std::uint32_t StatusWordOf(double value) {
    return static_cast<std::uint32_t>(TruncateTo<std::int64_t>(value).value_or(0));
}

bool HasRetainedRecord(const BoundMachine& machine, int index) {
    return index != kNoPoint && machine.dboper != nullptr;
}

// A program is the keeper of the virtual points that it writes, so that they do not outlive this task as good; an
// input or an output belongs to the task that converts it.
void KeepIfComputed(const PointRecord& config, PointRuntime& point) {
    if (config.ioType == IoType::Virtual) ShmKeepComputedPoint(point);
}

}  // namespace

int VmGetPointFieldValue(const BoundMachine& machine, int index, int field, double& value) {
    if (!IsPointIndex(machine, index)) return Fail(kEINVAL);
    // Linked variables read the value far more often than any other field, so it is read here without the field table.
    if (field == POINT_FIELD_VALUE && index != kNoPoint) [[likely]] {
        value = machine.pointValues.data()[index].value;
        return kDone;
    }
    if (ShmGetPointFieldValue(machine.pointConfigs.data()[index], machine.pointValues.data()[index], field, value) ==
        -1)
        return -1;
    if (index != kNoPoint) return kDone;
    value = 0;
    return kNothingDone;
}

int VmGetPointValue(const BoundMachine& machine, int index, double& value) {
    return VmGetPointFieldValue(machine, index, POINT_FIELD_VALUE, value);
}

int VmGetPointStatus(const BoundMachine& machine, int index, std::int32_t& status) {
    if (!IsPointIndex(machine, index)) return Fail(kEINVAL);
    status = index == kNoPoint ? 0 : static_cast<std::int32_t>(machine.pointValues.data()[index].status.Bits());
    return index == kNoPoint ? kNothingDone : kDone;
}

int VmSetPointValue(BoundMachine& machine, int index, double value) {
    if (!IsPointIndex(machine, index)) return Fail(kEINVAL);
    PointRuntime& point = machine.pointValues.data()[index];
    if (index == kNoPoint || point.status.HasAny(PointStatus::Simulated | PointStatus::Calibration))
        return kNothingDone;
    const PointRecord& config = machine.pointConfigs.data()[index];
    KeepIfComputed(config, point);
    point.value = RoundedTo(config.daType, value);
    return kDone;
}

int VmSetPointStatus(BoundMachine& machine, int index, std::uint32_t status) {
    if (!IsPointIndex(machine, index)) return Fail(kEINVAL);
    if (index == kNoPoint) return kNothingDone;
    PointRuntime& point = machine.pointValues.data()[index];
    const PointStatusWord wanted{status};
    KeepIfComputed(machine.pointConfigs.data()[index], point);
    const bool simulationBegins = wanted.Has(PointStatus::Simulated) && !point.status.Has(PointStatus::Simulated);
    point.status = simulationBegins ? wanted.Without(kInputFaults) : wanted;
    return kDone;
}

int VmSetPointFieldValue(BoundMachine& machine, int index, int field, double value) {
    if (field == POINT_FIELD_VALUE) return VmSetPointValue(machine, index, value);
    if (field == POINT_FIELD_STATUS) return VmSetPointStatus(machine, index, StatusWordOf(value));
    return Fail(kEINVAL);
}

int VmReadDboperPoint(const BoundMachine& machine, int index, std::int32_t* status, double* value) {
    if (!HasRetainedRecord(machine, index)) return kNothingDone;
    DboperRecord record;
    if (DboperRead(*machine.dboper, index, record) == -1) return -1;
    if (status != nullptr) *status = static_cast<std::int32_t>(record.status.Bits());
    if (value != nullptr) *value = record.value;
    return record.flags.Bits();
}

int VmWriteDboperPoint(BoundMachine& machine, int index, FlagSet<DboperFlags> what, std::uint32_t status,
                       double value) {
    if (!IsPointIndex(machine, index)) return Fail(kEINVAL);
    if (!HasRetainedRecord(machine, index)) return kNothingDone;
    const PointRuntime retained{.value = value, .status = PointStatusWord{status}};
    return DboperWritePoint(*machine.dboper, index, what, machine.pointConfigs.data()[index], retained);
}

int VmClearDboperPoint(BoundMachine& machine, int index, FlagSet<DboperFlags> what) {
    if (!IsPointIndex(machine, index)) return Fail(kEINVAL);
    return HasRetainedRecord(machine, index) ? DboperClearPoint(*machine.dboper, index, what) : kNothingDone;
}

int VmGetPointNo(const BoundMachine& machine, int index) {
    return IsPointIndex(machine, index) ? machine.pointConfigs.data()[index].pointNo : Fail(kEINVAL);
}

namespace vm {

// Both tables hold as many records, so the records of an index found valid are read without a further check.
bool IsPointIndex(const BoundMachine& machine, int index) {
    return index >= 0 && index < std::ssize(machine.pointConfigs);
}

void RaisePointFault(BoundMachine& machine, int index, int field) {
    RaiseValueFault(machine, IsPointIndex(machine, index) ? Fault{VmErrorCode::InvalidPointField, index, field}
                                                          : Fault{VmErrorCode::InvalidPointNo, index});
}

}  // namespace vm
}  // namespace velmora
