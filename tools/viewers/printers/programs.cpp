#include "tools/viewers/printers/programs.h"

#include <cstring>

#include "runtime/plcvm/lib/image/disassembler.h"
#include "tools/viewers/printers/common_names.h"

namespace velmora {
namespace {

constexpr CodeName kStateNames[] = {
    {ProgramStateFlags::Stop, "STOP"},         {ProgramStateFlags::NoSic, "NOSIC"},
    {ProgramStateFlags::SicDamaged, "SICDMG"}, {ProgramStateFlags::SicVersion, "SICVER"},
    {ProgramStateFlags::SicError, "SICERR"},   {ProgramStateFlags::Hung, "HUNG"},
    {ProgramStateFlags::Error, "ERROR"},
};
constexpr CodeName kVmStateNames[] = {
    {VmStateFlags::Error, "ERROR"}, {VmStateFlags::LinkDropped, "ELINK"}, {VmStateFlags::HostTypes, "HOST"},
    {VmStateFlags::Links, "LINKS"}, {VmStateFlags::Timers, "TIMERS"},
};
constexpr CodeName kStopReasonNames[] = {
    {VmStopReason::None, "NONE"},
    {VmStopReason::ProgramEnd, "PROGRAM END"},
    {VmStopReason::Breakpoint, "BREAKPOINT"},
    {VmStopReason::CriticalError, "CRITICAL ERROR"},
};
constexpr CodeName kErrorTexts[] = {
    {0, "No error"},
    {2, "Math error"},
    {3, "Division by zero"},
    {4, "Invalid point no"},
    {5, "Invalid point field"},
    {6, "Access to a deleted point"},
    {7, "NVRAM error"},
    {8, "Array index out of bounds"},
    {9, "NVRAM no data"},
    {33, "Invalid parameter"},
    {34, "Result out of range"},
    {101, "No code segment"},
    {102, "No data segment"},
    {103, "Empty data segment"},
    {104, "No arrays segment"},
    {106, "Command limit exeeded"},
    {107, "Unknown command"},
    {108, "Invalid operand type"},
    {109, "Invalid command address"},
    {110, "Invalid var address"},
    {111, "Unknown var type class"},
    {112, "Invalid array address"},
    {113, "Invalid array absolute address"},
    {114, "Invalid array element size"},
    {115, "Invalid array element count"},
    {117, "Arrays size mismatch"},
    {118, "Invalid data segment"},
    {119, "Call stack overflow"},
    {120, "Param stack overflow"},
    {121, "Param stack underflow"},
    {122, "Invalid PUSH var count"},
    {123, "Unknown PUSH var type"},
    {124, "Invalid POP var count"},
    {125, "Unknown POP var type"},
    {126, "Unknown call class"},
    {127, "Unknown call type"},
    {128, "Call function error"},
    {129, "Unknown call function"},
};
constexpr std::int64_t kSegmentCountSize = sizeof(std::int32_t);

// Blocks lie at their offsets only from the end of the header on; an offset before it means none.
bool IsBlockOffset(std::int64_t offset) {
    return offset >= std::int64_t{sizeof(SicHeader)};
}

// A record of the image at that offset, when the image holds all of it.
template <class Record>
std::optional<Record> RecordAt(ByteView image, std::int64_t offset) {
    if (offset < 0 || offset + std::int64_t{sizeof(Record)} > std::ssize(image)) return std::nullopt;
    Record record;
    std::memcpy(&record, image.data() + offset, sizeof(Record));
    return record;
}

std::string ProgramStateText(FlagSet<ProgramStateFlags> state, const Style& style) {
    if (state.Empty() && !style.raw) return "WORK ";
    return FlagsText(state, kStateNames, style);
}

std::string BlockSpan(std::int64_t offset, std::int64_t length) {
    return StrPrintf("%d:%d", static_cast<std::int32_t>(offset), static_cast<std::int32_t>(length));
}

// From one debug block to the next, or to the end of the image for the last.
std::int64_t DebugLength(std::uint32_t offset, std::int64_t next) {
    return offset == 0 ? 0 : next - offset;
}

void PrintHeader(const SicHeader& header, ByteView image, const Style& style) {
    const auto& h = header;
    Print("SIC Label:        %s\n", std::string_view{h.label, sizeof(h.label)});
    Print("SIC Version:      %d\n", h.version);
    Print("Program No:       %d\n", h.programNo);
    Print("Program ID:       %d\n", h.programId);
    Print("Name:             %s\n", h.name);
    Print("Source Version:   %d\n", h.sourceVersion);
    Print("Time Stamp:       %s\n", TimeText(h.timeStamp, style, kSecondsPicture));
    Print("Call Stack Size:  %d\n", h.callStackSize);
    Print("Param Stack Size: %d\n", h.paramStackSize);
    Print("Code Commands:    %d\n", h.commandCount);
    Print("DS Count:         %d\n", h.dsCount);
    Print("DS Vars:          %d\n", h.dsVars);
    Print("Array Count:      %d\n", h.arrayCount);
    Print("Array Vars:       %d\n", h.arrayVars);
    const std::int64_t dsCount = h.dsCount;
    const std::int64_t dsVars = h.dsVars;
    Print("Header Block:     %s\n", BlockSpan(0, sizeof(SicHeader)));
    Print("Machine Block:    %s\n", BlockSpan(h.machineOffset, sizeof(VmMachine)));
    Print("Call Stack:       %s\n", BlockSpan(h.callStackOffset, std::int64_t{h.callStackSize} * 8));
    Print("Param Stack:      %s\n", BlockSpan(h.paramStackOffset, std::int64_t{h.paramStackSize} * 12));
    Print("Code Segment:     %s\n", BlockSpan(h.codeOffset, std::int64_t{h.commandCount} * sizeof(VmCommand)));
    Print("DS Table:         %s\n", BlockSpan(h.dsTableOffset, dsCount * kSegmentCountSize));
    Print("DS Block:         %s\n",
          BlockSpan(h.dsBlockOffset, dsCount * kSegmentCountSize + dsVars * sizeof(VmVarDescriptor)));
    Print("Arrays Block:     %s\n", BlockSpan(h.arraysOffset, std::int64_t{h.arrayCount} * sizeof(VmArrayDescriptor)));
    Print("State Block:      %s\n", BlockSpan(h.stateOffset, sizeof(VmStateBlock)));
    Print("DS Vars Block:    %s\n", BlockSpan(h.dsVarsOffset, dsVars * sizeof(VmCell)));
    Print("Array Vars Block: %s\n", BlockSpan(h.arrayVarsOffset, std::int64_t{h.arrayVars} * sizeof(VmCell)));
    Print("Replicate Block:  %s\n", BlockSpan(h.replicateOffset, h.replicateSize));
    Print("Debug Units Info: %s\n", BlockSpan(h.debugUnitsOffset, DebugLength(h.debugUnitsOffset, h.debugExecOffset)));
    Print("Debug Exec Info:  %s\n", BlockSpan(h.debugExecOffset, DebugLength(h.debugExecOffset, h.debugVarsOffset)));
    Print("Debug Vars Info:  %s\n", BlockSpan(h.debugVarsOffset, DebugLength(h.debugVarsOffset, h.debugRttiOffset)));
    Print("Debug RTTI:       %s\n", BlockSpan(h.debugRttiOffset, DebugLength(h.debugRttiOffset, std::ssize(image))));
}

// A block is shown only when it ends before the image does.
template <class Block>
std::optional<Block> BlockAt(ByteView image, std::uint32_t offset) {
    if (!IsBlockOffset(offset) || std::int64_t{offset} + std::int64_t{sizeof(Block)} >= std::ssize(image)) {
        return std::nullopt;
    }
    return RecordAt<Block>(image, offset);
}

void PrintMachine(const SicHeader& header, ByteView image) {
    const std::optional<VmMachine> machine = BlockAt<VmMachine>(image, header.machineOffset);
    if (!machine) {
        LogPrint(kLogError, "Machine block is outsize of SIC.\n");
        return;
    }
    Print("Command Limit:    %d\n", machine->commandLimit);
    Print("Command Counter:  %d\n", machine->commandCounter);
    Print("Timer Counter:    %d\n", machine->timerCounter);
    Print("Run Count:        %d\n", machine->runCount);
    Print("Sys CP:           %05d\n", machine->cp);
    Print("Sys CSP           %d\n", machine->csp);
    Print("Sys PSP           %d\n", machine->psp);
    Print("Sys FR:           0x%08X\n", Underlying(machine->fr));
    Print("Sys DS:           %d\n", machine->ds);
}

void PrintState(const SicHeader& header, ByteView image, const Style& style) {
    const std::optional<VmStateBlock> state = BlockAt<VmStateBlock>(image, header.stateOffset);
    if (!state) {
        Print("State block is outsize of SIC.\n");
        return;
    }
    Print("State Flags:      %s\n",
          FlagsText(static_cast<std::uint16_t>(state->flags.Bits()), kVmStateNames, style, HexWidth::Short));
    Print("Last Error:       %s\n", PaddedEnumText(state->lastError, kErrorTexts, style));
    Print("Error Addr:       %05d\n", state->errorAddress);
    Print("Error Param 1:    %d\n", state->errorParam1);
    Print("Error Param 2:    %d\n", state->errorParam2);
    Print("Stop Reason:      %s\n", PaddedEnumText(state->stopReason, kStopReasonNames, style));
}

}  // namespace

void PrintProgram(int number, const ProgramRecord& program, const Style& style) {
    Print("Program No:       %d %s\n", number, EmptyMark(program.programNo != 0));
    Print("Program ID:       %d\n", program.programId);
    Print("IDNO:             %d\n", program.idno);
    Print("IDBLOB:           %d\n", program.idblob);
    Print("Flags:            %s\n", FlagsText(program.flags, kDisabledFlagNames, style, HexWidth::Short));
    Print("Name:             %s\n", program.programName);
    Print("Description:      %s\n", program.description);
    Print("Exec. Index:      %d\n", program.execIndex);
    Print("SIC Size:         %d %s\n", program.sicSize, UnitText("bytes", style));
    Print("SIC CRC32:        0x%08X\n", program.sicCrc32);
}

void PrintProgramState(const ProgramRuntime& state, const Style& style) {
    Print("Status:           %s\n", ProgramStateText(state.state, style));
    Print("Exec. Count:      %d\n", state.runCount);
    Print("Exec. Time:       %0.3f %s\n", double{state.runTime}, UnitText("ms", style));
    Print("Exec. Commands:   %d\n", state.commandCount);
}

void PrintProgramReportHeading() {
    Print("  NO   ID NAME                 SIZE  INDEX      TIME  COMMANDS  STATE\n");
}

void PrintProgramReportLine(int number, const ProgramRecord& program, const ProgramRuntime& state, const Style& style) {
    const bool works = !program.flags.Has(ProgramFlags::Disabled) && !state.state.Has(ProgramStateFlags::Stop);
    std::string_view shown;
    if (program.programNo != 0) shown = style.raw ? (works ? "1 " : "0 ") : (works ? "WORK" : "STOP");
    Print("%4d %4d %-16s %8d %6d %9.3f %9d %6s\n", number, program.programId, program.programName.View().substr(0, 16),
          program.sicSize, program.execIndex, double{state.runTime}, state.commandCount, shown);
}

void PrintImageInfo(ByteView image, const Style& style) {
    const std::optional<SicHeader> header = RecordAt<SicHeader>(image, 0);
    if (!header) {
        LogPrint(kLogError, "SIC size is too small.\n");
        return;
    }
    PrintHeader(*header, image, style);
    PrintMachine(*header, image);
    PrintState(*header, image, style);
}

void PrintImageCode(ByteView image) {
    const std::optional<SicHeader> header = RecordAt<SicHeader>(image, 0);
    const std::int64_t end = header ? std::int64_t{header->codeOffset} + header->commandCount * sizeof(VmCommand) : 0;
    if (!header || !IsBlockOffset(header->codeOffset) || end > std::ssize(image)) {
        LogPrint(kLogError, "Code block is outsize of SIC.\n");
        return;
    }
    for (std::uint32_t i = 0; i < header->commandCount; ++i) {
        const auto command = RecordAt<VmCommand>(image, header->codeOffset + std::int64_t{i} * sizeof(VmCommand));
        Print("%05u: %s\n", i, VmCmdToStr(*command));
    }
}

void PrintImageData(ByteView image) {
    const std::optional<SicHeader> header = RecordAt<SicHeader>(image, 0);
    const std::int64_t blockEnd = header ? std::int64_t{header->dsBlockOffset} + header->dsCount * kSegmentCountSize +
                                               std::int64_t{header->dsVars} * sizeof(VmVarDescriptor)
                                         : 0;
    if (!header || !IsBlockOffset(header->dsBlockOffset) || blockEnd > std::ssize(image)) {
        LogPrint(kLogError, "Data Segment block is outsize of SIC.\n");
        return;
    }
    std::int64_t segmentAt = header->dsBlockOffset;
    std::int64_t cellsAt = header->dsVarsOffset;
    for (std::uint32_t segment = 0; segment < header->dsCount; ++segment) {
        const std::int64_t count = RecordAt<std::int32_t>(image, segmentAt).value_or(-1);
        if (count == 0) {
            LogPrintf(kLogError, "Data Segment %d is empty.\n", segment);
            return;
        }
        const std::int64_t descriptorsAt = segmentAt + kSegmentCountSize;
        const std::int64_t segmentEnd = descriptorsAt + count * std::int64_t{sizeof(VmVarDescriptor)};
        if (count < 0 || segmentEnd > std::ssize(image)) {
            LogPrintf(kLogError, "Data Segment %d is outsize of SIC.\n", segment);
            return;
        }
        const std::int64_t cellsEnd = cellsAt + count * std::int64_t{sizeof(VmCell)};
        if (!IsBlockOffset(header->dsVarsOffset) || cellsEnd > std::ssize(image)) {
            LogPrintf(kLogError, "Data Segment %d vars is outsize of SIC.\n", segment);
            return;
        }
        PrintSeparator();
        for (std::int64_t var = 0; var < count; ++var) {
            const auto descriptor = RecordAt<VmVarDescriptor>(image, descriptorsAt + var * sizeof(VmVarDescriptor));
            const auto cell = RecordAt<VmCell>(image, cellsAt + var * std::int64_t{sizeof(VmCell)});
            Print("%s: %s\n", VmVarAddrToStr(segment, static_cast<std::uint32_t>(var)),
                  VmValueToStr(*cell, TBasicType{descriptor->type}));
        }
        segmentAt = segmentEnd;
        cellsAt = cellsEnd;
    }
    PrintSeparator();
    Print("Found %d data segment(s).\n", header->dsCount);
}

}  // namespace velmora
