// Host functions that reach a point by its number: its run-time record (SHM) and its retained record (NVRAM).

#include "core/errors/errors.h"
#include "runtime/plcvm/lib/functions/function_tables.h"
#include "runtime/plcvm/lib/machine/bound_machine.h"
#include "runtime/plcvm/lib/machine/point_access.h"
#include "runtime/plcvm/lib/machine/program_log.h"

namespace velmora::vm {
namespace {

using Id = VmHostFunctionId;

// The two things of a point that can be retained.
struct Part {
    DboperFlags flag;
    int field;
    const char* name;
    const char* errorName;
    int errorParameter;
};
constexpr Part kValue{DboperFlags::Value, POINT_FIELD_VALUE, "value", "VALUE", 0};
constexpr Part kStatus{DboperFlags::Status, POINT_FIELD_STATUS, "status", "STATUS", 1};

template <class... Args>
void Trace(const Call& call, PrintfFormat<Args...> format, Args... args) {
    if (call.Machine().tracing) Log(*call.Machine().header, kLogDump, format, args...);
}

// An access to a deleted point has been carried out and counts as a success, but leaves an error.
void NoteIfDeleted(BoundMachine& machine, Dint point, int field) {
    if (VmGetPointNo(machine, point) == point) return;
    Raise(machine, {VmErrorCode::DeletedPoint, point, field}, "Access to a deleted point (%d)", point);
}

// Each takes the result of an access, raises its error, and tells whether it succeeded.
bool ConcludeShm(BoundMachine& machine, Dint point, int field, int result) {
    if (result == -1) {
        RaisePointFault(machine, point, field);
        return false;
    }
    NoteIfDeleted(machine, point, field);
    return true;
}

bool ConcludeNvram(BoundMachine& machine, Dint point, const Part& part, int result) {
    if (!IsPointIndex(machine, point)) return ConcludeShm(machine, point, part.field, -1);
    if (result != -1) return ConcludeShm(machine, point, part.field, result);
    Raise(machine, {VmErrorCode::Nvram, point, _wingeterrno()}, "NVRAM error (%d)", _wingeterrno());
    return false;
}

bool ConcludeNvramRead(BoundMachine& machine, Dint point, const Part& part, int flags) {
    const bool absent = flags != -1 && (flags & Underlying(part.flag)) == 0;
    if (!absent || !IsPointIndex(machine, point)) return ConcludeNvram(machine, point, part, flags);
    Raise(machine, {VmErrorCode::NvramNoData, point, part.errorParameter}, "NVRAM has no %s for point %d",
          part.errorName, point);
    return false;
}

Lreal GetField(Call& call, Dint point, Dint field) {
    Lreal value = 0;
    const bool ok =
        ConcludeShm(call.Machine(), point, field, VmGetPointFieldValue(call.Machine(), point, field, value));
    Trace(call, ": Read point %d field %d value %g from SHM - %s", point, field, value, OutcomeText(ok));
    return value;
}

Lreal GetValue(Call& call, Dint point) {
    Lreal value = 0;
    const bool ok = ConcludeShm(call.Machine(), point, kValue.field, VmGetPointValue(call.Machine(), point, value));
    Trace(call, ": Read point %d value %g from SHM - %s", point, value, OutcomeText(ok));
    return value;
}

Dint GetStatus(Call& call, Dint point) {
    Dint status = 0;
    const bool ok = ConcludeShm(call.Machine(), point, kStatus.field, VmGetPointStatus(call.Machine(), point, status));
    Trace(call, ": Read point %d status 0x%08X from SHM - %s", point, status, OutcomeText(ok));
    return status;
}

Bool SetValue(Call& call, Dint point, Lreal value) {
    const bool ok = ConcludeShm(call.Machine(), point, kValue.field, VmSetPointValue(call.Machine(), point, value));
    Trace(call, ": Write point %d value %g to SHM - %s", point, value, OutcomeText(ok));
    return ok;
}

Bool SetStatus(Call& call, Dint point, Dint status) {
    const bool ok = ConcludeShm(call.Machine(), point, kStatus.field, VmSetPointStatus(call.Machine(), point, status));
    Trace(call, ": Write point %d status 0x%08X to SHM - %s", point, status, OutcomeText(ok));
    return ok;
}

std::tuple<Bool, Lreal> GetRetainedValue(Call& call, Dint point) {
    Lreal value = 0;
    const int flags = VmReadDboperPoint(call.Machine(), point, nullptr, &value);
    const bool ok = ConcludeNvramRead(call.Machine(), point, kValue, flags);
    if (!ok) value = 0;
    Trace(call, ": Read point %d value %g from NVRAM - %s", point, value, OutcomeText(ok));
    return {ok, value};
}

std::tuple<Bool, Dint> GetRetainedStatus(Call& call, Dint point) {
    Dint status = 0;
    const int flags = VmReadDboperPoint(call.Machine(), point, &status, nullptr);
    const bool ok = ConcludeNvramRead(call.Machine(), point, kStatus, flags);
    if (!ok) status = 0;
    Trace(call, ": Read point %d status 0x%08X from NVRAM - %s", point, status, OutcomeText(ok));
    return {ok, status};
}

Bool RetainValue(Call& call, Dint point, Lreal value) {
    const int result = VmWriteDboperPoint(call.Machine(), point, kValue.flag, 0, value);
    const bool ok = ConcludeNvram(call.Machine(), point, kValue, result);
    Trace(call, ": Write point %d value %g to NVRAM - %s", point, value, OutcomeText(ok));
    return ok;
}

Bool RetainStatus(Call& call, Dint point, Dint status) {
    const int result = VmWriteDboperPoint(call.Machine(), point, kStatus.flag, status, 0);
    const bool ok = ConcludeNvram(call.Machine(), point, kStatus, result);
    Trace(call, ": Write point %d status 0x%08X to NVRAM - %s", point, status, OutcomeText(ok));
    return ok;
}

template <const Part& kPart>
Bool ClearRetained(Call& call, Dint point) {
    const bool ok = ConcludeNvram(call.Machine(), point, kPart, VmClearDboperPoint(call.Machine(), point, kPart.flag));
    Trace(call, ": Clear point %d %s in NVRAM - %s", point, kPart.name, OutcomeText(ok));
    return ok;
}

constexpr Function kFunctions[] = {
    Declare<GetField>(Id::PointGetField),
    Declare<GetValue>(Id::PointGetValue),
    Declare<GetStatus>(Id::PointGetStatus),
    Declare<SetValue>(Id::PointSetValue),
    Declare<SetStatus>(Id::PointSetStatus),
    Declare<GetRetainedValue>(Id::NvramGetValue),
    Declare<GetRetainedStatus>(Id::NvramGetStatus),
    Declare<RetainValue>(Id::NvramSetValue),
    Declare<RetainStatus>(Id::NvramSetStatus),
    Declare<ClearRetained<kValue>>(Id::NvramClrValue),
    Declare<ClearRetained<kStatus>>(Id::NvramClrStatus),
};

}  // namespace

std::span<const Function> PointFunctions() {
    return kFunctions;
}

}  // namespace velmora::vm
