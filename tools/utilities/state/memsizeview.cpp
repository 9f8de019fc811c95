// memsizeview: how much shared memory a runtime takes, for the running one or for limits typed in.
#include "core/console/prompts.h"
#include "core/queues/link_queues.h"
#include "tools/viewers/frame/viewer.h"

namespace velmora {
namespace {

constexpr ToolHelp kHelp{
    .letters = "A:slmvO",
    .title = "Velmora-4 Runtime SHM size viewer.",
    .usage =
        "Usage: memsizeview [-A number] [-s] [-l] [-m] [-v] [-O]\n"
        "Options:\n"
        "  -A number  Set Runtime administrator ID. Skip to autodetect.\n"
        "  -s         Print SHM size (default option).\n"
        "  -l         Print configuration limits.\n"
        "  -m         Print SHM map.\n"
        "  -v         Print SHM version.\n"
        "  -O         Offline mode using manually entered limits.\n",
};

// The letters add up, so that two of them may ask for a third printout or for none.
enum Printout : int { kSizes = 1, kLimits = 2, kMap = 3, kVersion = 4 };

constexpr FlagSet<TableFlags> kAllConfigTables{0x73FBC};
constexpr FlagSet<TableFlags> kAllBlobTables{0x700};
constexpr FlagSet<TableFlags> kAllRuntimeTables{0x20124};
constexpr std::int64_t kMegabyte = 1024 * 1024;
constexpr int kTaskIoRecordSize = 108;  // each task's conversion record of a point, and its link
constexpr int kDboperHeadRecords = 8;
constexpr int kDboperRecordSize = 20;

struct Options {
    int admId = kAnyAdministrator;
    int printout = 0;
    bool offline = false;
};

Options ReadOptions(Words words) {
    Options options;
    ToolOptions line{words, kHelp};
    while (const int letter = line.Next()) {
        switch (letter) {
            case 'A': options.admId = line.Number(1); break;
            case 's': options.printout |= kSizes; break;
            case 'l': options.printout |= kLimits; break;
            case 'm': options.printout |= kMap; break;
            case 'v': options.printout |= kVersion; break;
            case 'O': options.offline = true; break;
            default: line.RefuseOption();
        }
    }
    if (options.printout == 0) options.printout = kSizes;
    return options;
}

struct Prompt {
    std::string_view text;
    std::int32_t SegmentHeader::*field = nullptr;
    std::int32_t TableCapacities::*capacity = nullptr;
    std::int32_t fallback;
    std::int32_t unit = 1;
};

constexpr Prompt kPrompts[] = {
    {"Enter Count Nodes [32]: ", nullptr, &TableCapacities::nodes, 32},
    {"Enter Count Tasks [512]: ", nullptr, &TableCapacities::tasks, 512},
    {"Enter Count Points [500]: ", nullptr, &TableCapacities::points, 500},
    {"Enter Count Devices [1000]: ", nullptr, &TableCapacities::devices, 1000},
    {"Enter Count Status Bits [34]: ", nullptr, &TableCapacities::statusBits, 34},
    {"Enter Count Programs (1000): ", nullptr, &TableCapacities::programs, 1000},
    {"Enter Count Schemes [1000]: ", nullptr, &TableCapacities::schemes, 1000},
    {"Enter Count Media Files [1000]: ", nullptr, &TableCapacities::media, 1000},
    {"Enter Count Aggregates [1000]: ", nullptr, &TableCapacities::aggregates, 1000},
    {"Enter Count Archives [64]: ", nullptr, &TableCapacities::archives, 64},
    {"Enter Count Users [100]: ", nullptr, &TableCapacities::users, 100},
    {"Enter Count Severities (34): ", nullptr, &TableCapacities::severities, 34},
    {"Enter Count Events [100]: ", nullptr, &TableCapacities::events, 100},
    {"Enter Count Event Conditions [500]: ", nullptr, &TableCapacities::conditions, 500},
    {"Enter Size Programs, Mbyte [2]: ", &SegmentHeader::programBlobSize, nullptr, 2, kMegabyte},
    {"Enter Size Schemes, Mbyte [4]: ", &SegmentHeader::schemeBlobSize, nullptr, 4, kMegabyte},
    {"Enter Size Media Files, Mbyte [4]: ", &SegmentHeader::mediaBlobSize, nullptr, 4, kMegabyte},
    {"Enter Cycle Size [500]: ", &SegmentHeader::cycleSize, nullptr, 500},
};

SegmentHeader AskForLimits() {
    SegmentHeader header;
    header.version = kShmVersion;
    for (const Prompt& prompt : kPrompts) {
        Print(RuntimeFormat{prompt.text});
        FlushOutput();
        const auto answer = static_cast<std::int32_t>(std::int64_t{scan_int32(prompt.fallback)} * prompt.unit);
        if (prompt.capacity) header.capacity.*prompt.capacity = answer;
        if (prompt.field) header.*prompt.field = answer;
    }
    return header;
}

SegmentHeader Shaped(SegmentHeader header, SegmentType type) {
    header.type = type;
    header.cfgTables = kAllConfigTables;
    header.blobTables = kAllBlobTables;
    header.varTables = type == SegmentType::Work ? kAllRuntimeTables : FlagSet<TableFlags>{};
    header.idxTables = type == SegmentType::Conf ? kAllConfigTables : FlagSet<TableFlags>{};
    return header;
}

void PrintSizes(SegmentHeader header) {
    TablePointers tables;
    tables.header = &header;
    const std::int64_t work = ShmGetSize(Shaped(header, SegmentType::Work));
    const std::int64_t conf = ShmGetSize(Shaped(header, SegmentType::Conf));
    const std::int64_t points = LinkGetPointsQueueSize(tables);
    const std::int64_t history = LinkGetHistoryQueueSize(tables);
    const std::int64_t taskIo = std::int64_t{header.capacity.points} * kTaskIoRecordSize;
    const std::int64_t total = work + conf + points + history + taskIo;
    PrintSeparator();
    Print("Work SHM Size:    %d (%d MB)\n", work, work / kMegabyte);
    Print("Conf SHM Size:    %d (%d MB)\n", conf, conf / kMegabyte);
    Print("Dboper SHM Size:  %d \n", (std::int64_t{header.capacity.points} + kDboperHeadRecords) * kDboperRecordSize);
    Print("POINTS Queue:     %d (%d MB)\n", points, points / kMegabyte);
    Print("HISTORY Queue:    %d\n", history);
    Print("Tasks I/O Data:   %d\n", taskIo);
    Print("Total Size:       %u (%u MB)\n", static_cast<std::uint32_t>(total),
          static_cast<std::uint32_t>(total / kMegabyte));
    PrintSeparator();
}

void PrintLimits(const SegmentHeader& header) {
    const TableCapacities& c = header.capacity;
    PrintSeparator();
    Print("Count Nodes:       %d\n", c.nodes - 1);
    Print("Count Tasks:       %d\n", c.tasks - 1);
    Print("Count Points:      %d\n", c.points - 1);
    Print("Count Devices:     %d\n", c.devices - 1);
    Print("Count Status Bits: %d\n", c.statusBits - 1);
    Print("Count Programs:    %d\n", c.programs - 1);
    Print("Count Schemes:     %d\n", c.schemes - 1);
    Print("Count Media Files: %d\n", c.media - 1);
    Print("Count Aggregates:  %d\n", c.aggregates - 1);
    Print("Count Archives:    %d\n", c.archives - 1);
    Print("Count Users:       %d\n", c.users - 1);
    Print("Count Severities:  %d\n", c.severities - 1);
    Print("Count Events:      %d\n", c.events - 1);
    Print("Count Conditions:  %d\n", c.conditions - 1);
    Print("Blobs Programs:    %d bytes\n", header.programBlobSize);
    Print("Blobs Schemes:     %d bytes\n", header.schemeBlobSize);
    Print("Blobs Media Files: %d bytes\n", header.mediaBlobSize);
    PrintSeparator();
}

// Only the addresses are computed: the header stands alone, and nothing behind it is read.
class MapPrinter {
public:
    explicit MapPrinter(SegmentHeader& header) : header_{header} {}

    void Line(std::string_view name, const void* part, std::int64_t size, std::int64_t record, std::int64_t count) {
        const std::int64_t offset = part ? static_cast<const std::byte*>(part) - Base() : 0;
        Print("%-17s%9d %9d %9d %9d\n", name, offset, size, record, count);
    }

    template <class Record>
    void Table(std::string_view name, std::span<Record> records) {
        Line(name, records.data(), std::ssize(records) * sizeof(Record), sizeof(Record), std::ssize(records));
    }

    void Blob(std::string_view name, const BmArea* area, std::int32_t size) { Line(name, area, size, size, 1); }

private:
    const std::byte* Base() const { return reinterpret_cast<const std::byte*>(&header_); }

    SegmentHeader& header_;
};

void PrintMap(const SegmentHeader& limits) {
    SegmentHeader header = Shaped(limits, SegmentType::Work);
    TablePointers t;
    if (!ShmGetPointers(header, t)) return;
    MapPrinter map{header};
    Print("TABLE               OFFSET      SIZE    RECORD     COUNT\n");
    map.Line("HEAD", &header, sizeof(SegmentHeader), sizeof(SegmentHeader), 1);
    map.Table("NODE_CFG", t.nodes);
    map.Table("TASK_CFG", t.tasks);
    map.Table("POINT_CFG", t.points);
    map.Table("DEVICE_CFG", t.devices);
    map.Table("STATUS_CFG", t.statusBits);
    map.Table("PROGRAM_CFG", t.programs);
    map.Table("SCHEME_CFG", t.schemes);
    map.Table("MEDIA_CFG", t.media);
    map.Table("AGGR_CFG", t.aggregates);
    map.Table("ARCHIVE_CFG", t.archives);
    map.Table("USER_CFG", t.users);
    map.Table("SEVERITY_CFG", t.severities);
    map.Table("EVENT_CFG", t.events);
    map.Table("CONDITION_CFG", t.conditions);
    map.Blob("PROGRAM_BLOB", t.programBlobs, header.programBlobSize);
    map.Blob("SCHEME_BLOB", t.schemeBlobs, header.schemeBlobSize);
    map.Blob("MEDIA_BLOB", t.mediaBlobs, header.mediaBlobSize);
    map.Line("DIAG", t.diagnostic, sizeof(NodeDiagnostic), sizeof(NodeDiagnostic), 1);
    map.Table("TASK_VAR", t.taskRuntime);
    map.Table("POINT_VAR", t.pointRuntime);
    map.Table("PROGRAM_VAR", t.programRuntime);
    map.Table("EVENT_VAR", t.eventRuntime);
}

void PrintVersion() {
    PrintSeparator();
    Print("SHM version:      %d\n", kShmVersion);
    PrintSeparator();
}

void PrintChosen(int printout, const SegmentHeader& header) {
    switch (printout) {
        case kSizes: PrintSizes(header); break;
        case kLimits: PrintLimits(header); break;
        case kMap: PrintMap(header); break;
        case kVersion: PrintVersion(); break;
        default: break;
    }
}

}  // namespace

int MemSizeViewMain(Words words) {
    const Options options = ReadOptions(words);
    if (options.offline) {
        PrintChosen(options.printout, AskForLimits());
        return EXIT_SUCCESS;
    }
    ViewerOptions attach;
    attach.admId = options.admId;
    const Viewer viewer{attach};
    PrintChosen(options.printout, *viewer.shm.header);
    return EXIT_SUCCESS;
}

}  // namespace velmora
