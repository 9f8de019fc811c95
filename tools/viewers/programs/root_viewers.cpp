// adminview and projectview: the running administrators of this computer, as the root segment lists them.
#include "core/shm/segment.h"
#include "tools/viewers/frame/selection.h"

namespace velmora {
namespace {

constexpr ToolHelp kAdminHelp{
    .letters = "rHDN",
    .title = "Velmora-4 Runtime administrators viewer.",
    .usage =
        "Usage: adminview [-r] [-H] [-D] [-N] [adm1 adm2 ...]\n"
        "Options:\n"
        "  -r         Report administrators status.\n"
        "  -H         Print Root SHM header and exit.\n"
        "  -D         Select administrators using IDs instead of numbers.\n"
        "  -N         Display a numerical field values as is without interpretation.\n"
        "  adm        Runtime administrator number to operate on.\n",
};

constexpr ToolHelp kProjectHelp{
    .letters = "A:",
    .title = "Velmora-4 Runtime project information viewer.",
    .usage =
        "Usage: projectview [-A number]\n"
        "Options:\n"
        "  -A number  Set Runtime administrator ID. Skip to autodetect.\n",
};

constexpr TableTexts kAdminTexts{
    .notFound = "Administrator \"%s\" not found.\n",
    .found = "Found %d administrator(s).\n",
    .none = "No administrators found.\n",
};

// FAILED: it runs, and has left a task of its node stopped.
enum class RunState { Stop, Start, Run, Failed };
constexpr CodeName kRunStateNames[] = {
    {RunState::Stop, "STOP"},
    {RunState::Start, "START"},
    {RunState::Run, "RUN"},
    {RunState::Failed, "FAILED"},
};
constexpr CodeName kReadyNames[] = {{RootEntryFlags::Ready, "READY"}, {RootEntryFlags::TaskFailed, "FAILED"}};
constexpr CodeName kDboperTypeNames[] = {
    {DboperType::None, "NULL"},
    {DboperType::Sram, "SRAM"},
    {DboperType::File, "FILE"},
    {DboperType::Shm, "SHM"},
};

enum class Mode { Records, Header, Report };

struct AdminOptions {
    Mode mode = Mode::Records;
    bool byId = false;
    Style style;
    std::vector<std::string> records;
};

AdminOptions ReadAdminOptions(Words words) {
    AdminOptions options;
    ToolOptions line{words, kAdminHelp};
    while (const int letter = line.Next()) {
        switch (letter) {
            case 'r': options.mode = Mode::Report; break;
            case 'H': options.mode = Mode::Header; break;
            case 'D': options.byId = true; break;
            case 'N': options.style.raw = true; break;
            default: line.RefuseOption();
        }
    }
    options.records = line.Operands();
    return options;
}

bool Runs(const RootEntry& entry) {
    return ShmIsAdmExists(entry.admId) == 1;
}

RunState RunStateOf(const RootEntry& entry) {
    if (!Runs(entry)) return RunState::Stop;
    if (entry.flags.Has(RootEntryFlags::TaskFailed)) return RunState::Failed;
    return entry.flags.Has(RootEntryFlags::Ready) ? RunState::Run : RunState::Start;
}

// The root exists while any runtime keeps its mutex; without one the computer runs none.
void AttachRoot(ShmHandle& shm) {
    if (ShmOpen(0, kShmVersion, {}, shm) == 0) return;
    const int error = _wingeterrno();
    NamedMutex mutex;
    if (IpcOpenMutex(VelGetObjectName(0, kRootObject), mutex) < 0) Quit("%s Runtime is not running.\n", kProductName);
    IpcCloseMutex(mutex);
    _winseterrno(error);
    QuitWithError("Unable to open Root SHM. Error code %d. %s.\n");
}

int SlotOf(std::span<const RootEntry> entries, std::string_view argument, bool byId) {
    const std::optional<int> number = argument.empty() ? std::nullopt : ParseDecimal(argument);
    if (number && !byId && *number >= 0 && *number < kRootEntryCount) return *number;
    for (int slot = 0; number && byId && slot < kRootEntryCount; ++slot) {
        if (Runs(entries[slot]) && entries[slot].admId == *number) return slot;
    }
    Quit(RuntimeFormat{kAdminTexts.notFound}, argument);
}

void PrintEntry(int slot, const RootEntry& entry, const Style& style) {
    Print("Adm. No:          %d %s\n", slot, EmptyMark(Runs(entry)));
    Print("Adm. ID:          %d\n", entry.admId);
    Print("Adm. Process ID:  %d %s\n", entry.processId, ProcessMark(entry.processId, style));
    Print("Adm. Thread ID:   %d %s\n", entry.threadId, ThreadMark(entry.threadId, style));
    Print("Work SHM Flags:   %s\n", FlagsText(entry.flags, kReadyNames, style));
    Print("Work SHM Size:    %d %s\n", entry.workSize, UnitText("bytes", style));
    Print("Conf SHM Size:    %d %s\n", entry.confSize, UnitText("bytes", style));
    Print("NVRAM Type:       %s\n", PaddedEnumText(entry.dboperType, kDboperTypeNames, style));
    Print("NVRAM Size:       %d %s\n", entry.dboperSize, UnitText("bytes", style));
    Print("NVRAM Update:     %d %s\n", entry.dboperPeriod, UnitText("cycles", style));
    Print("Project Server:   %s\n", entry.projectServers);
    Print("Project GUID:     %s\n", entry.projectGuid);
    Print("Project Name:     %s\n", entry.projectName);
    Print("Node ID:          %d\n", entry.nodeId);
    Print("Node Name:        %s\n", entry.nodeName);
    Print("Data Directory:   %s\n", entry.dataDir);
    Print("Log Directory:    %s\n", entry.logDir);
    Print("Reg Key:          %s\n", entry.registryKey);
    Print("Runtime Status:   %s\n", EnumText(RunStateOf(entry), kRunStateNames, style));
}

void PrintRootHeader(const ShmHandle& shm, const Style& style) {
    PrintSeparator();
    Print("SHM Version:      %d\n", shm.rootSegment->version);
    Print("SHM Size:         %d %s\n", shm.rootSection.size, UnitText("bytes", style));
    Print("Max Adm. Count:   %d\n", kRootEntryCount);
    Print("Max Adm. ID:      %d\n", shm.rootSegment->lastAdmId);
    PrintSeparator();
}

void Report(std::span<const RootEntry> entries, const Selection& slots, const Style& style) {
    Print(" AID SERVER               PROJECT                                NODE STATE\n");
    for (const int slot : slots) {
        const RootEntry& entry = entries[slot];
        Print("%4d %-20s %-38s %4d %5s\n", entry.admId, entry.projectServers, entry.projectGuid, entry.nodeId,
              EnumText(RunStateOf(entry), kRunStateNames, style));
    }
}

}  // namespace

int AdminViewMain(Words words) {
    const AdminOptions options = ReadAdminOptions(words);
    ShmHandle shm;
    AttachRoot(shm);
    const std::span<const RootEntry> entries = shm.rootSegment->entries;
    Selection slots;
    for (const std::string& argument : options.records) slots.push_back(SlotOf(entries, argument, options.byId));
    if (options.records.empty()) {
        for (int slot = 0; slot < kRootEntryCount; ++slot) {
            if (Runs(entries[slot])) slots.push_back(slot);
        }
    }

    switch (options.mode) {
        case Mode::Records:
            PrintBlocks(slots, kAdminTexts, [&](int slot) { PrintEntry(slot, entries[slot], options.style); });
            break;
        case Mode::Header: PrintRootHeader(shm, options.style); break;
        case Mode::Report: Report(entries, slots, options.style); break;
    }
    return EXIT_SUCCESS;
}

int ProjectViewMain(Words words) {
    const ViewerOptions options = ReadViewerOptions(words, kProjectHelp);
    const int admId = RequireAdministrator(options.admId, AdministratorStage::Ready);
    ShmHandle shm;
    if (ShmOpen(admId, kShmVersion, ShmOpenFlags::RootOnly, shm) < 0) {
        QuitWithError("Unable to open Work SHM. Error code %d. %s.\n");
    }
    const RootEntry& entry = *shm.root;
    Print("Project Server:   %s\n", entry.projectServers);
    Print("Project GUID:     %s\n", entry.projectGuid);
    Print("Project Name:     %s\n", entry.projectName);
    Print("Node ID:          %d\n", entry.nodeId);
    Print("Node Name:        %s\n", entry.nodeName);
    return EXIT_SUCCESS;
}

}  // namespace velmora
