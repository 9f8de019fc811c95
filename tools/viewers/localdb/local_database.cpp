#include "tools/viewers/localdb/local_database.h"

#include <cstring>

#include "core/digest/crc.h"
#include "core/records/dboper_image.h"
#include "platform/os/cp1251.h"
#include "runtime/admin/dbsave/format.h"
#include "tools/viewers/printers/devices.h"
#include "tools/viewers/printers/events.h"
#include "tools/viewers/printers/points.h"
#include "tools/viewers/printers/programs.h"
#include "tools/viewers/printers/project_tables.h"
#include "tools/viewers/printers/tasks.h"

namespace velmora {
namespace {

constexpr ToolHelp kHelp{
    .letters = "HMt:r:UNX",
    .title = "Velmora-4 Runtime local database viewer.",
    .usage =
        "Usage: localdbbrowse [-H] [-M] [-t table] [-r row] [-U] [-N] [-X] file\n"
        "Options:\n"
        "  -H         Print file header and exit.\n"
        "  -M         Print table map and exit (dbsave file only).\n"
        "  -t table   Print data of specified table (dbsave file only).\n"
        "  -r row     Print data of specified record.\n"
        "  -U         Display time as UTC time. Default is project time.\n"
        "  -N         Display a numerical field values as is without interpretation.\n"
        "  -X         Display INT point values as HEX.\n"
        "  file       Full path and name of dbsave or dboper file to operate on.\n"
        "\n"
        "Dbsave tables and its aliases:\n"
        "\n"
        "2 = CFG_POINTS   7 = CFG_STATUS_BITS  11 = CFG_AGGRS     16 = CFG_SEVERITY\n"
        "3 = CFG_NODES    8 = CFG_PROGRAMS     12 = CFG_ARCHIVES  17 = CFG_EVENTS\n"
        "4 = CFG_DEVICES  9 = CFG_SCHEMES      13 = CFG_USERS     \n"
        "5 = CFG_TASKS    10 = CFG_MEDIA       14 = CFG_GROUPS\n",
};

constexpr std::size_t kMaxFileName = 279;
constexpr int kFirstTable = 1;
constexpr int kLastTable = 31;
constexpr int kGroupsTable = 14;
constexpr std::int64_t kFirstTableOffset = sizeof(DbsaveHead);
constexpr std::int64_t kDboperHeadRecords = sizeof(DboperHeader) / sizeof(DboperRecord);

constexpr CodeName kTableNames[] = {
    {2, "CFG_POINTS"},      {3, "CFG_NODES"},     {4, "CFG_DEVICES"},     {5, "CFG_TASKS"},
    {7, "CFG_STATUS_BITS"}, {8, "CFG_PROGRAMS"},  {9, "CFG_SCHEMES"},     {10, "CFG_MEDIA"},
    {11, "CFG_AGGRS"},      {12, "CFG_ARCHIVES"}, {13, "CFG_USERS"},      {kGroupsTable, "CFG_GROUPS"},
    {16, "CFG_SEVERITY"},   {17, "CFG_EVENTS"},   {18, "CFG_CONDITIONS"},
};

using RecordPrinter = void (*)(int number, ByteView record, const Style& style);

template <class Record, void (*PrintRecord)(int, const Record&, const Style&)>
void PrintAs(int number, ByteView bytes, const Style& style) {
    alignas(8) Record record;  // as a table in a segment would hold it
    std::memcpy(&record, bytes.data(), sizeof(Record));
    PrintRecord(number, record, style);
}

struct TablePrinter {
    int number;
    std::size_t recordSize;  // 0: any, for a table whose records print as nothing
    RecordPrinter print;

    bool Fits(std::int32_t size) const { return recordSize == 0 ? size > 0 : std::cmp_equal(size, recordSize); }
};

constexpr TablePrinter kPrinters[] = {
    {2, sizeof(PointRecord), PrintAs<PointRecord, PrintPoint>},
    {3, sizeof(NodeRecord), PrintAs<NodeRecord, PrintNode>},
    {4, sizeof(DeviceRecord), PrintAs<DeviceRecord, PrintDevice>},
    {5, sizeof(TaskRecord), PrintAs<TaskRecord, PrintTask>},
    {7, sizeof(StatusBitRecord), PrintAs<StatusBitRecord, PrintStatusBit>},
    {8, sizeof(ProgramRecord), PrintAs<ProgramRecord, PrintProgram>},
    {9, sizeof(SchemeRecord), PrintAs<SchemeRecord, PrintScheme>},
    {10, sizeof(MediaRecord), PrintAs<MediaRecord, PrintMedia>},
    {11, sizeof(AggregateRecord), PrintAs<AggregateRecord, PrintAggregate>},
    {12, sizeof(ArchiveRecord), PrintAs<ArchiveRecord, PrintArchive>},
    {13, sizeof(UserRecord), PrintAs<UserRecord, PrintUser>},
    {kGroupsTable, 0, nullptr},
    {16, sizeof(SeverityRecord), PrintAs<SeverityRecord, PrintSeverity>},
    {17, sizeof(EventRecord), PrintAs<EventRecord, PrintEvent>},
};

const TablePrinter* PrinterOf(int number) {
    for (const TablePrinter& printer : kPrinters) {
        if (printer.number == number) return &printer;
    }
    return nullptr;
}

std::uint32_t TableBit(int number) {
    return 1U << static_cast<unsigned>(number);
}

template <class Record>
std::optional<Record> RecordAt(ByteView content, std::int64_t offset) {
    if (offset < 0 || offset + std::int64_t{sizeof(Record)} > std::ssize(content)) return std::nullopt;
    Record record;
    std::memcpy(&record, content.data() + offset, sizeof(Record));
    return record;
}

// A file's CRC covers its head from the version on.
bool HeadIsSound(ByteView content, std::size_t headSize, std::uint32_t stored) {
    return DbsaveHeadCrc(content.first(headSize)) == stored;
}

Style StyleFor(const LocalDbOptions& options, std::string_view timeZone) {
    Style style = options.style;
    if (!options.utc) style.zone = ZoneOrSystem(timeZone);
    return style;
}

[[noreturn]] void RefuseVersion(std::int32_t found, std::int32_t required) {
    Quit("Unsupported version of file (found %d, required %d).\n", found, required);
}

[[noreturn]] void RefuseSize(std::int64_t found, std::int64_t required) {
    Quit("Invalid file size (found %d, required %d).\n", found, required);
}

class DbsaveBrowser {
public:
    DbsaveBrowser(ByteView content, const LocalDbOptions& options) : content_{content}, options_{options} {}

    int Run() {
        const auto head = RecordAt<DbsaveHead>(content_, 0);
        if (!head) Quit("Unable to read file header.\n");
        head_ = *head;
        const DbsaveHeader& header = head_.header;
        if (!HeadIsSound(content_, sizeof(DbsaveHead), header.signature.crc32)) {
            Print("Warning: file header is corrupt.\n");
        }
        if (header.signature.version != kDbsaveVersion) RefuseVersion(header.signature.version, kDbsaveVersion);
        if (header.shmVersion != kShmVersion) {
            Quit("Unsupported version of file SHM (found %d, requred %d).\n", header.shmVersion, kShmVersion);
        }
        if (options_.header) PrintHeader();
        style_ = StyleFor(options_, header.timeZone.View());
        WalkMap();
        if (options_.header || options_.map) {
            PrintSeparator();
            return EXIT_SUCCESS;
        }
        PrintTables();
        return EXIT_SUCCESS;
    }

private:
    bool Chosen(int number) const { return options_.tables == 0 || (options_.tables & TableBit(number)) != 0; }

    std::string TableName(int number) const {
        const std::optional<std::string_view> name = options_.style.raw ? std::nullopt : FindName(number, kTableNames);
        return name ? std::string{*name} : std::to_string(number);
    }

    void PrintHeader() const {
        const DbsaveHeader& header = head_.header;
        PrintSeparator();
        Print("File Name:        %s\n", options_.file);
        Print("File Label:       %s\n", "DBS4");
        Print("File Type:        dbsave database\n");
        Print("File Version:     %d\n", header.signature.version);
        Print("SHM Version:      %d\n", header.shmVersion);
        Print("Project GUID:     %s\n", header.projectGuid);
        Print("Node ID:          %d\n", header.nodeId);
        Print("Apply GUID:       %s\n", header.applyGuid);
        Print("Time Zone:        %s\n", header.timeZone);
    }

    void PrintEntry(int number, const DbsaveTableEntry& entry) const {
        const std::string_view bytes = UnitText("bytes", style_);
        PrintSeparator();
        Print("Table:            %s\n", TableName(number));
        Print("Record Count:     %d+1\n", entry.capacity - 1);
        Print("Record Size:      %d %s\n", entry.recordSize, bytes);
        Print("Blobs Size:       %d %s\n", entry.blobAreaSize, bytes);
        Print("IDNO:             %d\n", entry.idno);
        Print("Data Offset:      %d\n", entry.offset);
        Print("Data Size:        %d %s\n", entry.DataSize(), bytes);
        Print("Data CRC32:       0x%08X\n", entry.crc32);
    }

    // The tables must follow one another from the end of the head, and end where the file does.
    void WalkMap() const {
        std::int64_t expected = kFirstTableOffset;
        for (int number = 0; number < kTableNumberCount; ++number) {
            const DbsaveTableEntry& entry = head_.tables[number];
            if (entry.capacity <= 0) continue;
            if (options_.map && Chosen(number)) PrintEntry(number, entry);
            if (entry.offset != expected) {
                PrintSeparator();
                Quit("Invalid offset of table %s.\n", TableName(number));
            }
            if (entry.DataSize() < 0) {
                PrintSeparator();
                RefuseSize(std::ssize(content_), expected + entry.DataSize());
            }
            expected += entry.DataSize();
        }
        if (expected != std::ssize(content_)) {
            PrintSeparator();
            RefuseSize(std::ssize(content_), expected);
        }
    }

    void PrintTables() const {
        int handled = 0;
        for (int number = 0; number < kTableNumberCount; ++number) {
            const DbsaveTableEntry& entry = head_.tables[number];
            if (entry.capacity <= 0 || !Chosen(number)) continue;
            ++handled;
            const TablePrinter* printer = PrinterOf(number);
            // A size that is not the record's would make the printer read another record's bytes, or past the file.
            if (!printer || !printer->Fits(entry.recordSize)) {
                PrintSeparator();
                Print("Unknown table %d. Table skipped.\n", number);
                continue;
            }
            PrintTable(number, entry, *printer);
        }
        if (handled == 0) {
            Print("No tables found.\n");
        } else {
            PrintSeparator();
        }
    }

    void PrintTable(int number, const DbsaveTableEntry& entry, const TablePrinter& printer) const {
        const ByteView records =
            content_.subspan(static_cast<std::size_t>(entry.offset), static_cast<std::size_t>(entry.DataSize()));
        int printed = 0;
        for (int row = 0; row < entry.capacity; ++row) {
            const ByteView record = records.subspan(static_cast<std::size_t>(row) * entry.recordSize,
                                                    static_cast<std::size_t>(entry.recordSize));
            const bool inUse = ByteReader{record}.I32Le() != 0;
            if (options_.row ? *options_.row != row : !inUse) continue;
            PrintSeparator();
            if (printer.print) printer.print(row, record, style_);
            ++printed;
        }
        if (Crc32(records) != entry.crc32) {
            PrintSeparator();
            Print("Warning: table %s data is corrupt.\n", TableName(number));
        } else if (printed == 0) {
            PrintSeparator();
            Print("No records in table %s.\n", TableName(number));
        }
    }

    ByteView content_;
    const LocalDbOptions& options_;
    DbsaveHead head_;
    Style style_;
};

int BrowseBlobFile(ByteView content, const LocalDbOptions& options) {
    const auto header = RecordAt<DbsaveBlobHeader>(content, 0);
    if (!header) Quit("Unable to read file header.\n");
    if (!HeadIsSound(content, sizeof(DbsaveBlobHeader), header->signature.crc32)) {
        Print("Warning: file header is corrupt.\n");
    }
    if (header->signature.version != kDbsaveBlobVersion) RefuseVersion(header->signature.version, kDbsaveBlobVersion);
    const std::optional<std::string_view> name =
        options.style.raw ? std::nullopt : FindName(header->tableNumber, kTableNames);
    PrintSeparator();
    Print("File Name:        %s\n", options.file);
    Print("File Label:       %s\n", "DBB4");
    Print("File Type:        dbsave BLOB data\n");
    Print("File Version:     %d\n", header->signature.version);
    Print("Project GUID:     %s\n", header->projectGuid);
    Print("Node ID:          %d\n", header->nodeId);
    Print("Table:            %s\n", name ? std::string{*name} : std::to_string(header->tableNumber));
    Print("Record No:        %d\n", header->record.no);
    Print("Record ID:        %d\n", header->record.id);
    Print("IDNO:             %d\n", header->record.idno);
    Print("IDBLOB:           %d\n", header->idblob);
    Print("Data Size:        %d %s\n", header->blobSize, UnitText("bytes", options.style));
    Print("Data CRC32:       0x%08X\n", header->blobCrc32);
    PrintSeparator();
    if (std::ssize(content) - std::int64_t{sizeof(DbsaveBlobHeader)} != header->blobSize) Quit("File data corrupt.\n");
    return EXIT_SUCCESS;
}

int BrowseDboper(ByteView content, const LocalDbOptions& options) {
    const auto header = RecordAt<DboperHeader>(content, 0);
    if (!header) Quit("Unable to read file header.\n");
    if (!HeadIsSound(content, sizeof(DboperHeader), header->crc32)) Print("Warning: file header is corrupt.\n");
    if (header->version != kDboperVersion) RefuseVersion(header->version, kDboperVersion);
    if (std::cmp_not_equal(header->recordSize, sizeof(DboperRecord))) {
        Quit("Unsupported version of file record (found %d, requred %d).\n", header->recordSize, sizeof(DboperRecord));
    }
    const Style style = StyleFor(options, header->timeZone.View());
    if (options.header) {
        PrintSeparator();
        Print("File Name:        %s\n", options.file);
        Print("File Label:       %s\n", "DBO4");
        Print("File Type:        dboper database\n");
        Print("File Version:     %d\n", header->version);
        Print("Project GUID:     %s\n", header->projectGuid);
        Print("Node ID:          %d\n", header->nodeId);
        Print("Record Count:     %d+1\n", header->capacity - 1);
        Print("Record Size:      %d\n", header->recordSize);
        Print("Time Zone:        %s\n", header->timeZone);
        PrintSeparator();
        return EXIT_SUCCESS;
    }
    const std::int64_t required = (std::int64_t{header->capacity} + kDboperHeadRecords) * sizeof(DboperRecord);
    if (header->capacity < 0 || required != std::ssize(content)) RefuseSize(std::ssize(content), required);

    int printed = 0;
    for (int point = 0; point < header->capacity; ++point) {
        const auto record = RecordAt<DboperRecord>(content, sizeof(DboperHeader) + std::int64_t{point} * 20);
        if (options.row ? *options.row != point : !IsRetained(*record)) continue;
        PrintSeparator();
        PrintRetained(point, *record, style);
        ++printed;
    }
    PrintCount(printed, kPointTexts);
    return EXIT_SUCCESS;
}

void ChooseTable(const ToolOptions& line, LocalDbOptions& options) {
    std::optional<std::uint32_t> number = FindCode(line.Argument(), kTableNames);
    if (!number) number = ParseWord(line.Argument());
    if (!number || *number < kFirstTable || *number > kLastTable) line.RefuseArgument();
    options.tables |= TableBit(static_cast<int>(*number));
}

}  // namespace

LocalDbOptions ReadLocalDbOptions(Words words) {
    LocalDbOptions options;
    ToolOptions line{words, kHelp};
    while (const int letter = line.Next()) {
        switch (letter) {
            case 'H': options.header = true; break;
            case 'M': options.map = true; break;
            case 't': ChooseTable(line, options); break;
            case 'r': options.row = line.Number(0); break;
            case 'U': options.utc = true; break;
            case 'N': options.style.raw = true; break;
            case 'X': options.style.hex = true; break;
            default: line.RefuseOption();
        }
    }
    const std::string name = line.FileOperand().string().substr(0, kMaxFileName);
    if (name.empty()) Quit("Please specify the database file name.\n");
    options.file = name;
    return options;
}

int BrowseLocalDatabase(ByteView content, const LocalDbOptions& options) {
    const std::optional<std::uint32_t> label = RecordAt<std::uint32_t>(content, 0);
    if (!label) Quit("Unable to read file label.\n");
    switch (*label) {
        case kDbsaveLabel: return DbsaveBrowser{content, options}.Run();
        case kDbsaveBlobLabel: return BrowseBlobFile(content, options);
        case kDboperLabel: return BrowseDboper(content, options);
        default: Quit("File is not valid dbsave or dboper file or format not supported.\n");
    }
}

}  // namespace velmora
