#include "tools/viewers/printers/tasks.h"

#include "tools/viewers/frame/tool.h"

namespace velmora {
namespace {

constexpr CodeName kGroupNames[] = {
    {TaskGroup::Begin, "BEGIN"},   {TaskGroup::Input, "INPUT"}, {TaskGroup::Calc, "CALC"},
    {TaskGroup::Output, "OUTPUT"}, {TaskGroup::Link, "LINK"},   {TaskGroup::Serv, "SERV"},
    {TaskGroup::Hmi, "HMI"},       {TaskGroup::Arch, "ARCH"},   {TaskGroup::End, "END"},
};
constexpr CodeName kWaitModeNames[] = {
    {TaskWaitMode::None, "NONE"},
    {TaskWaitMode::Hard, "HARD"},
    {TaskWaitMode::Soft, "SOFT"},
    {TaskWaitMode::Notify, "NTFY"},
};
constexpr CodeName kStatusNames[] = {
    {TaskStatus::Error, "ERROR"}, {TaskStatus::Wait, "WAIT"},     {TaskStatus::Work, "WORK"},
    {TaskStatus::Ready, "READY"}, {TaskStatus::Config, "CONFIG"}, {TaskStatus::Start, "START"},
    {TaskStatus::Stop, "STOP"},
};
constexpr CodeName kFlagNames[] = {
    {TaskFlags::Jump, "JUMP"},
    {TaskFlags::Del, "DEL"},
    {TaskFlags::Up, "UP"},
    {TaskFlags::Err, "ERR"},
    {TaskFlags::Delay, "DELAY"},
    {TaskFlags::Failed, "FAILED"},
    {TaskFlags::ConfigReady, "CREADY"},
    {TaskFlags::ConfigPending, "CPEND"},
    {TaskFlags::Cycle, "CYCLE"},
    {TaskFlags::Guard, "GUARD"},
};

std::string SupportedEventsText(const TaskRuntime& state, const Style& style) {
    std::string text;
    for (int event = 0; event < kTaskEvtCount; ++event) {
        if (state.acceptedEvents & TaskEvtMask(TaskEvt{event})) text += EnumText(event, kTaskEventNames, style) + ' ';
    }
    return text;
}

std::string PendingEventsText(const TaskRuntime& state, const Style& style) {
    std::string text;
    for (int event = 0; event < kTaskEvtCount; ++event) {
        // The counters wrap around.
        const std::int64_t pending = static_cast<std::int32_t>(state.sent[event] - state.received[event]);
        if (pending != 0) text += StrPrintf("%s:%d ", EnumText(event, kTaskEventNames, style), std::abs(pending));
    }
    return text;
}

}  // namespace

void PrintTask(int number, const TaskRecord& task, const Style& style) {
    Print("Task No:          %d %s\n", number, EmptyMark(number == 0 || task.taskNo != 0));
    Print("Task ID:          %d\n", task.taskId);
    Print("IDNO:             %d\n", task.idno);
    Print("Name:             %s\n", task.taskName);
    Print("Options:          %s\n", OptionsText(task.options));
    Print("Group:            %s\n", EnumText(task.groupId, kGroupNames, style));
    Print("Index In Group:   %d\n", task.groupIndex);
    Print("Wait Mode:        %s\n", EnumText(task.waitMode, kWaitModeNames, style));
    Print("Wait Time:        %d %s\n", task.waitTime, UnitText("ms", style));
}

void PrintTaskState(const TaskRuntime& state, const Style& style) {
    const std::string_view ms = UnitText("ms", style);
    Print("Run Command:      %s\n", state.runCommand);
    Print("Run Count:        %d\n", state.runCount);
    Print("Watchdog Tm:      %d\n", state.watchdogTime);
    Print("Process ID:       %d %s\n", state.processId, ProcessMark(state.processId, style));
    Print("Thread ID:        %d %s\n", state.threadId, ThreadMark(state.threadId, style));
    Print("Next Task:        %d\n", state.nextTask);
    Print("Cycle Count:      %d\n", state.cycleCount);
    Print("Config Time:      %.3f %s\n", double{state.configTime}, ms);
    Print("Work Time:        %.3f %s\n", double{state.workTime}, ms);
    Print("Lag Time:         %.3f %s\n", double{state.lagTime}, ms);
    Print("Hint Time:        %d %s\n", state.hintTime, ms);
    Print("Status:           %s\n", EnumText(state.status, kStatusNames, style));
    Print("Status Tm:        %d\n", state.statusCycle);
    Print("Supported Events: %s\n", SupportedEventsText(state, style));
    Print("Pending Events:   %s\n", PendingEventsText(state, style));
    Print("Collisions:       %d\n", state.collisions);
    Print("Flags:            %s\n", FlagsText(state.flags, kFlagNames, style));
    Print("Log Level:        %d\n", state.logLevel);
}

void PrintTaskReportHeading() {
    Print("  NO   ID   PID LOG NAME          MODE  WAIT      WORK      HINT  STATE NEXT\n");
}

void PrintTaskReportLine(int number, const TaskRecord& task, const TaskRuntime& state, const Style& style) {
    const std::string process = ProcessMark(state.processId, style).empty() ? std::to_string(state.processId) : "---";
    // One that the administrator has given up on is more than in error.
    const bool failed = !style.raw && state.flags.Has(TaskFlags::Failed);
    Print("%4d %4d %5s %3d %-12s %5s %5d %9.3f %9d %6s %4d\n", number, task.taskId, process, state.logLevel,
          task.taskName, EnumText(task.waitMode, kWaitModeNames, style), task.waitTime, double{state.workTime},
          state.hintTime, failed ? std::string{"FAILED"} : EnumText(state.status, kStatusNames, style), state.nextTask);
}

}  // namespace velmora
