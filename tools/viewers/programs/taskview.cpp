// taskview: shows the cycle tasks or the system tasks of a runtime, changes their log level and sends them events.
#include "core/shm/task_signals.h"
#include "runtime/admin/common/user_request.h"
#include "tools/viewers/frame/selection.h"
#include "tools/viewers/printers/tasks.h"

namespace velmora {
namespace {

constexpr ToolHelp kHelp{
    .letters = "A:e:g:rp:mDNRC",
    .title = "Velmora-4 Runtime tasks viewer.",
    .version = "4.0.27.19",
    .usage =
        "Usage: taskview [-A number] [-g level] [-e event] [-r] [-p pid]\n"
        "               [-m] [-D] [-N] [-R] [-C] [task1 task2 ...]\n"
        "Options:\n"
        "  -A number  Set Runtime administrator ID. Skip to autodetect.\n"
        "  -g level   Change log level of specified tasks and exit.\n"
        "  -e event   Send event to specified tasks and exit.\n"
        "  -r         Report tasks status.\n"
        "  -p pid     Print only tasks with given process ID.\n"
        "  -m         Match tasks names inexactly.\n"
        "  -D         Select tasks using IDs instead of numbers.\n"
        "  -N         Display a numerical field values as is without interpretation.\n"
        "  -R         Use Root SHM to operate on instead of Work SHM.\n"
        "  -C         Use Conf SHM to operate on instead of Work SHM.\n"
        "  task       Task number or task name to operate on.\n"
        "\n"
        "Task events and its aliases:\n"
        "\n"
        "0 = STATUS   15 = TIMER   25 = LOG_SET\n"
        "1 = CFG      16 = USR1    26 = LOG_CFG\n"
        "2 = WORK     17 = USR2\n"
        "4 = STOP     18 = USR3\n"
        "Log levels and its aliases:\n"
        "\n"
        "1 = START    4 = ERROR    6 = RUNTIME  8 = DATAERR  12 = TRACE\n"
        "3 = FATAL    5 = WARNING  7 = INFO     10 = DEBUG   15 = DUMP\n",
};

constexpr TableTexts kTexts{
    .missing = "%s SHM hasn't required Tasks Area.\n",
    .notFound = "Task \"%s\" not found.\n",
    .found = "Found %d task(s).\n",
    .none = "No tasks found.\n",
};

constexpr CodeName kLogLevelNames[] = {
    {kLogStart, "START"},     {kLogUsage, "USAGE"},     {kLogFatal, "FATAL"}, {kLogError, "ERROR"},
    {kLogWarning, "WARNING"}, {kLogRuntime, "RUNTIME"}, {kLogInfo, "INFO"},   {kLogDebug, "DEBUG"},
    {kLogTrace, "TRACE"},     {kLogDump, "DUMP"},
};

enum class Mode { Print, Report, SetLogLevel, SendEvent };

struct Options : ViewerOptions {
    bool WantsRoot() const { return segment.flags.Has(ShmOpenFlags::RootOnly); }

    Mode mode = Mode::Print;
    int logLevel = 0;
    TaskEvt event{};
    std::optional<int> processId;
};

// Returns the mode that holds after the option.
Mode TakeOption(int letter, const ToolOptions& line, Options& options) {
    switch (letter) {
        case 'r': return Mode::Report;
        case 'g': options.logLevel = line.NameOrNumber(kLogLevelNames, kLogMaxLevel); return Mode::SetLogLevel;
        case 'e':
            options.event = TaskEvt{line.NameOrNumber(kTaskEventNames, kTaskEvtCount - 1)};
            return Mode::SendEvent;
        case 'p': options.processId = line.Number(1); return options.mode;
        default: options.Take(letter, line); return options.mode;
    }
}

Options ReadOptions(Words words) {
    Options options = ReadModeOptions<Options>(words, kHelp, TakeOption, {Mode::SetLogLevel, Mode::SendEvent},
                                               "No tasks specified.\n");
    if (options.WantsRoot()) options.stage = AdministratorStage::Running;
    return options;
}

struct Tasks {
    std::span<TaskRecord> records;
    TaskTable states;  // empty in the conf segment
};

Selection OfProcess(Selection numbers, const Tasks& tasks, std::optional<int> processId) {
    if (processId && !tasks.states.empty()) {
        std::erase_if(numbers, [&](int number) { return tasks.states[number].processId != *processId; });
    }
    return numbers;
}

void PrintTasks(const Tasks& tasks, const Selection& numbers, const Style& style) {
    PrintBlocks(numbers, kTexts, [&](int number) {
        PrintTask(number, tasks.records[number], style);
        if (!tasks.states.empty()) PrintTaskState(tasks.states[number], style);
    });
}

void Report(const Tasks& tasks, const Selection& numbers, const Style& style) {
    PrintTaskReportHeading();
    for (const int number : numbers) PrintTaskReportLine(number, tasks.records[number], tasks.states[number], style);
}

bool SetLogLevel(const Tasks& tasks, int number, int level) {
    const TaskRecord& task = tasks.records[number];
    TaskRuntime& state = tasks.states[number];
    const int previous = state.logLevel;
    state.logLevel = level;
    const int posted = ShmSendTaskSignal(tasks.states, number, TaskEvt::LogSet);
    if (posted <= 0) state.logLevel = previous;
    if (posted == 0) Print("Task \"%s\" (ID %d) does not support log level changing.\n", task.taskName, task.taskId);
    return posted >= 0 ||
           LogFailure(kLogStart, "Unable to change log level of task \"%s\" (ID %d). Error code %d. %s.\n",
                      task.taskName, task.taskId);
}

bool SendEvent(const Viewer& viewer, const Tasks& tasks, int number, TaskEvt event) {
    const TaskRecord& task = tasks.records[number];
    NoteInJournal(viewer.admId, StrPrintf("sent %s event to task \"%s\" (ID %d)\n",
                                          EnumText(event, kTaskEventNames, {}), task.taskName, task.taskId));
    const std::string name = EnumText(event, kTaskEventNames, viewer.style);
    const int posted = ShmSendTaskSignal(tasks.states, number, event);
    if (posted == 0) Print("Task \"%s\" ID (%d) does not support event %s.\n", task.taskName, task.taskId, name);
    return posted >= 0 || LogFailure(kLogStart, "Unable to send event %s to task \"%s\" (ID %d). Error code %d. %s.\n",
                                     name, task.taskName, task.taskId);
}

}  // namespace

int TaskViewMain(Words words) {
    const Options options = ReadOptions(words);
    const Viewer viewer{options};
    const ShmHandle& shm = viewer.shm;
    const Tasks tasks =
        options.WantsRoot() ? Tasks{shm.root->tasks, shm.root->taskRuntime} : Tasks{shm.tasks, shm.taskRuntime};
    viewer.RequireArea(!tasks.records.empty(), kTexts.missing);
    viewer.RequireArea(options.mode == Mode::Print || !tasks.states.empty(), kTexts.missing);
    const TableView table{tasks.records, &TaskRecord::taskName};
    const Selection listed = SelectRecords(table.WithRecordZero(), options, kTexts);
    const auto shown = [&](const TableView& view) {
        return OfProcess(ListedOrInUse(listed, view), tasks, options.processId);
    };

    bool succeeded = true;
    switch (options.mode) {
        case Mode::Print: PrintTasks(tasks, shown(table), viewer.style); break;
        case Mode::Report: Report(tasks, shown(table.WithRecordZero()), viewer.style); break;
        case Mode::SetLogLevel:
            for (const int number : listed) succeeded &= SetLogLevel(tasks, number, options.logLevel);
            break;
        case Mode::SendEvent:
            for (const int number : listed) succeeded &= SendEvent(viewer, tasks, number, options.event);
            break;
    }
    return ExitCodeOf(succeeded);
}

}  // namespace velmora
