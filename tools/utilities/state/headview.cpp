// headview: the header of a runtime's segment, with how full each table is and the state of the work cycle.
#include "core/format/formats.h"
#include "core/system/processes.h"
#include "tools/viewers/frame/selection.h"

namespace velmora {
namespace {

constexpr ToolHelp kHelp{
    .letters = "A:cUNC",
    .title = "Velmora-4 Runtime SHM header viewer.",
    .usage =
        "Usage: headview [-A number] [-c] [-U] [-N] [-C]\n"
        "Options:\n"
        "  -A number  Set Runtime administrator ID. Skip to autodetect.\n"
        "  -c         Print cycle information and exit.\n"
        "  -U         Display time as UTC time. Default is project time.\n"
        "  -N         Display a numerical field values as is without interpretation.\n"
        "  -C         Use Conf SHM to operate on instead of Work SHM.\n",
};

constexpr CodeName kSegmentTypeNames[] = {{SegmentType::Work, "WORK"}, {SegmentType::Conf, "CONF"}};
constexpr CodeName kTableNames[] = {
    {TableFlags::Nodes, "NODES"},
    {TableFlags::Tasks, "TASKS"},
    {TableFlags::Points, "POINTS"},
    {TableFlags::Devices, "DEVICES"},
    {TableFlags::StatusBits, "STATUS_BITS"},
    {TableFlags::Programs, "PROGRAMS"},
    {TableFlags::Schemes, "SCHEMES"},
    {TableFlags::TimeZone, "TIME_ZONE"},
    {TableFlags::Media, "MEDIA"},
    {TableFlags::Aggregates, "AGGR"},
    {TableFlags::Archives, "ARCHIVE"},
    {TableFlags::Users, "USER"},
    {TableFlags::Severities, "SEVERITY"},
    {TableFlags::Events, "EVENT"},
    {TableFlags::Conditions, "CONDITION"},
};
constexpr CodeName kCycleStateNames[] = {
    {CycleState::Work, "WORK"},
    {CycleState::Pause, "PAUSE"},
    {CycleState::Config, "CONFIG"},
    {CycleState::Stop, "STOP"},
};
constexpr CodeName kHintFlagNames[] = {{0, "OFF"}, {1, "ON"}};
constexpr std::string_view kUpTimePicture = "d \"days\" hh:mm:ss";

struct Options : ViewerOptions {
    bool cycle = false;
};

Options ReadOptions(Words words) {
    Options options;
    ToolOptions line{words, kHelp};
    while (const int letter = line.Next()) {
        if (letter == 'c') {
            options.cycle = true;
        } else {
            options.Take(letter, line);
        }
    }
    return options;
}

std::string TablesText(FlagSet<TableFlags> tables, const Style& style) {
    return FlagsText(tables, kTableNames, style);
}

// Slot 0 of a table is never used, so it counts neither as used nor as room.
template <class Record>
std::string FillText(std::span<Record> records) {
    const TableView table{records};
    int used = 0;
    for (int number = 1; number < table.Capacity(); ++number) used += table.InUse(number) ? 1 : 0;
    return StrPrintf("%d/%d", used, std::max(table.Capacity() - 1, 0));
}

std::string BlobFillText(const BmArea* area, std::int32_t size, const Style& style) {
    return StrPrintf("%d/%d %s", area ? area->usedEnd : 0, size, UnitText("bytes", style));
}

void PrintCounts(const TablePointers& shm) {
    Print("Count Nodes:       %s\n", FillText(shm.nodes));
    Print("Count Tasks:       %s\n", FillText(shm.tasks));
    Print("Count Points:      %s\n", FillText(shm.points));
    Print("Count Devices:     %s \n", FillText(shm.devices));
    Print("Count Status Bits: %s \n", FillText(shm.statusBits));
    Print("Count Programs:    %s\n", FillText(shm.programs));
    Print("Count Schemes:     %s\n", FillText(shm.schemes));
    Print("Count Media Files: %s\n", FillText(shm.media));
    Print("Count Aggregates:  %s\n", FillText(shm.aggregates));
    Print("Count Archives:    %s\n", FillText(shm.archives));
    Print("Count Users:       %s\n", FillText(shm.users));
    Print("Count Severities:  %s\n", FillText(shm.severities));
    Print("Count Events:      %s\n", FillText(shm.events));
    Print("Count Conditions:  %s\n", FillText(shm.conditions));
}

void PrintIdnos(const SegmentHeader& header) {
    const auto idno = [&](TableFlags table) { return header.idno[TableNumber(table)]; };
    Print("IDNO Nodes:        %d\n", idno(TableFlags::Nodes));
    Print("IDNO Tasks:        %d\n", idno(TableFlags::Tasks));
    Print("IDNO Points:       %d\n", idno(TableFlags::Points));
    Print("IDNO Devices:      %d\n", idno(TableFlags::Devices));
    Print("IDNO Status Bits:  %d\n", idno(TableFlags::StatusBits));
    Print("IDNO Programs:     %d\n", idno(TableFlags::Programs));
    Print("IDNO Schemes:      %d\n", idno(TableFlags::Schemes));
    Print("IDNO Aggregates:   %d\n", idno(TableFlags::Aggregates));
    Print("IDNO Archives:     %d\n", idno(TableFlags::Archives));
    Print("IDNO Users:        %d\n", idno(TableFlags::Users));
    Print("IDNO Severities:   %d\n", idno(TableFlags::Severities));
    Print("IDNO Events:       %d\n", idno(TableFlags::Events));
    Print("IDNO Conditions:   %d\n", idno(TableFlags::Conditions));
    Print("IDNO Time Zone:    %d\n", idno(TableFlags::TimeZone));
}

void PrintHeader(const Viewer& viewer) {
    const SegmentHeader& h = *viewer.shm.header;
    const Style& style = viewer.style;
    const std::string_view ms = UnitText("ms", style);
    Print("SHM Version:       %d\n", h.version);
    Print("SHM Type:          %s\n", EnumText(h.type, kSegmentTypeNames, style));
    Print("SHM Size:          %d %s\n", viewer.shm.section.size, UnitText("bytes", style));
    Print("CFG Tables:        %s\n", TablesText(h.cfgTables, style));
    Print("BLOB Tables:       %s\n", TablesText(h.blobTables, style));
    Print("VAR Tables:        %s\n", TablesText(h.varTables, style));
    Print("IDX Tables:        %s\n", TablesText(h.idxTables, style));
    PrintCounts(viewer.shm);
    Print("Blobs Programs:    %s\n", BlobFillText(viewer.shm.programBlobs, h.programBlobSize, style));
    Print("Blobs Schemes:     %s\n", BlobFillText(viewer.shm.schemeBlobs, h.schemeBlobSize, style));
    Print("Blobs Media Files: %s\n", BlobFillText(viewer.shm.mediaBlobs, h.mediaBlobSize, style));
    Print("Last Apply GUID:   %s\n", h.lastApplyGuid);
    Print("Last Apply Tables: %s\n", TablesText(h.lastApplyTables, style));
    PrintIdnos(h);
    Print("Project GUID:      %s\n", h.projectGuid);
    Print("Node ID:           %d\n", h.nodeId);
    Print("Node No:           %d\n", h.nodeNo);
    Print("Node CPU:          %c\n", h.nodeCpu != 0 ? 'A' : 'B');
    Print("Time Zone:         %s\n", h.timeZone);
    Print("Cycle Size:        %d %s\n", h.cycleSize, ms);
    Print("Start Time:        %s\n", TimeText(h.startTime, style, kSecondsPicture));
    Print("Up Time:           %s\n", FmtTimeToStr(kUpTimePicture, h.upTime));
    Print("Last Cycle Start:  %s\n", TimeText(h.lastCycleStart, style));
    Print("Last Cycle Time:   %.3f %s\n", double{h.lastCycleTime}, ms);
    Print("Last Cycle Size:   %d %s\n", h.lastCycleSize, ms);
    Print("Cycle No:          %d\n", h.cycleNo);
    Print("Cycle Start:       %s\n", TimeText(h.cycleStart, style));
    Print("Cycle Time:        %.3f %s\n", double{h.cycleTime}, ms);
    Print("Cycle State:       %s\n", EnumText(h.cycleState, kCycleStateNames, style));
}

void PrintCycle(const Viewer& viewer) {
    const SegmentHeader& h = *viewer.shm.header;
    const Style& style = viewer.style;
    const std::string_view ms = UnitText("ms", style);
    Print("Cycle No:          %d\n", h.cycleNo);
    Print("Cycle Start:       %s\n", TimeText(h.cycleStart, style));
    Print("Cycle Delay:       %d %s\n", h.cycleDelay, ms);
    Print("Cycle Time:        %.3f %s\n", double{h.cycleTime}, ms);
    Print("Cycle State:       %s\n", EnumText(h.cycleState, kCycleStateNames, style));
    Print("Cycle Timer:       %d\n", h.cycleTimer);
    Print("Clock Counter:     %d\n", SysGetClockCounter());
    Print("Clock Inc:         %d %s\n", h.clockInc, ms);
    Print("Hint Timer:        %d %s\n", h.hintTimer, ms);
    Print("Hint Flags:        %s\n", EnumText(h.hintFlag, kHintFlagNames, style));
    Print("Task Index:        %d\n", h.taskIndex);
}

}  // namespace

int HeadViewMain(Words words) {
    const Options options = ReadOptions(words);
    const Viewer viewer{options};
    PrintSeparator();
    if (options.cycle) {
        PrintCycle(viewer);
    } else {
        PrintHeader(viewer);
    }
    PrintSeparator();
    return EXIT_SUCCESS;
}

}  // namespace velmora
