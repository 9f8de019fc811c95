// pointview: shows and follows points, writes into their run-time records and sends them control commands.

#include <optional>

#include "core/numbers/floats.h"
#include "core/points/point_io.h"
#include "core/points/value_cast.h"
#include "core/queues/link_packing.h"
#include "core/shm/standstill_watch.h"
#include "core/text/numbers.h"
#include "runtime/admin/common/user_request.h"
#include "tools/viewers/frame/status_words.h"
#include "tools/viewers/frame/watch.h"
#include "tools/viewers/printers/points.h"

namespace velmora {
namespace {

constexpr ToolHelp kHelp{
    .letters = "A:vV:L:I:S:lkw:s:oamDUNXC",
    .title = "Velmora-4 Runtime points viewer.",
    .usage =
        "Usage: pointview [-A number] [-v] [-V time] [-w value[:status]] [-s status]\n"
        "                [-L value] [-I value] [-S status] [-l] [-k] [-o bits] [-a bits]\n"
        "                [-m] [-D] [-U] [-N] [-X] [-C] [point1 point2 ...]\n"
        "Options:\n"
        "  -A number  Set Runtime administrator ID. Skip to autodetect.\n"
        "  -v         Print points value and status from SHM, wait for new one.\n"
        "  -V time    Print points value and status from SHM, check the new values\n"
        "             at the specified time interval (ms). Default 250. Use 0 to\n"
        "             print the current value and status of points and exit.\n"
        "  -w v[:s]   Write new value with or without status for specified points\n"
        "             directrly to SHM and exit. Use + or - sign before status to\n"
        "             set or clear selected bits.\n"
        "  -s status  Write new status for specified points directrly to SHM and exit.\n"
        "             Use + or - sign before status to set or clear status bits.\n"
        "  -L value   Send SET VALUE command type LEVEL to the DIRECT queue for the\n"
        "             specified points and exit.\n"
        "  -I value   Send SET VALUE command type IMPULSE to the DIRECT queue for the\n"
        "             specified points and exit.\n"
        "  -S status  Send SET STATUS command to the DIRECT queue for the specified\n"
        "             points and exit. Use + or - sign before status to set or clear\n"
        "             selected bits.\n"
        "  -l         Print the value and status of points from POINTS queue instead\n"
        "             of SHM, wait for new one.\n"
        "  -k         Print the last known value and status of points from POINTS\n"
        "             queue and exit.\n"
        "  -o bits    Search and print all points that status has any specified bits\n"
        "             (bitwise-OR) and exit. Use - sign before bits to exclude points\n"
        "             with these bits in status from search result.\n"
        "  -a bits    Search and print all points that status has all specified bits\n"
        "             (bitwise-AND) and exit. Use - sign before bits to exclude points\n"
        "             with these bits in status from search result.\n"
        "  -m         Match points names inexactly.\n"
        "  -D         Select points using IDs instead of numbers.\n"
        "  -U         Display time as UTC time. Default is project time.\n"
        "  -N         Display a numerical field values as is without interpretation.\n"
        "  -X         Display INT point values as HEX.\n"
        "  -C         Use Conf SHM to operate on instead of Work SHM.\n"
        "  point      Point number or point name to operate on.\n"
        "\n"
        "Status bits and its aliases:\n"
        "\n"
        " LL = 0x00000001    GR = 0x00000010   MASK = 0x00010000    INT = 0x08000000\n"
        "  L = 0x00000002    KZ = 0x00000020  FALSE = 0x00020000   BOOL = 0x10000000\n"
        "  H = 0x00000004    OB = 0x00000040   EMUL = 0x00040000  VALUE = 0x20000000\n"
        " HH = 0x00000008    IO = 0x00000080   TEST = 0x00080000    IMP = 0x40000000\n"
        " NL = 0x00000100   CFG = 0x00001000  WRITE = 0x00100000    CLB = 0x80000000\n"
        " NH = 0x00000200   OFF = 0x00002000   ARCH = 0x00200000\n"
        "HHH = 0x00000400  INIT = 0x00004000   MONO = 0x01000000\n"
        "LLL = 0x00000800   NET = 0x00008000\n"
        "\n"
        "Examples:\n"
        "\n"
        "pointview -A1 1 11\n"
        "Print points 1, 11 configuartion of Runtime with administrator ID 1.\n"
        "\n"
        "pointview -v 13 \n"
        "Autodetect Runtime, print point 13 value and status and wait for new one.\n"
        "\n"
        "pointview -w 10:0x00040000 22 25 33\n"
        "Write points 22, 25 and 33 value 10 and set status 0x00040000.\n"
        "\n"
        "pointview -w :-FALSE 22\n"
        "Clear point 22 FALSE status bit, leave value unchanged.\n"
        "\n"
        "pointview -o MASK EMUL\n"
        "Print all points that status has MASK or EMUL bits.\n"
        "\n"
        "pointview -o FALSE -IO -CFG\n"
        "Print all points that status has FALSE bit and no IO and no CFG bits.\n",
};

constexpr QueueAccess kPointsQueue{"POINTS", kPointsQueueVersion, LinkOpenPointsQueue, LinkGetPointsPacket,
                                   LinkGetPointsData};

constexpr CodeName kValueCommandNames[] = {{kDirectImpulse, "IMPULSE"}, {kDirectLevel, "LEVEL"}};
constexpr CodeName kStatusCommandNames[] = {
    {kDirectStatusSet, "SET"}, {kDirectStatusClear, "CLEAR"}, {kDirectStatusNew, "NEW"}};

enum class Mode {
    Print,
    Watch,
    WatchQueue,
    LastKnown,
    Write,
    SearchAny,
    SearchAll,
    SendLevel,
    SendImpulse,
    SendStatus
};

struct Options : ViewerOptions {
    Mode mode = Mode::Print;
    WatchInterval interval = kDefaultWatchInterval;
    PointWrite write;
    double commandValue = 0;
    StatusChange commandStatus;
    PointStatusWord included;
    PointStatusWord excluded;
};

void TakeSearchBits(ToolOptions& line, Options& options) {
    while (const std::optional<StatusChange> word = ParseStatusChange(line.PeekWord())) {
        (word->kind == StatusChange::Kind::Clear ? options.excluded : options.included).Set(word->bits);
        line.SkipWord();
    }
}

// Returns the mode that holds after the option.
Mode TakeOption(int letter, ToolOptions& line, Options& options) {
    switch (letter) {
        case 'v': return Mode::Watch;
        case 'V': options.interval = WatchInterval{line.Number(0)}; return Mode::Watch;
        case 'l': return Mode::WatchQueue;
        case 'k': return Mode::LastKnown;
        case 'w': options.write.TakeValueAndStatus(line); return Mode::Write;
        case 's': options.write.TakeStatus(line); return Mode::Write;
        case 'o': TakeSearchBits(line, options); return Mode::SearchAny;
        case 'a': TakeSearchBits(line, options); return Mode::SearchAll;
        case 'L': options.commandValue = line.Require(ParseCFloat(line.Argument())); return Mode::SendLevel;
        case 'I': options.commandValue = line.Require(ParseCFloat(line.Argument())); return Mode::SendImpulse;
        case 'S': options.commandStatus = line.Require(ParseStatusChange(line.Argument())); return Mode::SendStatus;
        default: options.Take(letter, line); return options.mode;
    }
}

Options ReadOptions(Words words) {
    const Options options = ReadModeOptions<Options>(
        words, kHelp, TakeOption, {Mode::Watch, Mode::Write, Mode::SendLevel, Mode::SendImpulse, Mode::SendStatus},
        "No points specified.\n");
    const bool searches = options.mode == Mode::SearchAny || options.mode == Mode::SearchAll;
    if (searches && (options.included | options.excluded).Empty()) Quit("No status mask specified for the search.\n");
    return options;
}

void PrintPoints(const Viewer& viewer, const Selection& points) {
    PrintBlocks(points, kPointTexts, [&](int number) {
        PrintPoint(number, viewer.shm.points[number], viewer.style);
        if (!viewer.shm.pointRuntime.empty()) PrintPointState(number, viewer.shm.pointRuntime[number], viewer.style);
    });
}

bool Differs(const PointRuntime& a, const PointRuntime& b) {
    return DtCompareDateTime(a.time, b.time) != 0 || a.status != b.status || a.valueType != b.valueType ||
           fischanged(a.value, b.value, 0);
}

// While the administrator's cycle stands still nothing renews the records: they are shown as not live, as the operator
// station shows them, until a whole cycle has run again. Record 0 holds the node's flags, which have no such bits.
void WatchPoints(const Viewer& viewer, const Selection& points, WatchInterval interval) {
    StandstillWatch cycle;
    const auto read = [&](int number) {
        PointRuntime point = viewer.shm.pointRuntime[number];
        if (number != 0 && !CycleIsMoving(cycle, viewer.shm)) point.status.Set(kLostKeeperMark);
        return point;
    };
    WatchRecords(viewer, points, interval, read, Differs, [&](int number, const PointRuntime& point) {
        PrintPointLine(number, point, DtGetUtcTime(), viewer.style);
    });
}

// A point of a queue's packet with its own time.
RecordVisitor<PointRuntime> QueuedPointPrinter(const Viewer& viewer) {
    return [&](int number, const PointRuntime& point) { PrintPointLine(number, point, point.time, viewer.style); };
}

void WatchPointsQueue(const Viewer& viewer, const Selection& listed, WatchInterval interval) {
    WatchPackedRecords<PointRuntime>(viewer, kPointsQueue, listed, interval, ForEachPackedPoint,
                                     QueuedPointPrinter(viewer));
}

void PrintLastKnown(const Viewer& viewer, const Selection& listed) {
    PrintLastKnownRecords<PointRuntime>(viewer, kPointsQueue, listed, ForEachPackedPoint, QueuedPointPrinter(viewer),
                                        kPointTexts);
}

bool WritePoints(const Viewer& viewer, const Selection& points, const PointWrite& write) {
    bool allWritten = true;
    for (const int number : points) {
        PointRuntime& point = viewer.shm.pointRuntime[number];
        const std::optional<double> given = write.value ? HeldValue(*write.value, viewer.shm.points[number].daType)
                                                        : std::optional{double{point.value}};
        if (!given) {
            NoteInJournal(viewer.admId, StrPrintf("could not write point %d, value %g is out of range of its type\n",
                                                  number, *write.value));
            Print("Value %g is out of range of the type of point %d.\n", *write.value, number);
            allWritten = false;
            continue;
        }
        const PointStatusWord status = write.status ? write.status->AppliedTo(point.status) : point.status;
        NoteInJournal(viewer.admId,
                      StrPrintf("wrote point %d, new value %g, status 0x%08X\n", number, *given, status.Bits()));
        // The point's task may have changed the record meanwhile: touch no more of it than was asked for.
        if (write.value) point.value = *given;
        if (write.status) point.status = write.status->AppliedTo(point.status);
    }
    return allWritten;
}

void Search(const Viewer& viewer, const Selection& points, const Options& options) {
    std::size_t count = 0;
    for (const int number : points) {
        const PointRuntime point = viewer.shm.pointRuntime[number];
        // Without bits to include, only the excluded ones decide.
        const bool included =
            options.included.Empty() || (options.mode == Mode::SearchAll ? point.status.HasAll(options.included)
                                                                         : point.status.HasAny(options.included));
        if (!included || point.status.HasAny(options.excluded)) continue;
        PrintPointLine(number, point, point.time, viewer.style);
        ++count;
    }
    PrintCount(count, kPointTexts);
}

bool SendValue(const Viewer& viewer, const Selection& points, double value, int kind) {
    return SendCommands(viewer, points, "point", [&](int number) {
        return RecordCommand{{.code = DirectCommandCode::SetValue, .mode = kind, .number = number, .value = value},
                             StrPrintf("wrote point %d, value %g, command SET VALUE, type %s\n", number, value,
                                       EnumText(kind, kValueCommandNames, {}))};
    });
}

int CommandKindOf(const StatusChange& change) {
    if (change.kind == StatusChange::Kind::Set) return kDirectStatusSet;
    return change.kind == StatusChange::Kind::Clear ? kDirectStatusClear : kDirectStatusNew;
}

bool SendStatus(const Viewer& viewer, const Selection& points, const StatusChange& change) {
    const int kind = CommandKindOf(change);
    return SendCommands(viewer, points, "point", [&](int number) {
        // The value first, so that the four bytes behind the mask are zeros.
        RecordCommand given{{.code = DirectCommandCode::SetStatus, .mode = kind, .number = number, .value = 0},
                            StrPrintf("wrote point %d, status 0x%08X, command SET STATUS, type %s\n", number,
                                      change.bits.Bits(), EnumText(kind, kStatusCommandNames, {}))};
        given.command.statusMask = change.bits.Bits();
        return given;
    });
}

}  // namespace

int PointViewMain(Words words) {
    const Options options = ReadOptions(words);
    const Viewer viewer{options};
    viewer.RequireArea(!viewer.shm.points.empty(), kPointTexts.missing);
    viewer.RequireArea(options.mode == Mode::Print || !viewer.shm.pointRuntime.empty(), kPointTexts.missing);
    const TableView table{viewer.shm.points, &PointRecord::pointName};
    const Selection listed = SelectRecords(table, options, kPointTexts);

    switch (options.mode) {
        case Mode::Print: PrintPoints(viewer, ListedOrInUse(listed, table)); break;
        case Mode::Watch: WatchPoints(viewer, listed, options.interval); break;
        case Mode::WatchQueue: WatchPointsQueue(viewer, listed, options.interval); break;
        case Mode::LastKnown: PrintLastKnown(viewer, listed); break;
        case Mode::Write: return ExitCodeOf(WritePoints(viewer, listed, options.write));
        case Mode::SearchAny:
        case Mode::SearchAll: Search(viewer, ListedOrInUse({}, table), options); break;
        case Mode::SendLevel: return ExitCodeOf(SendValue(viewer, listed, options.commandValue, kDirectLevel));
        case Mode::SendImpulse: return ExitCodeOf(SendValue(viewer, listed, options.commandValue, kDirectImpulse));
        case Mode::SendStatus: return ExitCodeOf(SendStatus(viewer, listed, options.commandStatus));
    }
    return EXIT_SUCCESS;
}

}  // namespace velmora
