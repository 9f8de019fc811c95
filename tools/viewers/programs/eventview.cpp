// eventview: shows events and their conditions, follows their state, and acknowledges them.

#include "core/queues/link_packing.h"
#include "core/time/date_time.h"
#include "runtime/admin/common/user_request.h"
#include "tools/viewers/frame/watch.h"
#include "tools/viewers/printers/events.h"

namespace velmora {
namespace {

constexpr ToolHelp kHelp{
    .letters = "A:vV:K:lkcmDUNXC",
    .title = "Velmora-4 Runtime events viewer.",
    .version = "4.0.22.2",
    .usage =
        "Usage: eventview [-A number] [-v] [-V time] [-K cookie] [-l] [-k]\n"
        "                [-m] [-D] [-U] [-N] [-X] [-C] [event1 event2 ...]\n"
        "Options:\n"
        "  -A number  Set Runtime administrator ID. Skip to autodetect.\n"
        "  -v         Print events state from SHM, wait for new one.\n"
        "  -V time    Print events state from SHM, check the new values\n"
        "             at the specified time interval (ms). Default 250. Use 0 to\n"
        "             print the current state of events and exit.\n"
        "  -K cookie  Acknowledge specified event (anonymously).\n"
        "  -l         Print the state of events from EVENTS queue instead\n"
        "             of SHM, wait for new one.\n"
        "  -k         Print the last known state of events from EVENTS\n"
        "             queue and exit.\n"
        "  -c         Print event conditions.\n"
        "  -m         Match events names inexactly.\n"
        "  -D         Select events using IDs instead of numbers.\n"
        "  -U         Display time as UTC time. Default is project time.\n"
        "  -N         Display a numerical field values as is without interpretation.\n"
        "  -X         Display INT event values as HEX.\n"
        "  -C         Use Conf SHM to operate on instead of Work SHM.\n"
        "  event      Event number or event name to operate on.\n",
};

constexpr QueueAccess kEventsQueue{"EVENTS", kEventsQueueVersion, LinkOpenEventsQueue, LinkGetEventsPacket,
                                   LinkGetEventsState};

constexpr int kAnonymousUser = 0;

enum class Mode { Print, Watch, WatchQueue, LastKnown, Conditions, Acknowledge };

struct Options : ViewerOptions {
    Mode mode = Mode::Print;
    WatchInterval interval = kDefaultWatchInterval;
    int cookie = 0;
};

// Returns the mode that holds after the option.
Mode TakeOption(int letter, const ToolOptions& line, Options& options) {
    switch (letter) {
        case 'v': return Mode::Watch;
        case 'V': options.interval = WatchInterval{line.Number(0)}; return Mode::Watch;
        case 'l': return Mode::WatchQueue;
        case 'k': return Mode::LastKnown;
        case 'c': return Mode::Conditions;
        case 'K': options.cookie = line.Require(ParseDecimal(line.Argument())); return Mode::Acknowledge;
        default: options.Take(letter, line); return options.mode;
    }
}

Options ReadOptions(Words words) {
    return ReadModeOptions<Options>(words, kHelp, TakeOption, {Mode::Watch, Mode::Acknowledge},
                                    "No events specified.\n");
}

void PrintEvents(const Viewer& viewer, const Selection& events) {
    PrintBlocks(events, kEventTexts, [&](int number) {
        PrintEvent(number, viewer.shm.events[number], viewer.style);
        if (!viewer.shm.eventRuntime.empty()) PrintEventState(viewer.shm.eventRuntime[number], viewer.style);
    });
}

bool Differs(const EventRuntime& a, const EventRuntime& b) {
    const bool cutOff = a.pointStatus.Has(PointStatus::NetError) != b.pointStatus.Has(PointStatus::NetError);
    return DtCompareDateTime(a.time, b.time) != 0 || a.state != b.state || a.conditionNo != b.conditionNo || cutOff;
}

void WatchEvents(const Viewer& viewer, const Selection& events, WatchInterval interval) {
    const auto read = [&](int number) { return viewer.shm.eventRuntime[number]; };
    WatchRecords(viewer, events, interval, read, Differs, [&](int number, const EventRuntime& event) {
        PrintEventLine(number, event, DtGetUtcTime(), viewer.style);
    });
}

// An event of a queue's packet with its own time.
RecordVisitor<EventRuntime> QueuedEventPrinter(const Viewer& viewer) {
    return [&](int number, const EventRuntime& event) { PrintEventLine(number, event, event.time, viewer.style); };
}

void WatchEventsQueue(const Viewer& viewer, const Selection& listed, WatchInterval interval) {
    WatchPackedRecords<EventRuntime>(viewer, kEventsQueue, listed, interval, ForEachPackedEvent,
                                     QueuedEventPrinter(viewer));
}

void PrintLastKnown(const Viewer& viewer, const Selection& listed) {
    PrintLastKnownRecords<EventRuntime>(viewer, kEventsQueue, listed, ForEachPackedEvent, QueuedEventPrinter(viewer),
                                        kEventTexts);
}

// The conditions of the listed events, chain by chain, or all conditions in use.
Selection ConditionsOf(const Viewer& viewer, const Selection& events) {
    const std::span<const ConditionRecord> conditions = viewer.shm.conditions;
    const TableView table{conditions};
    if (events.empty()) return ListedOrInUse({}, table);
    Selection chain;
    for (const int event : events) {
        // A damaged chain could run in a circle: no chain is longer than the table.
        int next = viewer.shm.events[event].firstCondition;
        for (std::size_t steps = 0; next > 0 && next < table.Capacity() && steps < conditions.size(); ++steps) {
            chain.push_back(next);
            next = conditions[next].nextCondition;
        }
    }
    return chain;
}

void PrintConditions(const Viewer& viewer, const Selection& events) {
    PrintBlocks(ConditionsOf(viewer, events), kConditionTexts,
                [&](int number) { PrintCondition(number, viewer.shm.conditions[number], viewer.style); });
}

bool Acknowledge(const Viewer& viewer, const Selection& events, int cookie) {
    return SendCommands(viewer, events, "event", [&](int number) {
        RecordCommand given{{.code = DirectCommandCode::AckEvent, .mode = kAnonymousUser, .number = number, .value = 0},
                            StrPrintf("acknowledged event %d, cookie %d\n", number, cookie)};
        given.command.cookie = cookie;
        return given;
    });
}

}  // namespace

int EventViewMain(Words words) {
    const Options options = ReadOptions(words);
    const Viewer viewer{options};
    viewer.RequireArea(!viewer.shm.events.empty(), kEventTexts.missing);
    const bool needsState = options.mode != Mode::Print && options.mode != Mode::Conditions;
    viewer.RequireArea(!needsState || !viewer.shm.eventRuntime.empty(), kEventTexts.missing);
    const TableView table{viewer.shm.events, &EventRecord::eventName};
    const Selection listed = SelectRecords(table, options, kEventTexts);

    switch (options.mode) {
        case Mode::Print: PrintEvents(viewer, ListedOrInUse(listed, table)); break;
        case Mode::Watch: WatchEvents(viewer, listed, options.interval); break;
        case Mode::WatchQueue: WatchEventsQueue(viewer, listed, options.interval); break;
        case Mode::LastKnown: PrintLastKnown(viewer, listed); break;
        case Mode::Conditions: PrintConditions(viewer, listed); break;
        case Mode::Acknowledge: return ExitCodeOf(Acknowledge(viewer, listed, options.cookie));
    }
    return EXIT_SUCCESS;
}

}  // namespace velmora
