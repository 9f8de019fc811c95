// livetableview: shows and edits the image of retained points, which the runtime saves on its own schedule.
#include <algorithm>

#include "core/numbers/floats.h"
#include "core/points/value_cast.h"
#include "core/retention/dboper.h"
#include "tools/viewers/frame/status_words.h"
#include "tools/viewers/frame/watch.h"
#include "tools/viewers/printers/points.h"

namespace velmora {
namespace {

constexpr ToolHelp kHelp{
    .letters = "A:HvV:w:s:cd:mDUNX",
    .title = "Velmora-4 Runtime dboper database cache viewer.",
    .usage =
        "Usage: livetableview [-A number] [-H] [-v] [-V ms] [-w value[:status]] [-s status]\n"
        "                 [-c] [-d file] [-m] [-D] [-U] [-N] [-X] [point1 point2 ...]\n"
        "Options:\n"
        "  -A number  Set Runtime administrator ID. Skip to autodetect.\n"
        "  -H         Print dboper database header and exit.\n"
        "  -v         Print the value of specified points, wait for new one.\n"
        "  -V ms      Set interval for checking new point value (ms). Default 250.\n"
        "  -w v[:s]   Write new value with or without status for specified points and\n"
        "             exit. Use + or - sign before status to set or clear selected\n"
        "             bits only.\n"
        "  -s status  Write new status for specified points and exit. Use + or - sign\n"
        "             before status to set or clear status bits.\n"
        "  -c         Delete specified points and exit.\n"
        "  -d file    Dump dboper database cache to a file and exit.\n"
        "  -m         Match points names inexactly.\n"
        "  -D         Select points using IDs instead of numbers.\n"
        "  -U         Display time as UTC time. Default is project time.\n"
        "  -N         Display a numerical field values as is without interpretation.\n"
        "  -X         Display INT point values as HEX.\n"
        "  point      Point number or point name to operate on.\n"
        "\n"
        "Status bits and its aliases:\n"
        "\n"
        " MASK = 0x00010000 EMUL = 0x00040000 TEST = 0x00080000\n"
        "\n"
        "Examples:\n"
        "\n"
        "livetableview -A1 1 11\n"
        "Print points 1, 11 data of Runtime with administrator ID 1.\n"
        "\n"
        "livetableview -v 1 \n"
        "Print point 1 value and status and wait for new one.\n"
        "\n"
        "livetableview -c 1\n"
        "Delete point 1 data.\n",
};

enum class Mode { Print, Watch, Write, Delete, Header, Dump };

struct Options : ViewerOptions {
    Mode mode = Mode::Print;
    WatchInterval interval = kDefaultWatchInterval;
    PointWrite write;
    std::filesystem::path file;
};

// Returns the mode that holds after the option.
Mode TakeOption(int letter, const ToolOptions& line, Options& options) {
    switch (letter) {
        case 'H': return Mode::Header;
        case 'v': return Mode::Watch;
        case 'V': options.interval = WatchInterval{line.Number(0)}; return options.mode;
        case 'w': options.write.TakeValueAndStatus(line); return Mode::Write;
        case 's': options.write.TakeStatus(line); return Mode::Write;
        case 'c': return Mode::Delete;
        case 'd': options.file = line.File(); return Mode::Dump;
        default: options.Take(letter, line); return options.mode;
    }
}

Options ReadOptions(Words words) {
    return ReadModeOptions<Options>(words, kHelp, TakeOption, {Mode::Watch, Mode::Write, Mode::Delete},
                                    "No points specified.\n");
}

// Record 0 cannot be read, and is always empty.
DboperRecord ReadRecord(const DboperHandle& image, int number) {
    DboperRecord record;
    DboperRead(image, number, record);
    return record;
}

void PrintRecords(const DboperHandle& image, Selection points, const Style& style) {
    if (points.empty()) {
        for (int number = 0; number < image.capacity; ++number) {
            if (IsRetained(ReadRecord(image, number))) points.push_back(number);
        }
    }
    PrintBlocks(points, kPointTexts, [&](int number) { PrintRetained(number, ReadRecord(image, number), style); });
}

bool Differs(const DboperRecord& a, const DboperRecord& b) {
    return a.crc16 != b.crc16 || a.status != b.status || fischanged(a.value, b.value, 0);
}

void WatchImage(const Viewer& viewer, const DboperHandle& image, const Selection& points, WatchInterval interval) {
    const auto read = [&](int number) { return ReadRecord(image, number); };
    WatchRecords(viewer, points, interval, read, Differs,
                 [&](int number, const DboperRecord& record) { PrintRetainedLine(number, record, viewer.style); });
}

DboperRecord Edited(DboperRecord record, const PointRecord& point, const PointWrite& write) {
    if (write.value) {
        record.value = *write.value;
        record.flags.Set(DboperFlags::Value);
    }
    if (write.status) {
        record.status = StatusChange{write.status->kind, write.status->bits & kRetainedStatus}.AppliedTo(record.status);
        record.flags.Set(DboperFlags::Status);
    }
    record.pointId = point.pointId;
    record.valueType = static_cast<std::uint8_t>(point.daType);
    record.flags.Set(DboperFlags::Changed);
    record.crc16 = DboperRecordCrc(record);
    return record;
}

bool WriteRecords(const Viewer& viewer, const DboperHandle& image, const Selection& points, const PointWrite& write) {
    bool allWritten = true;
    for (const int number : points) {
        const PointRecord& point = viewer.shm.points[number];
        PointWrite held = write;
        // A retained value comes back into its point at the next start, so it must be one that the point can hold.
        if (write.value) held.value = HeldValue(*write.value, point.daType);
        if (write.value && !held.value) {
            Print("Value %g is out of range of the type of point %d.\n", *write.value, number);
            allWritten = false;
            continue;
        }
        // Under the lock, or the runtime could write the record from its point between our read and our write.
        const NamedMutexGuard guard{image.mutex};
        const DboperRecord record = Edited(ReadRecord(image, number), point, held);
        if (DboperWrite(image, number, record) < 0) {
            allWritten = LogFailure(kLogStart, "Unable to write point %d. Error code %d. %s.\n", number);
        } else {
            PrintRetainedLine(number, record, viewer.style);
        }
    }
    return allWritten;
}

// The runtime writes the record of such a point from the point in every cycle.
bool RetainedByRuntime(const PointRecord& point, const SegmentHeader& header) {
    return point.pointNo != 0 && point.fDboper != 0 && (point.nodeNo == 0 || point.nodeNo == header.nodeNo);
}

// A record that the runtime would write again at once is left alone, and said so.
bool DeleteRecords(const Viewer& viewer, const DboperHandle& image, const Selection& points) {
    int deleted = 0;
    bool allDeleted = true;
    for (const int number : points) {
        if (RetainedByRuntime(viewer.shm.points[number], *viewer.shm.header)) {
            Print("Point %d is retained by the runtime, its record is not deleted.\n", number);
            allDeleted = false;
        } else if (DboperClearPoint(image, number, kDboperStatusAndValue) >= 0) {
            ++deleted;
        }
    }
    Print("Deleted %d point(s).\n", deleted);
    return allDeleted;
}

void PrintHeader(const DboperHandle& image, const Style& style) {
    DboperHeader header;
    DboperReadHead(image, header);
    PrintSeparator();
    Print("SHM Label:        %s\n", AsText(BytesOf(header).first(sizeof(header.label))));
    Print("SHM Version:      %d\n", header.version);
    Print("SHM Size:         %d %s\n", image.size, UnitText("bytes", style));
    Print("Project GUID:     %s\n", header.projectGuid);
    Print("Node ID:          %d\n", header.nodeId);
    Print("Record Size:      %d %s\n", header.recordSize, UnitText("bytes", style));
    Print("Record Count:     %d+1\n", header.capacity - 1);
    Print("Time Zone:        %s\n", header.timeZone);
    PrintSeparator();
}

void Dump(const DboperHandle& image, const std::filesystem::path& path) {
    // An earlier dump of the same shape keeps its records unless it is cleared.
    DboperHandle file;
    if (DboperCreate(DboperType::File, path, image.capacity, file) < 0 || DboperClear(file) < 0) {
        QuitWithError("Unable to create file \"%s\". Error code %d. %s.\n", path);
    }
    std::vector<int> numbers;
    std::vector<DboperRecord> records;
    if (DboperExport(image, DboperFilter::Shared, numbers, records) < 0) {
        QuitWithError("Unable to export records from Dboper %s. Error code %d. %s.\n", image.name);
    }
    if (!records.empty() && DboperImport(file, numbers, records) < 0) {
        QuitWithError("Unable to import records to Dboper %s. Error code %d. %s.\n", file.name);
    }
}

}  // namespace

int LiveTableViewMain(Words words) {
    const Options options = ReadOptions(words);
    const Viewer viewer{options};
    viewer.RequireArea(!viewer.shm.points.empty(), "%s SHM hasn't Points Area.\n");
    DboperHandle image;
    if (DboperOpen(DboperType::Shm, VelGetObjectName(viewer.admId, kDboperObject), image) < 0) {
        QuitWithError("Unable to open Dboper %s. Error code %d. %s.\n", DboperTypeName(DboperType::Shm));
    }
    const auto points = viewer.shm.points.first(std::min<std::size_t>(viewer.shm.points.size(), image.capacity));
    const Selection listed = SelectRecords({points, &PointRecord::pointName}, options, kPointTexts);

    switch (options.mode) {
        case Mode::Print: PrintRecords(image, listed, viewer.style); break;
        case Mode::Watch: WatchImage(viewer, image, listed, options.interval); break;
        case Mode::Write: return ExitCodeOf(WriteRecords(viewer, image, listed, options.write));
        case Mode::Delete: return ExitCodeOf(DeleteRecords(viewer, image, listed));
        case Mode::Header: PrintHeader(image, viewer.style); break;
        case Mode::Dump: Dump(image, options.file); break;
    }
    return EXIT_SUCCESS;
}

}  // namespace velmora
