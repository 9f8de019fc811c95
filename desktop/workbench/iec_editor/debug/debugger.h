// The debugger of one program in the workbench: a private copy of the program's debug image on a TLocalDebugVM,
// whole cycles, steps by command or by source position, breakpoints, the call and parameter stacks, and the
// notifications through which every window and frame of the program follows it. Main thread only.
//
//     TDebugger debugger;
//     debugger.SetNotifyId(GetDebugNotifyCenter().NewLinkId());
//     debugger.PreparePointTables(maxRows);          // then fill debugger.PointTables()
//     debugger.LoadProgram(image, "Main", programNo);
//     debugger.Run();                                // one cycle, or up to a breakpoint
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/segment_header.h"
#include "core/retention/dboper.h"
#include "desktop/iec/compiler/core/debugger_count.h"
#include "desktop/iec/compiler/core/exec_info.h"
#include "desktop/iec/model/language/enumerations.h"
#include "desktop/iec/model/storage/debug_types.h"
#include "desktop/workbench/iec_editor/debug/debug_vm.h"
#include "platform/os/bytes.h"

namespace velmora {

enum class TDebuggerState : std::uint8_t {
    Created = 0,
    Running = 1,        // the window's timer runs a cycle on every tick
    StopRequested = 2,  // the next tick pauses
    Paused = 3,
    SteppedIn = 4,
    SteppedOver = 5,
    AtBreakpoint = 6,
};

// The codes that the debug notification centre carries for a debugger.
enum class DebugNotifyCode : int {
    Refresh = 1,
    BreakpointSet = 3,
    BreakpointRemoved = 4,  // argument -1: all of them
    BreakpointEnabled = 5,
    ShowBreakpoint = 6,
    ShowCallStackEntry = 7,
    Started = 8,
    Finished = 10,
    Restarting = 11,
    Executing = 12,
    ShowCommand = 13,
    ValueChanged = 14,
};

// "Недопустимый индекс (%d)" for an index or key that has no entry.
const TExecEntry& ExecEntryAt(const TExecInfo& info, int index);
int IndexOfKey(const TExecInfo& info, std::int32_t key);
int IndexOfKeyAtLeast(const TExecInfo& info, std::int32_t key);
int IndexOfAddress(const TExecInfo& info, std::int32_t address);
bool GetBreakpoint(const TExecInfo& info, std::int32_t key);
// Turning the flag on clears the reserved flag.
void SetBreakpoint(TExecInfo& info, std::int32_t key, bool value);

// One unit of the image: the program, or a function or function block that it calls.
struct TDebuggerItem {
    std::int32_t unitId = 0;  // 0 for a library unit
    std::string name;
    IecLangType language = IecLangType::None;
    std::int32_t firstAddress = 0;
    std::int32_t commandCount = 0;
    TExecInfo execInfo;
    int currentIndex = -1;  // where execution stands
    int viewIndex = -1;     // shown for another reason, such as a call-stack line

    bool Contains(std::int32_t address) const {
        return address >= firstAddress && address - firstAddress < commandCount;
    }
    int EntryOfAddress(std::int32_t address) const;
    bool IsCurrent(std::int32_t key) const;
    bool IsViewed(std::int32_t key) const;
    void SetPosition(int index) {
        currentIndex = index;
        viewIndex = -1;
    }

    std::vector<std::int32_t> entryOfCommand;  // by address - firstAddress, the first entry that covers it
};

struct TDebugBreakpoint {
    std::string unitName;
    int entryIndex = -1;
    std::int32_t address = 0;
    std::uint16_t savedWord = 0;
    bool enabled = true;
};

struct TDebugVarName {
    std::string name;
    IecTypeNo typeNo = kNoType;
    TTypeClass typeClass = tcNone;
};
using TSegmentNames = std::vector<TDebugVarName>;

// A data segment's cells, and their names from the image.
struct TDebugSegment {
    std::span<const VmCell> cells;
    const TSegmentNames* names = nullptr;
};

// A line of the call or parameter stack, and what the line stands for.
struct TDebugStackLine {
    std::string text;
    std::int32_t object = 0;
};

class TDebugger {
public:
    // The stream is not a debug image, or the machine will not take it.
    class Error : public std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    TDebugger();
    ~TDebugger();
    TDebugger(const TDebugger&) = delete;
    TDebugger& operator=(const TDebugger&) = delete;

    static int GetDebuggerCount() { return TDebuggerPresence::GetDebuggerCount(); }

    // Set up before LoadProgram.
    void SetNotifyId(int id) { notifyId_ = id; }
    int NotifyId() const { return notifyId_; }
    void SetCycleLimit(std::int32_t value) { cycleLimit_ = value; }
    std::int32_t CycleLimit() const { return cycleLimit_; }
    void SetCycleSizeValue(std::int32_t ms) { header_.cycleSize = ms; }
    void SetCycleSize(std::int32_t ms);
    std::int32_t CycleSize() const { return header_.cycleSize; }
    void SetImageStamp(std::int32_t stamp) { imageStamp_ = stamp; }
    std::int32_t ImageStamp() const { return imageStamp_; }
    void SetTimeZoneText(std::string text) { timeZoneText_ = std::move(text); }
    const std::string& TimeZoneText() const { return timeZoneText_; }
    // Called with true before commands run and with false after them, for a busy cursor.
    void SetBusyHandler(std::function<void(bool busy)> handler) { busy_ = std::move(handler); }

    // The tables hold points 1 to maxRows; made anew, zero-filled, when their size differs. False when they cannot
    // be allocated.
    bool PreparePointTables(int maxRows);
    DebugPointTables& PointTables() { return points_; }
    // A private retained-point image with a slot for every point of the tables, under a new name; 0, or the error
    // number and nothing created.
    int CreateRetention();
    bool HasRetention() const { return retention_.type != DboperType::None; }
    DboperHandle& Retention() { return retention_; }

    // Throws Error; nothing is kept after a failure.
    void LoadProgram(ByteView image, std::string_view programName, std::int32_t programNo);
    void Clear();

    void Run();
    void StepInCommand();
    void StepOverCommand();
    void StepInLine();
    void StepOverLine();
    void Stop();

    TDebuggerState State() const { return state_; }
    void SetState(TDebuggerState value);
    bool Positioned() const { return positioned_; }
    bool IsAtBreakpoint() const;
    // After a critical error: state 3, the warning shown, and true.
    bool CheckCriticalError();
    // Shows the warning of a critical error; a window sets its box here.
    void SetWarningHandler(std::function<void(const std::string&)> handler) { warn_ = std::move(handler); }

    // Arms the command with Arm. Nothing for an address outside the code or any unit; one record per address.
    void AddBreakpoint(std::int32_t address, bool arm);
    void RemoveBreakpoint(std::int32_t address);
    void ClearBreakpoints();
    const TDebugBreakpoint* FindBreakpoint(std::int32_t address) const;
    bool HasBreakpoint(std::int32_t address) const { return IndexOfBreakpoint(address) >= 0; }
    int IndexOfBreakpoint(std::int32_t address) const;
    void ArmBreakpoint(std::int32_t address, bool arm);
    const std::vector<TDebugBreakpoint>& Breakpoints() const { return breakpoints_; }

    std::vector<TDebuggerItem>& Units() { return units_; }
    const std::vector<TDebuggerItem>& Units() const { return units_; }
    TDebuggerItem* FindUnitByAddr(std::int32_t address);
    TDebuggerItem* FindUnitById(std::int32_t id);
    TDebuggerItem* FindCurrentUnit();
    // True when both the unit id and the entry index are found.
    bool GetCurrentPosition(std::int32_t& unitId, int& entryIndex);
    void SetExecPosition(const TExecInfo* info, int index);

    std::vector<TDebugStackLine> GetCallStack() const;
    std::vector<TDebugStackLine> GetParamStack() const;
    bool GetGlobalSegment(TDebugSegment& segment) const;
    bool GetLocalSegment(TDebugSegment& segment) const;
    const std::vector<TSegmentNames>& SegmentNames() const { return segmentNames_; }
    const std::vector<TDebugTypeRecord>& Types() const { return types_; }

    std::int32_t GetRunCount() const { return host_ ? host_->GetRunCount() : 0; }
    void SetRunCount(std::int32_t value);
    TLocalDebugVM* Host() const { return host_.get(); }
    const SegmentHeader& WorkHeader() const { return header_; }

private:
    void Notify(DebugNotifyCode code, bool refresh = true);
    template <class Commands>
    void Busy(Commands commands);
    // A step by commands from where the machine stands, ending in `state`; before anything stands, a reset.
    template <class Commands>
    void Step(TDebuggerState state, Commands commands);
    void ResetProgram(TDebuggerState newState);
    void Execute(VmRunMode mode);
    void ExecuteCommand(bool skipBreakpoint);
    void ResetRunCountForLimit();
    void CheckCycleLimit();
    std::int64_t CurrentPositionKey();
    void ReadDebugBlocks(ByteView image, const SicHeader& header);

    TDebuggerPresence presence_;
    std::unique_ptr<TLocalDebugVM> host_;
    Bytes image_;
    std::vector<TDebuggerItem> units_;  // in code order
    std::vector<TSegmentNames> segmentNames_;
    std::vector<TDebugBreakpoint> breakpoints_;
    std::vector<TDebugTypeRecord> types_;
    bool positioned_ = false;
    TDebuggerState state_ = TDebuggerState::Created;
    int notifyId_ = 0;
    std::int32_t cycleLimit_ = 0;
    std::int32_t imageStamp_ = 0;
    DebugPointTables points_;
    DboperHandle retention_;
    SegmentHeader header_{};
    std::string timeZoneText_;
    std::function<void(bool)> busy_;
    std::function<void(const std::string&)> warn_;
};

// The text of variable `index` of a segment. RawTemps shows a temporary ("%R_") as every type would read it;
// ShowTimer marks a running TIME.
std::string VarValueText(const TDebugSegment& segment, const TDebugger& debugger, int index, bool rawTemps,
                         bool showTimer);
std::string ArrayValueText(const TDebugger& debugger, std::int32_t arrayNo, bool showTimer);

}  // namespace velmora
