#include "core/install/task_kinds.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>

#include "core/errors/errors.h"
#include "core/records/root_segment.h"
#include "core/text/printf.h"

namespace velmora {
namespace {

constexpr std::size_t kMaxCommandLength = 279;

struct TaskKind {
    int kind;
    std::string_view name;
    std::string_view program = name;
    std::string_view options = "-A$(ADM_ID)";
};

constexpr std::string_view kAdministratorOptions =
    R"x(-S "$(PRJ_SERVER)" -P "$(PRJ_GUID)" -T "$(PRJ_NAME)" -N "$(NODE_ID)" -n "$(NODE_NAME)")x";

// We deliver no program for kinds 74, 75 and 77: they run only with a command from tasks.cfg.
constexpr TaskKind kTaskKinds[] = {
    {.kind = 2, .name = "queuebroker"},
    {.kind = 3, .name = "framegate"},
    {.kind = 4, .name = "iostub", .options = "-A$(ADM_ID) -t4"},
    {.kind = 5, .name = "kmunitio"},
    {.kind = 6, .name = "kmunitio"},
    {.kind = 7, .name = "datagen", .options = "-A$(ADM_ID) -S -H -b -r"},
    {.kind = 8, .name = "runtimeadmin", .options = kAdministratorOptions},
    {.kind = 9, .name = "configloader"},
    {.kind = 11, .name = "watchdog"},
    {.kind = 16, .name = "iostub"},
    {.kind = 17, .name = "upsio"},
    {.kind = 18, .name = "diagio"},
    {.kind = 19, .name = "signalgen"},
    {.kind = 20, .name = "fileio"},
    {.kind = 23, .name = "plcvm"},
    {.kind = 25, .name = "sharedmemio"},
    {.kind = 26, .name = "sharedmemio"},
    {.kind = 27, .name = "heatcalcio"},
    {.kind = 30, .name = "smsio"},
    {.kind = 31, .name = "smsio"},
    {.kind = 32, .name = "smsgate"},
    {.kind = 33, .name = "operatorview"},
    {.kind = 34, .name = "modbusio"},
    {.kind = 35, .name = "modbusio"},
    {.kind = 36, .name = "debugjournal"},
    {.kind = 39, .name = "modbusgate"},
    {.kind = 42, .name = "velda3gate"},
    {.kind = 44, .name = "nmeaio"},
    {.kind = 45, .name = "kmbusio"},
    {.kind = 46, .name = "kmbusio"},
    {.kind = 47, .name = "superflo2eio"},
    {.kind = 49, .name = "opcdaio"},
    {.kind = 50, .name = "opcdaio"},
    {.kind = 51, .name = "snmpio"},
    {.kind = 52, .name = "pschmeterio"},
    {.kind = 53, .name = "gascalcio"},
    {.kind = 54, .name = "mercuryio230", .program = "mercuryio"},
    {.kind = 55, .name = "nodesync"},
    {.kind = 56, .name = "nodesync"},
    {.kind = 57, .name = "controlmgr"},
    {.kind = 58, .name = "traymonitor"},
    {.kind = 62, .name = "dimetixio"},
    {.kind = 63, .name = "dimetixio"},
    {.kind = 64, .name = "superflo21io"},
    {.kind = 67, .name = "archiveloader"},
    {.kind = 68, .name = "upsio"},
    {.kind = 69, .name = "snmpio"},
    {.kind = 70, .name = "isolinkio"},
    {.kind = 71, .name = "isolinkio"},
    {.kind = 72, .name = "velda4io"},
    {.kind = 73, .name = "velda4io"},
    {.kind = 74, .name = "velda3io"},
    {.kind = 75, .name = "velda3io"},
    {.kind = 76, .name = "iecgate"},
    {.kind = 77, .name = "alarmboard"},
    {.kind = 78, .name = "alarmcidio"},
    {.kind = 79, .name = "energometerio"},
    {.kind = 80, .name = "iecio"},
    {.kind = 81, .name = "iecio"},
    {.kind = 84, .name = "optilogicio"},
    {.kind = 85, .name = "optilogicio"},
    {.kind = 86, .name = "tasksignal"},
    {.kind = 87, .name = "tasksignal"},
    {.kind = 88, .name = "isomonitorio"},
};

// The system tasks of a runtime, by their slot in its root task table. Slot 0 is the administrator itself.
constexpr std::array<int, kRootTaskRecords> kRootTaskSlots{0, kTaskKindDebugJournal, kTaskKindConfigLoader};

std::mutex replacedMutex;
std::map<int, std::string> replacedCommands;

const TaskKind* FindKind(int kind) {
    const TaskKind* row = std::ranges::find(kTaskKinds, kind, &TaskKind::kind);
    return row == std::end(kTaskKinds) ? nullptr : row;
}

}  // namespace

std::string_view VelGetTaskName(int kind) {
    const TaskKind* row = FindKind(kind);
    return row ? row->name : "";
}

std::string VelGetTaskCmd(int kind) {
    const std::scoped_lock lock{replacedMutex};
    if (replacedCommands.contains(kind)) return replacedCommands.at(kind);
    const TaskKind* row = FindKind(kind);
    return row ? StrPrintf("\"$(BIN_DIR)/%s\" %s", row->program, row->options) : "";
}

int VelSetTaskCmd(int kind, std::string_view command) {
    if (kind < 1 || kind >= kTaskKindCount) return Fail(kEINVAL);
    const std::scoped_lock lock{replacedMutex};
    replacedCommands[kind] = command.substr(0, kMaxCommandLength);
    return 0;
}

int VelGetRootTask(int slot) {
    return slot >= 0 && slot < std::ssize(kRootTaskSlots) ? kRootTaskSlots[slot] : 0;
}

}  // namespace velmora
