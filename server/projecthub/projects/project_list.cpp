#include "server/projecthub/projects/project_list.h"

#include "platform/base/exception_handler.h"
#include "platform/base/number_text.h"
#include "server/projecthub/clients/app_server.h"
#include "server/projecthub/clients/call_rules.h"
#include "server/projecthub/hub.h"
#include "server/projecthub/setup/server_log.h"
#include "server/projecthub/setup/stamps.h"

namespace velmora {
namespace {

bool IsSelected(const DatabaseListEntry& entry, std::int32_t wanted) {
    const bool hidden = (entry.attributes & DB_ATTRIBUTE_HIDDEN) != 0;
    const bool shared = (entry.attributes & DB_ATTRIBUTE_SHARED) != 0;
    if (entry.identity.type != DB_TYPE_PROJECT || (hidden && (wanted & DB_ATTRIBUTE_HIDDEN) == 0)) return false;
    return (wanted & (shared ? DB_ATTRIBUTE_SHARED : DB_ATTRIBUTE_NORMAL)) != 0;
}

void ApplyInfo(DatabaseListEntry& entry, const TStringList& info) {
    entry.attributes = StrToIntDef(info.Value("Attributes"), entry.attributes);
    if (info.IndexOfName("DriverName") >= 0) {
        entry.address.driverName = info.Value("DriverName").substr(0, kLongestDriverName);
    }
    if (info.IndexOfName("Params") >= 0) {
        entry.address.params = KeepingPassword(info.Value("Params"), entry.address.params).substr(0, kLongestEntryText);
    }
}

}  // namespace

void DropProjectEntry(Hub& hub, std::int32_t clientId, const std::string& guid) {
    RunIgnoringExceptions([&] {
        TVelDatabaseList& list = hub.databases;
        const auto lock = list.LockList();
        const std::optional<DatabaseListEntry> entry = list.Find(guid);
        if (!entry) return;
        list.Delete(guid);
        list.SaveToFile();
        hub.clients.Notify(kAllClients, {.senderId = clientId, .msg = CM_PROJECTS_CHANGE});
        ServerLogFmt("<%d> Проект \"%s\" удален из списка проектов"_cp, clientId, entry->projectName);
    });
}

TVelProjectList::TVelProjectList(Hub& hub, std::shared_ptr<TAppServer> owner)
    : hub_{hub}, list_{hub.databases}, owner_{std::move(owner)}, clientId_{owner_->ClientID()} {
    ServerTrace("<%d> TVelProjectList.Create()", clientId_);
}

TVelProjectList::~TVelProjectList() {
    ServerTrace("<%d> TVelProjectList.Destroy()", clientId_);
}

std::shared_ptr<IVelAppServer> TVelProjectList::Server() {
    return owner_;
}

std::string TVelProjectList::GetProjectList(std::int32_t attributes) {
    return LoggedCall(clientId_, "IVelProjectList.GetProjectList", [&] {
        list_.LoadFromFile(true);
        TStringList projects;
        for (const DatabaseListEntry& entry : list_.Entries()) {
            if (IsSelected(entry, attributes)) projects.Add(entry.identity.guid + '=' + entry.projectName);
        }
        std::string text = projects.CommaText();
        ServerTrace("<%d> IVelProjectList.GetProjectList( [in]Attributes=0x%0.8x, [out]ProjectsList=\"%s\" )",
                    clientId_, attributes, TraceCut(text));
        return text;
    });
}

std::string TVelProjectList::GetProjectInfo(const std::string& projectGuid) {
    return LoggedCall(clientId_, "IVelProjectList.GetProjectInfo", [&] {
        const DatabaseListEntry entry = list_.GetExisting(projectGuid, DB_TYPE_PROJECT);
        TStringList info = StoredFields(entry);
        info.Put(info.IndexOfName("Params"), "Params=" + WithoutPassword(entry.address.params));
        info.Add(Format("LockerID=%d", entry.lock.lockerId));
        info.Add("LockReason=" + entry.lock.reason);
        info.Add("LockTime=" + ShortStamp(entry.lock.time));
        ServerTrace("<%d> IVelProjectList.GetProjectInfo( [in]ProjectGUID=\"%s\", [out]ProjectInfo=\"%s\" )", clientId_,
                    projectGuid, info.CommaText());
        return info.CommaText();
    });
}

void TVelProjectList::SetProjectInfo(const std::string& projectGuid, const std::string& projectInfo) {
    ServerTrace("<%d> IVelProjectList.SetProjectInfo( [in]ProjectGUID=\"%s\", [in]ProjectInfo=\"%s\" )", clientId_,
                projectGuid, MaskPasswords(projectInfo));
    LoggedCall(clientId_, "IVelProjectList.SetProjectInfo", [&] {
        TStringList info;
        info.SetCommaText(projectInfo);
        const auto lock = list_.LockList();
        DatabaseListEntry entry = list_.GetExisting(projectGuid, DB_TYPE_PROJECT);
        ApplyInfo(entry, info);
        list_.PutEntry(entry);
        SaveAndAnnounce();
        ServerLogFmt("<%d> Свойства проекта \"%s\" изменены"_cp, clientId_, entry.projectName);
    });
}

void TVelProjectList::Open(const std::string& projectGuid) {
    ServerTrace("<%d> IVelProjectList.Open( [in]ProjectGUID=\"%s\" )", clientId_, projectGuid);
    LoggedCall(clientId_, "IVelProjectList.Open", [&] {
        TVelDatabase& database = owner_->Database();
        const DatabaseListEntry entry = list_.GetExisting(projectGuid, DB_TYPE_PROJECT);
        const bool wasOpen = database.DatabaseGUID() == projectGuid;
        database.Bind(entry);
        if (!wasOpen) ServerLogFmt("<%d> Открыт проект \"%s\""_cp, clientId_, entry.projectName);
    });
}

void TVelProjectList::Close() {
    ServerTrace("<%d> IVelProjectList.Close()", clientId_);
    LoggedCall(clientId_, "IVelProjectList.Close", [&] { owner_->Database().Unbind(); });
    ServerLogFmt("<%d> Проект закрыт"_cp, clientId_);
}

void TVelProjectList::AddFile(const std::string& fileName, Out<std::string> projectName, Out<std::string> projectGuid) {
    const DatabaseListEntry entry = LoggedCall(clientId_, "IVelProjectList.AddFile", [&] {
        return RegisterFile(TestProjectFile(fileName), AddsOnTrial(owner_->Database()));
    });
    projectName = entry.projectName;
    projectGuid = entry.identity.guid;
    if (DebugMode()) {
        ServerLogFmt(
            "<%d> IVelProjectList.AddFile( [in]FileName=\"%s\", [out]ProjectName=\"%s\", [out]ProjectGUID=\"%s\" )",
            clientId_, fileName, *projectName, *projectGuid);
    } else {
        ServerLogFmt("<%d> Добавлен существующий проект \"%s\" из файла \"%s\""_cp, clientId_, *projectName, fileName);
    }
}

void TVelProjectList::Remove(const std::string& projectGuid, bool /*deleteFile*/) {
    ServerTrace("<%d> IVelProjectList.Remove( [in]ProjectGUID=\"%s\" )", clientId_, projectGuid);
    LoggedCall(clientId_, "IVelProjectList.Remove", [&] {
        const auto lock = list_.LockList();
        const std::optional<DatabaseListEntry> entry = list_.Find(projectGuid);
        if (!entry) return;
        list_.LockDatabase(entry->identity, clientId_, "Удаление проекта"_cp);
        list_.Delete(projectGuid);
        SaveAndAnnounce();
        ServerLogFmt("<%d> Проект \"%s\" удален из списка проектов"_cp, clientId_, entry->projectName);
    });
}

void TVelProjectList::Rename(const std::string& projectGuid, const std::string& newName) {
    ServerTrace("<%d> IVelProjectList.Rename( [in]ProjectGUID=\"%s\", [in]NewName=\"%s\" )", clientId_, projectGuid,
                newName);
    LoggedCall(clientId_, "IVelProjectList.Rename", [&] {
        CheckProjectName(newName);
        const auto lock = list_.LockList();
        DatabaseListEntry entry = list_.GetExisting(projectGuid, DB_TYPE_PROJECT);
        const std::string oldName = std::exchange(entry.projectName, newName.substr(0, kLongestEntryText));
        if (entry.projectName == oldName) return;
        list_.CheckNameIsFree(entry.projectName);

        list_.LockDatabase(entry.identity, clientId_, "Переименование проекта"_cp);
        list_.PutEntry(entry);
        list_.UnlockDatabase(projectGuid, clientId_);
        SaveAndAnnounce();
        ServerLogFmt("<%d> Проект \"%s\" переименован в \"%s\""_cp, clientId_, oldName, entry.projectName);
    });
}

void TVelProjectList::AddNew(const std::string& driverName, const std::string& databaseName, const std::string& params,
                             bool addLocked, std::string& projectName, std::string& projectGuid) {
    const DatabaseListEntry entry = LoggedCall(clientId_, "IVelProjectList.AddNew", [&] {
        return RegisterNew({.identity = {.guid = projectGuid, .type = DB_TYPE_PROJECT},
                            .projectName = projectName,
                            .address = {.driverName = driverName, .databaseName = databaseName, .params = params}});
    });
    projectName = entry.projectName;
    projectGuid = entry.identity.guid;
    if (DebugMode()) {
        ServerLogFmt(
            "<%d> TVelProjectList.AddNew( [in]DriverName=\"%s\", [in]DatabaseName=\"%s\", [in]AddLocked=%d, "
            "[var]ProjectName=\"%s\", [var]ProjectGUID=\"%s\" )",
            clientId_, driverName, databaseName, addLocked, projectName, projectGuid);
    } else {
        ServerLogFmt("<%d> Добавлен новый проект \"%s\", драйвер \"%s\", файл \"%s\""_cp, clientId_, projectName,
                     driverName, databaseName);
    }
    if (!addLocked) return;
    Open(projectGuid);
    owner_->Database().LockAsCreator();
}

DatabaseListEntry TVelProjectList::TestProjectFile(const std::string& fileName) {
    DatabaseListEntry tested{.address = {.databaseName = fileName}};
    owner_->TestDatabase(fileName, tested.address.driverName, tested.address.params, tested.identity.type,
                         tested.identity.guid);
    if (tested.address.driverName.empty()) {
        throw ENoLogException{
            "Файл не найден или доступ к нему запрещен настройками безопасности операционной системы или формат не поддерживается"_cp};
    }
    if (tested.identity.guid.empty() || tested.identity.type != DB_TYPE_PROJECT) {
        throw ENoLogException{Format(
            "Файл не является проектом %s или доступ к его содержимому запрещен настройками безопасности сервера баз данных"_cp,
            kProductName)};
    }
    return tested;
}

DatabaseListEntry TVelProjectList::RegisterFile(const DatabaseListEntry& tested, bool onTrial) {
    const auto lock = list_.LockList();
    const std::optional<DatabaseListEntry> original = list_.Find(tested.identity.guid);
    const bool listed = list_.FindByDatabaseName(tested.address.databaseName).has_value();
    if (original && !listed) {
        throw ENoLogException{
            Format("Этот файл является копией проекта \"%s\". Копирование файлов проектов вручную не допускается"_cp,
                   original->projectName)};
    }
    DatabaseListEntry entry = list_.RegisterDatabase(tested);
    if (onTrial && !listed) hub_.trialEntries.Add(clientId_, entry.identity.guid);
    SaveAndAnnounce();
    return entry;
}

DatabaseListEntry TVelProjectList::RegisterNew(const DatabaseListEntry& wanted) {
    CheckProjectName(wanted.projectName);
    const auto lock = list_.LockList();
    list_.CheckNameIsFree(wanted.projectName);
    const std::optional<DatabaseListEntry> user = list_.FindByDatabaseName(wanted.address.databaseName);
    if (user && user->identity.type == DB_TYPE_PROJECT) {
        throw ENoLogException{Format("База данных \"%s\" уже используется проектом \"%s\""_cp,
                                     wanted.address.databaseName, user->projectName)};
    }
    DatabaseListEntry entry = list_.RegisterDatabase(wanted);
    SaveAndAnnounce();
    return entry;
}

void TVelProjectList::SaveAndAnnounce() {
    list_.SaveToFile();
    hub_.clients.Notify(kAllClients, {.senderId = clientId_, .msg = CM_PROJECTS_CHANGE});
}

}  // namespace velmora
