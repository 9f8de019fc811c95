// The machine that runs a program's debug image inside the workbench. The program sees none of a node's memory: its
// points live in private tables, its retained values in a private image, and its cycle data in a private work
// header, all held by the debugger. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/point.h"
#include "core/time/time_zone.h"
#include "runtime/plcvm/lib/machine/machine.h"

namespace velmora {

struct DboperHandle;
struct SegmentHeader;

// Record i is the point whose POINT_NO is i; record 0 stays empty.
struct DebugPointTables {
    std::vector<PointRecord> configs;
    std::vector<PointRuntime> values;

    int Count() const { return static_cast<int>(configs.size()); }
};

// Zero-filled records. When memory runs out both tables stay empty and the result is false; nothing is thrown.
bool AllocPointTables(int count, DebugPointTables& tables);
void FreePointTables(DebugPointTables& tables);

// The limits in engineering units that follow from a record's percentages and the cycle size.
void SetDerivedLimits(PointRecord& point, std::int32_t cycleSizeMs);
// Records 1 and above whose POINT_ID is above 0.
void UpdateDerivedLimits(DebugPointTables& tables, std::int32_t cycleSizeMs);

// Sets the library's time zone and floating-point mode for the runs of a debugger, and puts back what the process
// had, so that a compilation in between folds constants as it does outside debugging.
class TVmRunScope {
public:
    explicit TVmRunScope(const std::optional<TzRecord>& zone);
    ~TVmRunScope();
    TVmRunScope(const TVmRunScope&) = delete;
    TVmRunScope& operator=(const TVmRunScope&) = delete;

private:
    TzRecord savedZone_;
    int savedFpeMode_;
};

class TLocalDebugVM {
public:
    // The image is borrowed and must stay where it is while the machine lives. -1 when the library rejects it.
    int LoadImage(std::span<std::byte> image);
    // Binds the host types, point links and timers, and verifies code, variables and arrays. -1 on failure.
    int InitRuntime();
    int Reset();
    // One command in single-step mode, or all up to a stop. Gives the command counter, -1 without a machine.
    std::int32_t Execute(VmRunMode mode);

    void SetProgramName(std::string_view name);
    void SetProgramNo(std::int32_t number);
    void SetPointTables(DebugPointTables& tables);
    void SetDboper(DboperHandle* dboper);
    void SetWorkHeader(SegmentHeader* header);
    void SetRunCount(std::int32_t value);

    // Parsed here once; an empty or invalid text leaves the computer's zone.
    void SetTimeZoneText(std::string_view text);
    const std::optional<TzRecord>& TimeZone() const { return zone_; }

    bool HasMachine() const { return machine_ != nullptr; }
    BoundMachine* Machine() const { return machine_.get(); }
    std::int32_t GetCP() const;
    std::int32_t GetCSP() const;
    std::int32_t GetPSP() const;
    std::int32_t GetFlags() const;
    std::int32_t GetCommandCount() const;
    std::int32_t GetCommandLimit() const;
    std::int32_t GetRunCount() const;
    std::int32_t GetStopReason() const;
    bool IsStopped() const { return GetStopReason() != 0; }
    std::int32_t GetLastError() const;
    std::int32_t GetErrorParam1() const;
    std::int32_t GetErrorParam2() const;
    std::int32_t GetErrorAddr() const;
    std::int32_t GetCodeCount() const;
    std::int32_t GetArrayCount() const;
    std::span<VmCommand> GetCode() const;
    std::span<VmCallStackEntry> GetCallStack() const;
    std::span<VmCell> GetParamStack() const;
    std::span<VmArrayDescriptor> GetArrays() const;
    SegmentHeader* GetWorkHeader() const { return header_; }

private:
    void BeginCycle();

    std::span<std::byte> image_;
    BoundMachinePtr machine_;
    std::string pendingName_;
    std::int32_t pendingNo_ = 0;
    std::optional<TzRecord> zone_;
    SegmentHeader* header_ = nullptr;
    bool cycleDue_ = false;       // the next command at CP 0 begins a cycle
    double cycleStartTimer_ = 0;  // of the high-resolution timer, in ms
};

std::string VmStopReasonText(std::int32_t reason);
// "%s (код %d)" with the code.
std::string VmErrorText(std::int32_t code, bool withCode);

}  // namespace velmora
