#include "tools/utilities/log/log_main.h"

#include <unistd.h>

#include <algorithm>
#include <thread>

#include "core/files/paths.h"
#include "core/time/date_time.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "tools/utilities/log/entry_printer.h"

namespace velmora {
namespace {

constexpr std::chrono::milliseconds kPollPeriod{100};

// The tasks of a stopping runtime may write for a moment after their administrator has gone.
constexpr int kPollsWithoutAdministrator = 15;

constexpr int kExitNoRoot = -1;

std::filesystem::path RuntimeFile(int admId, int generation) {
    ShmHandle shm;
    if (ShmOpen(admId, kShmVersion, ShmOpenFlags::RootOnly, shm) < 0) {
        LogFailure(kLogFatal, "Unable to open Root SHM. Error code %d. %s.\n");
        throw ToolExit{kExitNoRoot};
    }
    return StrMakePath(ToUtf8(shm.root->dataDir),
                       generation == 0 ? "velmora.log" : StrPrintf("velmora.%d", generation));
}

void PrintFile(const std::filesystem::path& path, const LogOptions& options) {
    const std::optional<std::string> content = ReadWholeFile(path);
    if (!content) {
        SetErrorFromErrno();
        QuitWithError("Unable to open file \"%s\". Error code %d. %s.\n", path);
    }
    const EntryPrinter printer{options};
    for (std::string_view rest = *content; !rest.empty();) {
        std::string_view line = rest.substr(0, options.bufferSize - 1);
        if (const std::size_t end = line.find('\n'); end != std::string_view::npos) line = line.substr(0, end + 1);
        printer.PrintFileLine(line);
        rest.remove_prefix(line.size());
    }
}

void Append(const JournalHandle& journal, std::span<const std::string> lines) {
    const auto threadId = static_cast<std::uint32_t>(::gettid());
    for (const std::string& line : lines) {
        const LogRecord entry{
            .level = kLogStart, .threadId = threadId, .task = "log", .text = line, .time = DtGetUtcTime()};
        if (LogShmWrite(journal, entry) < 0) QuitWithError("Unable to write log. Error code %d. %s.\n");
    }
}

bool HasWrapped(const LogJournal& header) {
    return (header.flags & kLogJournalWrapped) != 0;
}

void PrintHeader(const JournalHandle& journal) {
    const LogJournal header = journal.Header();
    PrintSeparator();
    Print("Log Version:      %d\n", header.magic);
    Print("Log Size:         %d bytes\n", journal.shm.size);
    Print("Max Records:      %d\n", header.capacity);
    Print("Current Record:   %d\n", header.writeIndex);
    Print("Flags:            %s\n", std::string_view{HasWrapped(header) ? "FULL" : ""});
    PrintSeparator();
}

// The slot at which the last `count` entries begin.
int SlotOfLast(const JournalHandle& journal, int count) {
    const NamedMutexGuard guard{journal.mutex};
    const LogJournal header = journal.Header();
    const int kept = HasWrapped(header) ? header.capacity - 1 : header.writeIndex;
    if (count > kept) return kLogOldestRecord;
    const int slot = header.writeIndex - count;
    return slot < 0 ? slot + header.capacity : slot;
}

void ReadJournal(const JournalHandle& journal, int admId, const LogOptions& options) {
    std::vector<LogRecord> buffer(std::min<std::size_t>(options.bufferSize, journal.shm.size) / sizeof(LogRecord));
    EntryPrinter printer{options};
    int position = options.lastEntries ? SlotOfLast(journal, *options.lastEntries) : kLogOldestRecord;
    for (int absences = 0; absences < kPollsWithoutAdministrator;) {
        const int size = LogShmRead(journal, position, buffer);
        if (size < 0) QuitWithError("Unable to read log. Error code %d. %s.\n");
        for (const LogRecord& entry : std::span{buffer}.first(size / sizeof(LogRecord))) printer.PrintEntry(entry);
        if (!FlushOutput()) return;
        if (size > 0) {
            absences = 0;
            continue;
        }
        if (!options.follow) return;
        if (!ShmIsAdmExists(admId)) ++absences;
        std::this_thread::sleep_for(kPollPeriod);
    }
}

int ShowLog(Words words) {
    const LogOptions options = ReadLogOptions(words);
    const int admId = RequireAdministrator(options.admId, AdministratorStage::Running);
    if (options.fileGeneration || !options.file.empty()) {
        PrintFile(options.fileGeneration ? RuntimeFile(admId, *options.fileGeneration) : options.file, options);
        return EXIT_SUCCESS;
    }

    JournalHandle journal;
    if (LogShmOpen(LogJournalName(admId), journal) < 0) QuitWithError("Unable to open log. Error code %d. %s.\n");
    switch (options.action) {
        case JournalAction::Read: ReadJournal(journal, admId, options); break;
        case JournalAction::Append: Append(journal, options.strings); break;
        case JournalAction::PrintHeader: PrintHeader(journal); break;
    }
    return EXIT_SUCCESS;
}

}  // namespace

int LogMain(std::span<const std::string> words) {
    return RunTool(ShowLog, words);
}

}  // namespace velmora
