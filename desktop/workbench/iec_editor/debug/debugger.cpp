#include "desktop/workbench/iec_editor/debug/debugger.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "desktop/iec/compiler/commands/listing.h"
#include "desktop/iec/compiler/image/debug_blocks.h"
#include "desktop/iec/model/editing/notifications.h"
#include "desktop/iec/model/language/type_numbers.h"
#include "desktop/iec/model/values/value_text.h"
#include "platform/base/format.h"
#include "platform/base/guid.h"
#include "platform/os/cp1251.h"
#include "runtime/plcvm/lib/image/opcodes.h"

namespace velmora {
namespace {

const std::string kBadImage = "Недопустимый формат SIC потока"_cp;
const std::string kNoMachine = "Ошибка инициализации виртуальной машины"_cp;
const std::string kUnknown = "(unknown)";

constexpr std::int32_t kNoPosition = -1;
constexpr std::int64_t kSummaryElements = 256;
constexpr std::size_t kSummaryLength = 1000;
constexpr std::uint32_t kEndOfCode = 0xFFFF'FFFF;

// The calls of a user's function or block, which a SET_DS before them has given a frame; library calls have none.
bool IsUserCall(const VmCommand& command) {
    if (command.Opcode() != VmOpcode::Call) return false;
    const std::uint32_t kind = command.src1.Get<VmCallTarget>().kind.word & 0xFFFF;
    return kind == VmCallKind::Of(VmCallClass::Stack, VmCallType::Function).word ||
           kind == VmCallKind::Of(VmCallClass::Segment, VmCallType::Function).word;
}

[[noreturn]] void IndexError(int index) {
    throw std::out_of_range(Format("Недопустимый индекс (%d)"_cp, index));
}

// A count read from the image that cannot be larger than what is left of it.
std::size_t CheckedCount(ByteReader& in, std::size_t recordSize) {
    const std::uint32_t count = in.U32Le();
    if (!in.Ok() || (recordSize > 0 && count > in.Remaining() / recordSize)) throw TDebugger::Error{kBadImage};
    return count;
}

ByteReader BlockAt(ByteView image, std::uint32_t offset) {
    if (offset < sizeof(SicHeader) || offset >= image.size()) throw TDebugger::Error{kBadImage};
    return ByteReader{image.subspan(offset)};
}

}  // namespace

const TExecEntry& ExecEntryAt(const TExecInfo& info, int index) {
    if (index < 0 || index >= static_cast<int>(info.entries.size())) IndexError(index);
    return info.entries[static_cast<std::size_t>(index)];
}

int IndexOfKey(const TExecInfo& info, std::int32_t key) {
    const auto found = std::ranges::find(info.entries, key, &TExecEntry::sourcePos);
    return found == info.entries.end() ? -1 : static_cast<int>(found - info.entries.begin());
}

int IndexOfKeyAtLeast(const TExecInfo& info, std::int32_t key) {
    const auto found = std::ranges::find_if(info.entries, [key](const TExecEntry& e) { return e.sourcePos >= key; });
    return found == info.entries.end() ? -1 : static_cast<int>(found - info.entries.begin());
}

int IndexOfAddress(const TExecInfo& info, std::int32_t address) {
    const auto found = std::ranges::find_if(info.entries, [address](const TExecEntry& e) {
        return address >= e.firstAddress && address - e.firstAddress < e.count;
    });
    return found == info.entries.end() ? -1 : static_cast<int>(found - info.entries.begin());
}

bool GetBreakpoint(const TExecInfo& info, std::int32_t key) {
    const int index = IndexOfKey(info, key);
    if (index < 0) IndexError(key);
    return info.entries[static_cast<std::size_t>(index)].breakpoint;
}

void SetBreakpoint(TExecInfo& info, std::int32_t key, bool value) {
    const int index = IndexOfKey(info, key);
    if (index < 0) IndexError(key);
    TExecEntry& entry = info.entries[static_cast<std::size_t>(index)];
    if (entry.breakpoint == value) return;
    entry.breakpoint = value;
    if (value) entry.reserved = false;
}

int TDebuggerItem::EntryOfAddress(std::int32_t address) const {
    if (!Contains(address)) return -1;
    const auto offset = static_cast<std::size_t>(address - firstAddress);
    return offset < entryOfCommand.size() ? entryOfCommand[offset] : IndexOfAddress(execInfo, address);
}

bool TDebuggerItem::IsCurrent(std::int32_t key) const {
    return currentIndex >= 0 && currentIndex < static_cast<int>(execInfo.entries.size()) &&
           execInfo.entries[static_cast<std::size_t>(currentIndex)].sourcePos == key;
}

bool TDebuggerItem::IsViewed(std::int32_t key) const {
    return viewIndex >= 0 && viewIndex < static_cast<int>(execInfo.entries.size()) &&
           execInfo.entries[static_cast<std::size_t>(viewIndex)].sourcePos == key;
}

TDebugger::TDebugger() = default;

TDebugger::~TDebugger() {
    Clear();
    host_.reset();
    FreePointTables(points_);
    if (HasRetention()) DboperClose(retention_);
}

bool TDebugger::PreparePointTables(int maxRows) {
    const int count = std::max(maxRows, 0) + 1;
    if (points_.Count() == count) return true;
    return AllocPointTables(count, points_);
}

int TDebugger::CreateRetention() {
    if (HasRetention()) return 0;
    std::string guid = GUIDToString(CreateGUID());
    std::erase_if(guid, [](char c) { return c == '-' || c == '{' || c == '}'; });
    // Slot 0 holds no point, so the highest point number needs one slot more than there are points.
    if (DboperCreate(DboperType::Shm, "dboper_" + guid, points_.Count(), retention_) < 0) {
        const int error = errno != 0 ? errno : EINVAL;
        retention_ = {};
        return error;
    }
    return 0;
}

void TDebugger::LoadProgram(ByteView image, std::string_view programName, std::int32_t programNo) {
    if (image.empty()) throw Error{kBadImage};
    Clear();
    Bytes copy(image.begin(), image.end());
    auto host = std::make_unique<TLocalDebugVM>();
    host->SetProgramName(programName);
    host->SetProgramNo(programNo);
    if (host->LoadImage(copy) == -1) throw Error{kNoMachine};
    host->SetPointTables(points_);
    host->SetDboper(HasRetention() ? &retention_ : nullptr);
    host->SetWorkHeader(&header_);
    if (host->InitRuntime() == -1) throw Error{kNoMachine};
    SicHeader header;
    std::memcpy(&header, copy.data(), sizeof(header));
    ReadDebugBlocks(copy, header);
    // The copy's buffer does not move when the vector is moved, so the machine stays bound to it.
    image_ = std::move(copy);
    host_ = std::move(host);
}

void TDebugger::ReadDebugBlocks(ByteView image, const SicHeader& header) {
    std::vector<TDebuggerItem> units;
    ByteReader in = BlockAt(image, header.debugUnitsOffset);
    units.resize(CheckedCount(in, sizeof(SicUnitRecord)));
    for (TDebuggerItem& unit : units) {
        const auto record = in.Read<SicUnitRecord>();
        unit.unitId = record.unitId;
        unit.name = record.name.View();
        unit.language = record.language;
        unit.firstAddress = record.codeBase;
    }
    in = BlockAt(image, header.debugExecOffset);
    const std::size_t infos = CheckedCount(in, sizeof(std::uint32_t));
    for (std::size_t i = 0; i < infos; ++i) {
        std::vector<TExecEntry> entries(CheckedCount(in, sizeof(SicExecRecord)));
        for (TExecEntry& entry : entries) {
            const auto record = in.Read<SicExecRecord>();
            entry = {record.sourcePos, record.firstAddress, record.count, record.flags[0] != 0, record.flags[1] != 0};
        }
        if (i < units.size()) units[i].execInfo.entries = std::move(entries);
    }
    const auto commandCount = static_cast<std::int32_t>(header.commandCount);
    for (std::size_t i = 0; i < units.size(); ++i) {
        TDebuggerItem& unit = units[i];
        const std::int32_t next = i + 1 < units.size() ? units[i + 1].firstAddress : commandCount;
        unit.commandCount = std::max(next - unit.firstAddress, 0);
        if (unit.firstAddress < 0 || unit.firstAddress > commandCount) throw Error{kBadImage};
        // The first entry that covers each command, so that a step finds its position at once.
        unit.entryOfCommand.assign(static_cast<std::size_t>(unit.commandCount), -1);
        for (int e = static_cast<int>(unit.execInfo.entries.size()) - 1; e >= 0; --e) {
            const TExecEntry& entry = unit.execInfo.entries[static_cast<std::size_t>(e)];
            const std::int32_t from = std::max(entry.firstAddress, unit.firstAddress);
            const std::int32_t to = std::min<std::int64_t>(std::int64_t{entry.firstAddress} + entry.count,
                                                           std::int64_t{unit.firstAddress} + unit.commandCount);
            for (std::int32_t a = from; a < to; ++a)
                unit.entryOfCommand[static_cast<std::size_t>(a - unit.firstAddress)] = e;
        }
    }

    std::vector<TSegmentNames> names;
    in = BlockAt(image, header.debugVarsOffset);
    names.resize(CheckedCount(in, sizeof(std::uint32_t)));
    for (TSegmentNames& segment : names) {
        segment.resize(CheckedCount(in, sizeof(SicVarRecord)));
        for (TDebugVarName& name : segment) {
            const auto record = in.Read<SicVarRecord>();
            name = {std::string{record.name.View()}, record.typeNo, record.typeClass};
        }
    }

    std::vector<TDebugTypeRecord> types;
    in = BlockAt(image, header.debugRttiOffset);
    types.resize(CheckedCount(in, 10));
    for (TDebugTypeRecord& type : types) {
        type.typeNo = in.U16Le();
        const std::uint32_t length = in.U32Le();
        if (length > 63) throw Error{kBadImage};
        type.name = in.Text(length);
        type.kind = static_cast<TTypeClass>(in.U32Le());
        if (type.kind == tcEnum) {
            type.valueNames.resize(CheckedCount(in, sizeof(SicEnumValueName)));
            for (std::string& value : type.valueNames) value = in.Read<SicEnumValueName>().View();
        } else if (type.kind == tcSubrange) {
            type.low = in.I32Le();
            type.high = in.I32Le();
        }
    }
    if (!in.Ok()) throw Error{kBadImage};

    units_ = std::move(units);
    segmentNames_ = std::move(names);
    types_ = std::move(types);
}

void TDebugger::Clear() {
    ClearBreakpoints();
    units_.clear();
    segmentNames_.clear();
    types_.clear();
    host_.reset();
    image_.clear();
    positioned_ = false;
}

void TDebugger::Notify(DebugNotifyCode code, bool refresh) {
    if (refresh) positioned_ = host_ && host_->GetCP() != kNoPosition;
    GetDebugNotifyCenter().Notify(notifyId_, static_cast<int>(code), 0);
}

template <class Commands>
void TDebugger::Busy(Commands commands) {
    struct Cursor {
        const std::function<void(bool)>& busy;
        explicit Cursor(const std::function<void(bool)>& handler) : busy{handler} {
            if (busy) busy(true);
        }
        ~Cursor() {
            if (busy) busy(false);
        }
    } cursor{busy_};
    const TVmRunScope scope{host_->TimeZone()};
    commands();
}

void TDebugger::SetState(TDebuggerState value) {
    state_ = IsAtBreakpoint() ? TDebuggerState::AtBreakpoint : value;
}

bool TDebugger::IsAtBreakpoint() const {
    return host_ && host_->GetStopReason() == static_cast<std::int32_t>(VmStopReason::Breakpoint);
}

bool TDebugger::CheckCriticalError() {
    if (!host_ || host_->GetStopReason() != static_cast<std::int32_t>(VmStopReason::CriticalError)) return false;
    state_ = TDebuggerState::Paused;
    if (warn_) warn_("Программа остановлена из-за критической ошибки. Дальнейшее исполнение программы невозможно."_cp);
    return true;
}

void TDebugger::ResetProgram(TDebuggerState newState) {
    Notify(DebugNotifyCode::Restarting);
    host_->Reset();
    host_->SetTimeZoneText(timeZoneText_);
    if (newState != TDebuggerState::Created) {
        ResetRunCountForLimit();
        SetState(newState);
    }
}

void TDebugger::ResetRunCountForLimit() {
    if (cycleLimit_ > 0 && host_->GetRunCount() >= cycleLimit_) host_->SetRunCount(0);
}

void TDebugger::CheckCycleLimit() {
    if (cycleLimit_ > 0 && host_->GetRunCount() >= cycleLimit_) state_ = TDebuggerState::StopRequested;
}

void TDebugger::Execute(VmRunMode mode) {
    // The machine counts a new cycle whenever it starts with its command counter at 0, also when it then stops on
    // a breakpoint before the first command; that stop and the run that leaves it are one cycle.
    const bool cycleStart = host_->GetCommandCount() == 0;
    const std::int32_t runs = host_->GetRunCount();
    host_->Execute(mode);
    if (cycleStart && host_->GetCommandCount() == 0 && IsAtBreakpoint()) host_->SetRunCount(runs);
}

void TDebugger::ExecuteCommand(bool skipBreakpoint) {
    const auto cp = static_cast<std::uint32_t>(host_->GetCP());
    const std::span<VmCommand> code = host_->GetCode();
    if (skipBreakpoint && cp < code.size() && code[cp].HasBreakpoint()) {
        VmSetBreakpoint(*host_->Machine(), cp, false);
        Execute(VmRunMode::SingleStep);
        VmSetBreakpoint(*host_->Machine(), cp, true);
    } else {
        Execute(VmRunMode::SingleStep);
    }
}

void TDebugger::Run() {
    if (!host_) return;
    bool stoppedAtFirst = false;
    if (!positioned_) {
        ResetProgram(TDebuggerState::Created);
        const std::span<VmCommand> code = host_->GetCode();
        if (!code.empty() && code.front().HasBreakpoint()) {
            // Stops before the first command, so a Run from the start halts on a breakpoint there.
            state_ = TDebuggerState::AtBreakpoint;
            Busy([&] { ExecuteCommand(false); });
            stoppedAtFirst = true;
        }
    }
    Notify(DebugNotifyCode::Executing);
    if (CheckCriticalError()) return;
    // Also a run that halts on the first command starts counting anew once the limit has been reached, or the
    // check below would turn that halt into a stop request.
    ResetRunCountForLimit();
    if (!stoppedAtFirst) {
        Busy([&] {
            // Leaves a breakpoint that the run starts on, then runs freely to the next stop.
            ExecuteCommand(true);
            if (!host_->IsStopped()) Execute(VmRunMode::Free);
        });
    }
    if (!CheckCriticalError()) SetState(TDebuggerState::Running);
    CheckCycleLimit();
    Notify(DebugNotifyCode::Refresh);
}

template <class Commands>
void TDebugger::Step(TDebuggerState state, Commands commands) {
    if (!host_) return;
    if (positioned_) {
        Notify(DebugNotifyCode::Executing);
        if (CheckCriticalError()) return;
        Busy(commands);
        if (!CheckCriticalError()) SetState(state);
    } else {
        // Nothing stands yet: the step only places the machine on the first command.
        ResetProgram(state);
    }
    Notify(DebugNotifyCode::Refresh);
}

void TDebugger::StepInCommand() {
    Step(TDebuggerState::SteppedIn, [&] { ExecuteCommand(true); });
}

void TDebugger::StepOverCommand() {
    Step(TDebuggerState::SteppedOver, [&] {
        const auto cp = static_cast<std::uint32_t>(host_->GetCP());
        const std::span<VmCommand> code = host_->GetCode();
        const bool setDs = cp < code.size() && code[cp].Opcode() == VmOpcode::SetDs;
        if (setDs) {
            ExecuteCommand(true);
            return;
        }
        // Compared without sign: at the outermost level D is the largest value, and one command is done.
        std::uint32_t depth = static_cast<std::uint32_t>(host_->GetCSP());
        if (cp < code.size() && IsUserCall(code[cp])) --depth;
        const auto csp = [&] { return static_cast<std::uint32_t>(host_->GetCSP()); };
        bool first = true;
        if (state_ == TDebuggerState::AtBreakpoint) {
            do {
                ExecuteCommand(std::exchange(first, false));
            } while (!host_->IsStopped() && csp() > depth);
        } else {
            while (!host_->IsStopped()) {
                ExecuteCommand(std::exchange(first, false));
                if (csp() <= depth) break;
            }
        }
    });
}

std::int64_t TDebugger::CurrentPositionKey() {
    // A unit's index and its entry in one number: a step only asks whether the position has changed.
    const TDebuggerItem* const unit = FindUnitByAddr(host_->GetCP());
    if (unit == nullptr) return -1;
    return (static_cast<std::int64_t>(unit - units_.data()) << 32) +
           static_cast<std::uint32_t>(unit->EntryOfAddress(host_->GetCP()));
}

void TDebugger::StepInLine() {
    Step(TDebuggerState::SteppedIn, [&] {
        const std::int64_t start = CurrentPositionKey();
        bool first = true;
        do {
            ExecuteCommand(std::exchange(first, false));
        } while (!host_->IsStopped() && CurrentPositionKey() == start);
    });
}

void TDebugger::StepOverLine() {
    Step(TDebuggerState::SteppedOver, [&] {
        const auto depth = static_cast<std::uint32_t>(host_->GetCSP());
        const std::int64_t start = CurrentPositionKey();
        const auto inside = [&] {
            return static_cast<std::uint32_t>(host_->GetCSP()) > depth || CurrentPositionKey() == start;
        };
        bool first = true;
        if (state_ == TDebuggerState::AtBreakpoint) ExecuteCommand(std::exchange(first, false));
        while (!host_->IsStopped() && inside()) ExecuteCommand(std::exchange(first, false));
    });
}

void TDebugger::Stop() {
    state_ = TDebuggerState::StopRequested;
    Notify(DebugNotifyCode::Refresh);
}

void TDebugger::SetCycleSize(std::int32_t ms) {
    header_.cycleSize = ms;
    UpdateDerivedLimits(points_, ms);
    Notify(DebugNotifyCode::Refresh, false);
}

void TDebugger::SetRunCount(std::int32_t value) {
    if (host_) host_->SetRunCount(value);
}

void TDebugger::AddBreakpoint(std::int32_t address, bool arm) {
    if (!host_ || address < 0 || address >= host_->GetCodeCount()) return;
    TDebuggerItem* const unit = FindUnitByAddr(address);
    if (unit == nullptr) return;
    const VmCommand& command = host_->GetCode()[static_cast<std::size_t>(address)];
    breakpoints_.push_back(
        {unit->name, unit->EntryOfAddress(address), address, static_cast<std::uint16_t>(command.opcodeWord), true});
    if (arm) VmSetBreakpoint(*host_->Machine(), static_cast<std::uint32_t>(address), true);
}

void TDebugger::RemoveBreakpoint(std::int32_t address) {
    const int index = IndexOfBreakpoint(address);
    if (index < 0) return;
    const TDebugBreakpoint record = breakpoints_[static_cast<std::size_t>(index)];
    breakpoints_.erase(breakpoints_.begin() + index);
    if (!host_) return;
    host_->GetCode()[static_cast<std::size_t>(address)].opcodeWord = record.savedWord;
    VmSetBreakpoint(*host_->Machine(), static_cast<std::uint32_t>(address), false);
}

void TDebugger::ClearBreakpoints() {
    while (!breakpoints_.empty()) RemoveBreakpoint(breakpoints_.back().address);
}

int TDebugger::IndexOfBreakpoint(std::int32_t address) const {
    const auto found = std::ranges::find(breakpoints_, address, &TDebugBreakpoint::address);
    return found == breakpoints_.end() ? -1 : static_cast<int>(found - breakpoints_.begin());
}

const TDebugBreakpoint* TDebugger::FindBreakpoint(std::int32_t address) const {
    const int index = IndexOfBreakpoint(address);
    return index < 0 ? nullptr : &breakpoints_[static_cast<std::size_t>(index)];
}

void TDebugger::ArmBreakpoint(std::int32_t address, bool arm) {
    if (host_ && HasBreakpoint(address)) VmSetBreakpoint(*host_->Machine(), static_cast<std::uint32_t>(address), arm);
}

TDebuggerItem* TDebugger::FindUnitByAddr(std::int32_t address) {
    // Units lie back to back in code order, so only the last one that begins at or before the address can hold it.
    const auto after = std::ranges::upper_bound(units_, address, {}, &TDebuggerItem::firstAddress);
    if (after == units_.begin()) return nullptr;
    TDebuggerItem& unit = *std::prev(after);
    return unit.Contains(address) ? &unit : nullptr;
}

TDebuggerItem* TDebugger::FindUnitById(std::int32_t id) {
    const auto found = std::ranges::find(units_, id, &TDebuggerItem::unitId);
    return found == units_.end() ? nullptr : &*found;
}

TDebuggerItem* TDebugger::FindCurrentUnit() {
    return host_ ? FindUnitByAddr(host_->GetCP()) : nullptr;
}

bool TDebugger::GetCurrentPosition(std::int32_t& unitId, int& entryIndex) {
    unitId = -1;
    entryIndex = -1;
    TDebuggerItem* const unit = FindCurrentUnit();
    if (!host_ || host_->GetCP() == kNoPosition || unit == nullptr) return false;
    unitId = unit->unitId;
    entryIndex = unit->EntryOfAddress(host_->GetCP());
    return unitId >= 0 && entryIndex >= 0;
}

void TDebugger::SetExecPosition(const TExecInfo* info, int index) {
    for (TDebuggerItem& unit : units_) {
        unit.currentIndex = &unit.execInfo == info ? index : -1;
        unit.viewIndex = -1;
    }
}

std::vector<TDebugStackLine> TDebugger::GetCallStack() const {
    std::vector<TDebugStackLine> lines;
    if (!positioned_ || !host_) return lines;
    // The program itself, the outermost level, reads MAIN; the image names it after the program.
    const auto nameOf = [this](std::int32_t address) {
        const TDebuggerItem* const unit = const_cast<TDebugger*>(this)->FindUnitByAddr(address);
        return unit == nullptr || unit->name.empty() || unit == &units_.front() ? std::string{"MAIN"} : unit->name;
    };
    const std::span<VmCallStackEntry> stack = host_->GetCallStack();
    const auto depth = std::min<std::size_t>(static_cast<std::uint32_t>(host_->GetCSP()), stack.size());
    for (std::size_t i = 0; i < depth; ++i) {
        const auto address = static_cast<std::int32_t>(stack[i].returnAddress);
        if (address > 0) lines.push_back({nameOf(address), address});
    }
    lines.push_back({nameOf(host_->GetCP()), host_->GetCP()});
    return lines;
}

std::vector<TDebugStackLine> TDebugger::GetParamStack() const {
    std::vector<TDebugStackLine> lines;
    if (!host_) return lines;
    const std::span<VmCell> stack = host_->GetParamStack();
    const auto depth = std::min<std::size_t>(static_cast<std::uint32_t>(host_->GetPSP()), stack.size());
    for (std::size_t i = 0; i < depth; ++i) {
        const VmCell& cell = stack[i];
        const auto state = static_cast<std::uint8_t>(cell.state);
        std::string text = state == 1   ? ValueAsAllTypesToStr(cell)
                           : state == 4 ? AddrOperandToStr(cell)
                                        : OperandToStr(cell, state);
        lines.push_back({std::move(text), state});
    }
    return lines;
}

bool TDebugger::GetGlobalSegment(TDebugSegment& segment) const {
    segment = {};
    if (!host_ || segmentNames_.empty()) return false;
    segment = {VmGetSegmentCells(*host_->Machine(), 0), &segmentNames_[0]};
    return !segment.cells.empty();
}

bool TDebugger::GetLocalSegment(TDebugSegment& segment) const {
    segment = {};
    if (!host_) return false;
    const std::optional<std::uint32_t> local = VmGetLocalSegment(*host_->Machine());
    if (!local || *local >= segmentNames_.size()) return false;
    segment = {VmGetSegmentCells(*host_->Machine(), *local), &segmentNames_[*local]};
    return !segment.cells.empty();
}

std::string ArrayValueText(const TDebugger& debugger, std::int32_t arrayNo, bool showTimer) {
    const TLocalDebugVM* const host = debugger.Host();
    if (host == nullptr || arrayNo < 0) return kUnknown;
    const std::span<VmArrayDescriptor> arrays = host->GetArrays();
    if (static_cast<std::size_t>(arrayNo) >= arrays.size()) return kUnknown;
    const VmArrayDescriptor& array = arrays[static_cast<std::size_t>(arrayNo)];
    TArrayShape shape;
    shape.dimCount = static_cast<int>(std::clamp<std::uint32_t>(array.dimensions, 1, kVmMaxDimensions));
    for (int d = 0; d < shape.dimCount; ++d) {
        const std::int64_t count = std::int64_t{array.bounds[d].high} - array.bounds[d].low + 1;
        shape.dims[static_cast<std::size_t>(d)] = {
            array.bounds[d].low,
            static_cast<std::int32_t>(std::max<std::int64_t>(std::min<std::int64_t>(count, INT32_MAX), 0))};
    }
    const std::span<VmCell> cells = VmGetArrayCells(*host->Machine(), static_cast<std::uint32_t>(arrayNo));
    // A summary is read on every repaint: it shows the first elements only, as the shape's leading part.
    bool cut = false;
    std::int64_t inner = 1;
    for (int d = shape.dimCount - 1; d > 0; --d) inner *= shape.dims[static_cast<std::size_t>(d)].count;
    for (int d = 0; d < shape.dimCount; ++d) {
        std::int32_t& count = shape.dims[static_cast<std::size_t>(d)].count;
        if (inner <= kSummaryElements) {
            const auto fits = static_cast<std::int32_t>(std::max<std::int64_t>(kSummaryElements / inner, 1));
            cut = cut || count > fits;
            count = std::min(count, fits);
            break;
        }
        cut = cut || count > 1;
        count = std::min(count, 1);
        inner /= std::max(shape.dims[static_cast<std::size_t>(d + 1)].count, 1);
    }
    try {
        std::string text = ArrayValuesToStr(shape, static_cast<IecTypeNo>(array.elementType), cells, showTimer);
        if (text.size() > kSummaryLength) {
            text.resize(kSummaryLength);
            cut = true;
        }
        return cut ? text + "..." : text;
    } catch (const std::exception&) {
        return kUnknown;
    }
}

std::string VarValueText(const TDebugSegment& segment, const TDebugger& debugger, int index, bool rawTemps,
                         bool showTimer) {
    if (segment.names == nullptr || segment.cells.empty()) return {};
    if (index < 0 || static_cast<std::size_t>(index) >= segment.names->size() ||
        static_cast<std::size_t>(index) >= segment.cells.size())
        return kUnknown;
    const TDebugVarName& name = (*segment.names)[static_cast<std::size_t>(index)];
    const VmCell& cell = segment.cells[static_cast<std::size_t>(index)];
    if (rawTemps && name.name.find("%R_") != std::string::npos) return ValueAsAllTypesToStr(cell);
    const TDebugTypeRecord* const type = FindRttiType(debugger.Types(), name.typeNo);
    if (type == nullptr) return kUnknown;
    switch (name.typeClass) {
        case tcBasic: {
            if (name.typeNo > 255 || !IsSupportedType(name.typeNo)) return kUnknown;
            std::string text = TypedValueToStr(name.typeNo, cell);
            if (name.typeNo == kTimeType && cell.TimerRunning() && showTimer) text += " (TIMER_ON)";
            return text;
        }
        case tcEnum: return RttiEnumValueName(type, cell).value_or(kUnknown);
        case tcSubrange: {
            const auto value = cell.Get<std::int32_t>();
            std::string text = std::to_string(value);
            if (value < type->low || value > type->high) text += " (вне диапазона)"_cp;
            return text;
        }
        case tcArray: {
            if (debugger.Host() == nullptr || debugger.Host()->GetArrayCount() <= 0 ||
                segment.cells.size() <= kVmArrayBaseVar)
                return kUnknown;
            std::int32_t number = 0;
            std::memcpy(&number, cell.value + 4, sizeof(number));
            return ArrayValueText(debugger, segment.cells[kVmArrayBaseVar].Get<std::int32_t>() + number, showTimer);
        }
        default: return kUnknown;
    }
}

}  // namespace velmora
