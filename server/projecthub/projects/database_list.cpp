#include "server/projecthub/projects/database_list.h"

#include <sys/stat.h>

#include <algorithm>

#include "core/time/date_time.h"
#include "platform/base/file_names.h"
#include "platform/base/guid.h"
#include "platform/base/strings.h"
#include "platform/os/files.h"
#include "platform/os/last_error.h"
#include "server/projecthub/connection/database_name.h"
#include "server/projecthub/setup/server_log.h"
#include "server/projecthub/setup/settings.h"

namespace velmora {
namespace {

constexpr std::string_view kForbiddenCharacters = "\\/[]:|<>+=;,?*\"";
constexpr std::string_view kForbiddenCharacterList = "\\ / [ ] : | < > + = ; , ? * \"";

bool IsAllowedName(std::string_view name) {
    return !Trim(name).empty() && name.find_first_of(kForbiddenCharacters) == std::string_view::npos;
}

std::string NameFromFile(std::string_view databaseName) {
    const std::string_view fileName = NamePart(databaseName);
    const std::string stem = ExtractFileNameEx(fileName, false);
    return stem.empty() ? std::string{fileName} : stem;
}

[[noreturn]] void ThrowMissing(std::int32_t type) {
    throw ENoLogException{
        Format("%s не существует.\r\nВозможно, он удален другим пользователем"_cp, DatabaseTypeName(type))};
}

[[noreturn]] void ThrowNameTaken(std::string_view projectName) {
    throw ENoLogException{Format("Проект с именем \"%s\" уже существует"_cp, projectName)};
}

void TraceItem(std::string_view action, const DatabaseListEntry& entry) {
    ServerTrace(
        "DatabaseList: %s( DatabaseGUID=\"%s\", ProjectName=\"%s\", Attributes=0x%0.8x, DatabaseType=%d, "
        "DriverName=\"%s\", DatabaseName=\"%s\", Params=\"%s\" )",
        action, entry.identity.guid, entry.projectName, entry.attributes, entry.identity.type, entry.address.driverName,
        entry.address.databaseName, MaskPasswords(entry.address.params));
}

// The parameters of a project may hold its password.
bool ReplacePrivateFile(const std::filesystem::path& path, std::string_view text) {
    FileReplacement file{path};
    return file && fchmod(file.Fd(), S_IRUSR | S_IWUSR) == 0 && WriteToFile(file.Fd(), text) && file.Commit();
}

}  // namespace

void CheckProjectName(std::string_view name) {
    if (IsAllowedName(name)) return;
    throw ENoLogException{Format(
        "Название проекта не может быть пустым или состоять только из пробелов, а также содержать следующих символов: %s"_cp,
        kForbiddenCharacterList)};
}

void CheckDatabaseName(std::int32_t type, std::string_view databaseName) {
    if (type < DB_TYPE_TEMPORARY || type > DB_TYPE_ARCHIVE) {
        throw ENoLogException{Format("Неизвестный тип базы данных %d"_cp, type)};
    }
    if (IsAllowedName(NamePart(databaseName))) return;
    throw ENoLogException{Format(
        "Имя базы данных не может быть пустым или состоять только из пробелов, а также содержать следующие символы: %s "_cp,
        kForbiddenCharacterList)};
}

std::vector<DatabaseListEntry> TVelDatabaseList::Entries() const {
    const auto lock = LockList();
    return entries_;
}

std::optional<DatabaseListEntry> TVelDatabaseList::Find(std::string_view guid) const {
    return FindIf([&](const DatabaseListEntry& entry) { return entry.identity.guid == guid; });
}

std::optional<DatabaseListEntry> TVelDatabaseList::FindByDatabaseName(std::string_view databaseName) const {
    return FindIf(
        [&](const DatabaseListEntry& entry) { return SameDatabase(entry.address.databaseName, databaseName); });
}

DatabaseListEntry TVelDatabaseList::GetExisting(std::string_view guid, std::int32_t type) const {
    const std::optional<DatabaseListEntry> entry = Find(guid);
    if (!entry) ThrowMissing(type);
    return *entry;
}

std::string TVelDatabaseList::ProjectNameOf(std::string_view guid) const {
    return Find(guid).value_or(DatabaseListEntry{}).projectName;
}

void TVelDatabaseList::CheckNameIsFree(std::string_view projectName) const {
    if (IsNameTaken(projectName)) ThrowNameTaken(projectName);
}

void TVelDatabaseList::PutEntry(DatabaseListEntry entry) {
    const auto lock = LockList();
    DatabaseListEntry* known = Slot(entry.identity.guid);
    if (!known) return entries_.push_back(std::move(entry));
    entry.lastAccessTime = known->lastAccessTime;
    entry.lock = known->lock;
    *known = std::move(entry);
}

DatabaseListEntry TVelDatabaseList::RegisterDatabase(DatabaseListEntry wanted) {
    const std::string& databaseName = wanted.address.databaseName;
    CheckDatabaseName(wanted.identity.type, databaseName);
    const auto lock = LockList();
    if (const auto known = FindByDatabaseName(databaseName)) return *known;

    std::string& guid = wanted.identity.guid;
    guid = guid.empty() ? CreateGUIDText() : guid.substr(0, kLongestGuid);
    // An archive that has moved takes over its old entry, but a project must not drop out of the list that way.
    const std::optional<DatabaseListEntry> owner = Find(guid);
    if (owner && owner->identity.type == DB_TYPE_PROJECT) ThrowNameTaken(owner->projectName);

    wanted.projectName = UniqueName(wanted.projectName.empty() ? NameFromFile(databaseName) : wanted.projectName);
    wanted.creationTime = DtGetUtcTime();
    PutEntry(wanted);
    return wanted;
}

void TVelDatabaseList::Delete(std::string_view guid) {
    const auto lock = LockList();
    std::erase_if(entries_, [&](const DatabaseListEntry& entry) { return entry.identity.guid == guid; });
}

void TVelDatabaseList::NoteOpening(const DatabaseIdentity& identity, std::int32_t clientId) {
    const auto lock = LockList();
    DatabaseListEntry& entry = ExistingSlot(identity);
    CheckNotLockedByOther(entry, clientId);
    entry.lastAccessTime = DtGetUtcTime();
}

bool TVelDatabaseList::IsUsedByOthers(std::string_view guid, std::int32_t clientId) const {
    return std::ranges::any_of(clients_.List(), [&](const ClientInfo& client) {
        return client.id != clientId && client.databaseGuid == guid;
    });
}

int TVelDatabaseList::LockDatabase(const DatabaseIdentity& identity, std::int32_t lockerId, std::string_view reason) {
    const auto lock = LockList();
    DatabaseListEntry& entry = ExistingSlot(identity);
    if (IsUsedByOthers(identity.guid, lockerId)) {
        throw ENoLogException{Format("%s используется другим пользователем"_cp, DatabaseTypeName(entry.identity.type))};
    }
    CheckNotLockedByOther(entry, lockerId);

    if (entry.lock.lockerId != lockerId) {
        entry.lock = {
            .lockerId = lockerId, .reason = std::string{reason.substr(0, kLongestEntryText)}, .time = DtGetUtcTime()};
    }
    ++entry.lock.counter;
    ServerTrace(
        "DatabaseList: LockDatabase( [in]DatabaseGUID=\"%s\", [in]LockerID=%d, [in]Reason=\"%s\", "
        "[out]LockCounter=%d )",
        identity.guid, lockerId, reason, entry.lock.counter);
    return entry.lock.counter;
}

int TVelDatabaseList::UnlockDatabase(std::string_view guid, std::int32_t lockerId) {
    const auto lock = LockList();
    DatabaseListEntry* entry = Slot(guid);
    if (!entry || entry->lock.counter <= 0) return 0;
    if (entry->lock.lockerId != lockerId) {
        throw ENoLogException{Format("Попытка разблокировать %s, заблокированный другим пользователем"_cp,
                                     DatabaseTypeName(entry->identity.type))};
    }
    if (--entry->lock.counter == 0) entry->lock.lockerId = 0;
    ServerTrace("DatabaseList: UnlockDatabase( [in]DatabaseGUID=\"%s\", [in]LockerID=%d, [out]LockCounter=%d )", guid,
                lockerId, entry->lock.counter);
    return entry->lock.counter;
}

void TVelDatabaseList::LoadFromFile(bool merge) {
    const auto lock = LockList();
    ServerTrace("DatabaseList: LoadFromFile( [in]Merge=%d )", merge);
    if (!merge) entries_.clear();
    CheckFolder();

    const std::optional<std::string> text = ReadWholeFile(file_);
    if (!text && errno != ENOENT) {
        ServerLogFmt("Ошибка чтения файла конфигурации. %s."_cp, ReplaceLineBreaks(SystemErrorLines()));
    }
    for (DatabaseListEntry& entry : ParseDatabaseList(text.value_or(""))) {
        if (!Slot(entry.identity.guid)) TraceItem("LoadItem", entry);
        PutEntry(std::move(entry));
    }
}

void TVelDatabaseList::SaveToFile() const {
    const auto lock = LockList();
    ServerTrace("DatabaseList: SaveToFile()");
    CheckFolder();
    for (const DatabaseListEntry& entry : entries_) {
        if (entry.identity.type == DB_TYPE_PROJECT) TraceItem("SaveItem", entry);
    }
    if (ReplacePrivateFile(file_, FormatDatabaseList(entries_))) return;
    ServerLogFmt("Ошибка сохранения файла конфигурации. %s."_cp, ReplaceLineBreaks(SystemErrorLines()));
}

void TVelDatabaseList::CheckFolder() const {
    if (EnsureFolder(file_.parent_path())) return;
    const int code = errno;
    throw EVelDatabaseList{Format("Код ошибки %d. %s"_cp, code, SystemErrorText(code))};
}

std::optional<DatabaseListEntry> TVelDatabaseList::FindIf(
    const std::function<bool(const DatabaseListEntry&)>& test) const {
    const auto lock = LockList();
    const auto found = std::ranges::find_if(entries_, test);
    return found == entries_.end() ? std::nullopt : std::optional{*found};
}

DatabaseListEntry* TVelDatabaseList::Slot(std::string_view guid) {
    const auto found = std::ranges::find_if(entries_, [&](const auto& entry) { return entry.identity.guid == guid; });
    return found == entries_.end() ? nullptr : &*found;
}

DatabaseListEntry& TVelDatabaseList::ExistingSlot(const DatabaseIdentity& identity) {
    DatabaseListEntry* entry = Slot(identity.guid);
    if (!entry) ThrowMissing(identity.type);
    return *entry;
}

bool TVelDatabaseList::IsNameTaken(std::string_view projectName) const {
    return FindIf([&](const DatabaseListEntry& entry) { return entry.projectName == projectName; }).has_value();
}

std::string TVelDatabaseList::UniqueName(const std::string& wanted) const {
    std::string name = wanted.substr(0, kLongestEntryText);
    for (int number = 2; IsNameTaken(name); ++number) {
        const std::string suffix = Format(" (%d)", number);
        name = wanted.substr(0, kLongestEntryText - suffix.size()) + suffix;
    }
    return name;
}

void TVelDatabaseList::CheckNotLockedByOther(const DatabaseListEntry& entry, std::int32_t clientId) const {
    const std::vector<ClientInfo> clients = clients_.List();
    const auto locker = std::ranges::find_if(
        clients, [&](const ClientInfo& client) { return client.id != clientId && client.id == entry.lock.lockerId; });
    if (locker == clients.end()) return;
    const std::string owner = locker->userName.empty()
                                  ? Format("клиент %d с адреса %s"_cp, locker->id, locker->address)
                                  : Format("пользователь \"%s\" с адреса %s"_cp, locker->userName, locker->address);
    throw ENoLogException{
        Format("%s заблокирован другим пользователем.\r\nПричина блокировки: %s\r\nБлокировку установил %s"_cp,
               DatabaseTypeName(entry.identity.type), entry.lock.reason, owner)};
}

}  // namespace velmora
