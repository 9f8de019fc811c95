#include "desktop/companions/archiveloader/archive_loader.h"

#include <array>
#include <utility>

#include "core/time/date_time.h"
#include "platform/base/date_time.h"
#include "platform/base/strings.h"
#include "platform/os/stop_signals.h"

namespace velmora {
namespace {

constexpr std::array<const DataFileKind*, 3> kKinds{&kCurrentFile, &kPointFile, &kEventFile};

// The lines of PARAMS on one line, without the password.
std::string ShownParams(std::string_view params) {
    std::string shown;
    for (const std::string_view line : SplitLines(params)) {
        const std::string_view key = line.substr(0, line.find('='));
        if (!shown.empty()) shown += ';';
        shown += EqualsNoCase(Trim(key), "password") ? StrPrintf("%s=************", key) : std::string{line};
    }
    return shown;
}

}  // namespace

ArchiveLoader::ArchiveLoader(const TaskFrame& frame)
    : tables_{frame.Tables()}, files_{server_, ArchiveFolderOf(*tables_.root)} {
    server_.StartsLocalServer = false;
    server_.SetServerHost("127.0.0.1");
    files_.BeforeFile = [](const std::string&) { return !StopRequested(); };
    LogPrintf(kLogRuntime, "Archive Dir: %s\n", ArchiveFolderOf(*tables_.root));
}

void ArchiveLoader::Configure(const Reload& /*reload*/) {
    current_.reset();
    int count = 0;
    for (const ArchiveRecord& archive : tables_.archives) {
        if (archive.archiveNo == 0 || archive.nodeNo != tables_.header->nodeNo) continue;
        ++count;
        if (archive.flags.Has(ArchiveFlags::Active)) current_ = archive;
    }
    if (!current_) LogPrint(kLogWarning, "Нет текущего архива, архивирование данных проекта отключено\n"_cp);
    const ArchiveRecord shown = current_.value_or(ArchiveRecord{});
    LogPrintf(kLogRuntime, "Конфигурация обновлена, архивов узла %d, текущий \"%s\" (ID %d)\n"_cp, count,
              shown.archiveName, shown.archiveId);
}

void ArchiveLoader::OnUserEvent(TaskEvt event) {
    for (const DataFileKind* kind : kKinds) {
        if (current_ && kind->handOver == event) Load(*current_, *kind);
    }
}

// A writer that was stopped or killed left its last files closed without a word, and a kind whose records are rare,
// such as events, may not close another file for days: what waits from before the start is taken at once.
void ArchiveLoader::Woken() {
    if (!current_ || std::exchange(leftFromBefore_, false) == false) return;
    for (const DataFileKind* kind : kKinds) Load(*current_, *kind);
}

void ArchiveLoader::Load(const ArchiveRecord& archive, const DataFileKind& kind) {
    lastLoadTime_ = DtGetUtcTime();
    server_.ProjectGUID = tables_.root->projectGuid.Str();
    server_.ArchiveName = archive.archiveName.Str();
    server_.ArchiveGUID = archive.archiveGuid.Str();
    server_.DriverName = archive.driverName.Str();
    server_.DatabaseName = archive.databaseName.Str();
    server_.Params = archive.params.Str();
    files_.LoadArchiveFiles(kind);
}

void ArchiveLoader::Dump() {
    const ArchiveRecord archive = current_.value_or(ArchiveRecord{});
    LogPrintf(kLogRuntime, "Текущий архив: \"%s\", ID %d\n"_cp, archive.archiveName, archive.archiveId);
    LogPrintf(kLogRuntime, "GUID архива: %s\n"_cp, archive.archiveGuid);
    LogPrintf(kLogRuntime, "  Драйвер: %s\n"_cp, archive.driverName);
    LogPrintf(kLogRuntime, "  База данных: %s\n"_cp, archive.databaseName);
    LogPrintf(kLogRuntime, "  Параметры: %s\n"_cp, ShownParams(archive.params));
    LogPrintf(kLogRuntime, "  Последняя загрузка: %s\n"_cp, FormatDateTime("dddddd tt", lastLoadTime_));
}

}  // namespace velmora
