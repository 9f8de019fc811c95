#include "runtime/tasks/watchdog/stall_reports.h"

#include "core/format/formats.h"
#include "core/log/log.h"
#include "core/system/processes.h"
#include "core/time/date_time.h"
#include "core/time/time_zone.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/os/system_log.h"
#include "runtime/tasks/watchdog/cycle_watch.h"

namespace velmora {
namespace {

constexpr std::string_view kSystemLogSource = "Velmora Watchdog 4.0";
constexpr int kRecoveryEventId = 1;
constexpr int kStallEventId = static_cast<int>(0xC0000002);

constexpr std::string_view kWaitModeNames[] = {"NONE", "HARD", "SOFT", "NTFY"};
constexpr std::string_view kStatusNames[] = {"ERROR", "WAIT", "WORK", "READY", "CONFIG", "START", "STOP"};

std::string NameOf(std::span<const std::string_view> names, int number) {
    return number >= 0 && number < std::ssize(names) ? std::string{names[number]} : std::to_string(number);
}

void JournalTask(const TaskRecord& task, const TaskRuntime& runtime) {
    LogPrintf(kLogRuntime, "%4d %4d %5d%c%5s %5d %9.3f %9d %6s %s\n", task.taskNo, task.taskId, runtime.processId,
              SysCheckPid(runtime.processId) ? ' ' : '*', NameOf(kWaitModeNames, Underlying(task.waitMode)),
              task.waitTime, runtime.workTime, runtime.hintTime, NameOf(kStatusNames, Underlying(runtime.status)),
              task.taskName);
}

void JournalTasks(const TablePointers& tables) {
    LogPrint(kLogRuntime, "*** Begin of tasks report ***\n");
    LogPrint(kLogRuntime, "  NO   ID   PID  MODE  WAIT      WORK      HINT  STATE NAME\n");
    // The administrator may be in any state, so its chain is not trusted to end.
    int index = 0;
    for (std::size_t shown = 0; shown < tables.tasks.size(); ++shown) {
        JournalTask(tables.tasks[index], tables.taskRuntime[index]);
        index = tables.taskRuntime[index].nextTask;
        if (index <= 0 || index >= std::ssize(tables.tasks)) break;
    }
    LogPrint(kLogRuntime, "*** End of tasks report ***\n");
}

void AppendToExtremeLog(const RootEntry& root) {
    TzRecord zone;
    TzGetSystemTimeZone(zone);
    const std::string time = FmtDateTimeToStr("ddddd tt", DtUtcTimeToTzTime(DtGetUtcTime(), zone));
    const Descriptor file = OpenFile(std::filesystem::path{ToUtf8(root.dataDir)} / "extreme.log", FileAccess::Append);
    if (file) WriteToFile(file.Fd(), StrPrintf("Extreme stop: %s\r\n", time));
}

std::string SystemLogText(std::string_view headline, const TaskProfile& watchdog, const RootEntry& root) {
    return StrPrintf(
        "%s\n\nSource: %s\nProject Server: %s\nProject GUID: %s\nProject Name %s\nNode ID: %d\nNode Name %s\n"
        "Generator: %s, v.%s\n",
        headline, "Velmora-4", root.projectServers, root.projectGuid, root.projectName, root.nodeId, root.nodeName,
        watchdog.name, watchdog.version);
}

}  // namespace

void ReportStall(const TaskProfile& watchdog, const TablePointers& tables) {
    JournalTasks(tables);
    AppendToExtremeLog(*tables.root);
    const std::string headline = StrPrintf("Extreme situation, cycle is DELAYED for %d ms", kExtremeDelayMs);
    WriteSystemLog(kSystemLogSource, SystemLogSeverity::Error, kStallEventId,
                   SystemLogText(headline, watchdog, *tables.root));
}

void ReportRecovery(const TaskProfile& watchdog, const TablePointers& tables) {
    constexpr std::string_view kHeadline = "Extreme situation is canceled, cycle is RESTORED";
    LogPrintf(kLogError, "%s\n", kHeadline);
    WriteSystemLog(kSystemLogSource, SystemLogSeverity::Information, kRecoveryEventId,
                   SystemLogText(kHeadline, watchdog, *tables.root));
}

}  // namespace velmora
