#include "desktop/workbench/iec_editor/debug/debug_vm.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>

#include "core/records/segment_header.h"
#include "core/shm/cycle_limits.h"
#include "core/time/date_time.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"
#include "platform/os/ticks.h"
#include "runtime/plcvm/lib/functions/calendar.h"
#include "runtime/plcvm/lib/image/error_texts.h"
#include "runtime/plcvm/lib/interpreter/math_functions.h"

namespace velmora {
namespace {

// Errors are taken from the C runtime's error number while a debugger runs.
constexpr int kDebugFpeMode = 1;

double TimerMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

bool AllocPointTables(int count, DebugPointTables& tables) {
    FreePointTables(tables);
    if (count <= 0) return count == 0;
    try {
        tables.configs.resize(static_cast<std::size_t>(count));
        tables.values.resize(static_cast<std::size_t>(count));
        return true;
    } catch (const std::bad_alloc&) {
        FreePointTables(tables);
        return false;
    }
}

void FreePointTables(DebugPointTables& tables) {
    std::vector<PointRecord>{}.swap(tables.configs);
    std::vector<PointRuntime>{}.swap(tables.values);
}

void SetDerivedLimits(PointRecord& point, std::int32_t cycleSizeMs) {
    const double range = point.euMax - point.euMin;
    if (point.euMax == point.euMin) {
        point.euDeadband = 0;
        point.euGrLimit = 0;
        point.euZoneOb = point.euMin;
        point.euZoneKz = point.euMax;
        return;
    }
    point.euDeadband = std::fabs(range) * point.deadband / 100;
    point.euGrLimit = std::fabs(range) * std::fabs(point.grLimit) * cycleSizeMs / 100000;
    point.euZoneOb = point.euMin - range * point.zoneOb / 100;
    point.euZoneKz = point.euMax + range * point.zoneKz / 100;
}

void UpdateDerivedLimits(DebugPointTables& tables, std::int32_t cycleSizeMs) {
    for (std::size_t i = 1; i < tables.configs.size(); ++i) {
        if (tables.configs[i].pointId > 0) SetDerivedLimits(tables.configs[i], cycleSizeMs);
    }
}

TVmRunScope::TVmRunScope(const std::optional<TzRecord>& zone)
    : savedZone_{VmGetTimeZone()}, savedFpeMode_{VmSetFpemode(kDebugFpeMode)} {
    VmSetTimeZone(zone);
}

TVmRunScope::~TVmRunScope() {
    VmSetTimeZone(savedZone_);
    VmSetFpemode(savedFpeMode_);
}

int TLocalDebugVM::LoadImage(std::span<std::byte> image) {
    image_ = image;
    SetProgramName(pendingName_);
    SetProgramNo(pendingNo_);
    const int result = VmInitMachine(image, machine_);
    if (result == -1) {
        machine_.reset();
        image_ = {};
        return -1;
    }
    Reset();
    return result;
}

int TLocalDebugVM::InitRuntime() {
    if (!machine_) return -1;
    VmInitHostTypes(*machine_);
    VmInitVarLinks(*machine_);
    VmInitTimers(*machine_);
    if (VmVerifyCode(*machine_) == -1 || VmVerifyVars(*machine_) == -1 || VmVerifyArrays(*machine_) == -1) return -1;
    return 0;
}

int TLocalDebugVM::Reset() {
    if (!machine_) return -1;
    VmResetMachine(*machine_);
    cycleDue_ = true;
    return 0;
}

void TLocalDebugVM::BeginCycle() {
    SegmentHeader& header = *header_;
    const double now = TimerMs();
    if (header.cycleNo != 0) {
        header.currentCycleSize = static_cast<std::int32_t>(TicksSince(header.cycleTimer));
        header.cycleTime = now - cycleStartTimer_;
    }
    header.lastCycleStart = header.cycleStart;
    header.lastCycleSize = header.currentCycleSize;
    header.lastCycleTime = header.cycleTime;
    header.cycleNo = NextCycleNo(header.cycleNo);
    header.cycleStart = DtGetUtcTime();
    header.cycleTimer = TickCount();
    header.cycleStamp = now;
    cycleStartTimer_ = now;
}

std::int32_t TLocalDebugVM::Execute(VmRunMode mode) {
    if (!machine_) return -1;
    // Once for each pass from a reset: a step that stops before the first command does not begin the cycle twice.
    if (cycleDue_ && GetCP() == 0 && header_ != nullptr) {
        cycleDue_ = false;
        BeginCycle();
    }
    return VmRunProgram(*machine_, mode);
}

void TLocalDebugVM::SetProgramName(std::string_view name) {
    if (image_.size() < sizeof(SicHeader)) {
        pendingName_ = name;
        return;
    }
    SicHeader& header = *reinterpret_cast<SicHeader*>(image_.data());
    header.name = decltype(header.name){name};
}

void TLocalDebugVM::SetProgramNo(std::int32_t number) {
    if (image_.size() < sizeof(SicHeader)) {
        pendingNo_ = number;
        return;
    }
    reinterpret_cast<SicHeader*>(image_.data())->programNo = number;
}

void TLocalDebugVM::SetPointTables(DebugPointTables& tables) {
    if (machine_) VmSetPointTables(*machine_, tables.configs, tables.values);
}

void TLocalDebugVM::SetDboper(DboperHandle* dboper) {
    if (machine_) VmSetDboper(*machine_, dboper);
}

void TLocalDebugVM::SetWorkHeader(SegmentHeader* header) {
    header_ = header;
    if (machine_) VmSetSegmentHeader(*machine_, header);
}

void TLocalDebugVM::SetRunCount(std::int32_t value) {
    if (machine_) VmGetRegisters(*machine_).runCount = value;
}

void TLocalDebugVM::SetTimeZoneText(std::string_view text) {
    zone_ = text.empty() ? std::nullopt : TzStrToTimeZone(text);
}

std::int32_t TLocalDebugVM::GetCP() const {
    return machine_ ? static_cast<std::int32_t>(VmGetRegisters(*machine_).cp) : 0;
}
std::int32_t TLocalDebugVM::GetCSP() const {
    return machine_ ? static_cast<std::int32_t>(VmGetRegisters(*machine_).csp) : 0;
}
std::int32_t TLocalDebugVM::GetPSP() const {
    return machine_ ? static_cast<std::int32_t>(VmGetRegisters(*machine_).psp) : 0;
}
std::int32_t TLocalDebugVM::GetFlags() const {
    return machine_ ? static_cast<std::int32_t>(VmGetRegisters(*machine_).fr) : 0;
}
std::int32_t TLocalDebugVM::GetCommandCount() const {
    return machine_ ? VmGetRegisters(*machine_).commandCounter : 0;
}
std::int32_t TLocalDebugVM::GetCommandLimit() const {
    return machine_ ? VmGetRegisters(*machine_).commandLimit : 0;
}
std::int32_t TLocalDebugVM::GetRunCount() const {
    return machine_ ? VmGetRegisters(*machine_).runCount : 0;
}
std::int32_t TLocalDebugVM::GetStopReason() const {
    return machine_ ? static_cast<std::int32_t>(VmGetState(*machine_).stopReason) : 0;
}
std::int32_t TLocalDebugVM::GetLastError() const {
    return machine_ ? static_cast<std::int32_t>(VmGetState(*machine_).lastError) : 0;
}
std::int32_t TLocalDebugVM::GetErrorParam1() const {
    return machine_ ? VmGetState(*machine_).errorParam1 : 0;
}
std::int32_t TLocalDebugVM::GetErrorParam2() const {
    return machine_ ? VmGetState(*machine_).errorParam2 : 0;
}
std::int32_t TLocalDebugVM::GetErrorAddr() const {
    return machine_ ? VmGetState(*machine_).errorAddress : -1;
}
std::int32_t TLocalDebugVM::GetCodeCount() const {
    return image_.size() >= sizeof(SicHeader)
               ? static_cast<std::int32_t>(reinterpret_cast<const SicHeader*>(image_.data())->commandCount)
               : 0;
}
std::int32_t TLocalDebugVM::GetArrayCount() const {
    return image_.size() >= sizeof(SicHeader)
               ? static_cast<std::int32_t>(reinterpret_cast<const SicHeader*>(image_.data())->arrayCount)
               : 0;
}
std::span<VmCommand> TLocalDebugVM::GetCode() const {
    return machine_ ? VmGetCode(*machine_) : std::span<VmCommand>{};
}
std::span<VmCallStackEntry> TLocalDebugVM::GetCallStack() const {
    return machine_ ? VmGetCallStack(*machine_) : std::span<VmCallStackEntry>{};
}
std::span<VmCell> TLocalDebugVM::GetParamStack() const {
    return machine_ ? VmGetParamStack(*machine_) : std::span<VmCell>{};
}
std::span<VmArrayDescriptor> TLocalDebugVM::GetArrays() const {
    return machine_ ? VmGetArrays(*machine_) : std::span<VmArrayDescriptor>{};
}

std::string VmStopReasonText(std::int32_t reason) {
    switch (reason) {
        case 0: return "Нет остановки"_cp;
        case 1: return "Код исполнен полностью"_cp;
        case 2: return "Точка останова"_cp;
        case 3: return "Критическая ошибка иполнения"_cp;
        default: return "Неизвестная причина останова"_cp;
    }
}

std::string VmErrorText(std::int32_t code, bool withCode) {
    const std::string text{FindVmErrorText(code).value_or("Неизвестная ошибка"_cp)};
    return withCode ? Format("%s (код %d)"_cp, text, code) : text;
}

}  // namespace velmora
