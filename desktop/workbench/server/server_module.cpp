#include "desktop/workbench/server/server_module.h"

#include <algorithm>
#include <utility>

#include "core/text/strings.h"
#include "desktop/common/runtime_names/core_binding.h"
#include "desktop/workbench/server/module_tables.h"
#include "platform/base/exception_handler.h"
#include "platform/base/format.h"
#include "platform/base/ini_file.h"
#include "platform/base/string_list.h"
#include "platform/base/strings.h"
#include "platform/base/system_info.h"
#include "platform/base/wait_cursor.h"
#include "platform/controls/services/main_thread.h"
#include "platform/controls/services/message_box.h"
#include "platform/os/cp1251.h"
#include "platform/os/folders.h"
#include "platform/remote/net/hosts.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kProductName = "Велмора-САУ"_cp;
constexpr std::string_view kFirstLoginVersion = "4.0.2.272";
constexpr std::int32_t kCallbackId = 1;
constexpr std::chrono::milliseconds kChangeTestDelay = 1000ms;
constexpr int kConnectedMessage = 101;
constexpr int kOwnCallbackAdded = 2;  // WParam of 101 that leaves the client list alone
constexpr std::int32_t kClientJoined = 2, kClientLeft = 3;

bool OlderThan(std::string_view version, std::string_view minimum) {
    return !minimum.empty() && StrCompareVersions(version, minimum) > 0;
}

}  // namespace

bool LocalServerInstalled() {
    std::error_code ignored;
    return std::filesystem::exists(InstallationFolder() / "bin" / "projecthubsvc", ignored);
}

TVelServerModule::TVelServerModule() : callback_(std::make_shared<TVelServerCallback>()) {
    callback_->OnCallback = [this](TVelServerCallback&, const TVelCallbackMessage& message) {
        OnServerMessage(message);
    };
    callback_->OnChange = [this](TVelServerCallback&, const ChangeNotice& notice) { DataChanged(notice); };
    AfterConnect = [this] { AfterServerConnect(); };
    BeforeDisconnect = [this] { callback_->DispatchCallback({.msg = kModuleDisconnectedCode}); };
    OnTransferProgress = [this](VELDBPROGRESS direction, int percent) {
        callback_->DispatchCallback({.msg = CM_PROGRESS_STATE, .wParam = direction, .lParam = percent});
    };
    CreateDataSets();
    BindRules();
    images_->media = &DataSet("CFG_MEDIA");
    sounds_->media = &DataSet("CFG_MEDIA");
    images_->refreshMedia = [this] { RefreshDataSet(DataSet("CFG_MEDIA")); };
    sounds_->refreshMedia = [this] { RefreshDataSet(DataSet("CFG_MEDIA")); };
    trends_->OnGetChannelParams = [this](TObject&, TTrendServerChannel& channel) { UpdateTrendChannel(channel); };
    Services.imageSize = [](ByteView file, std::string_view extension) -> std::optional<std::pair<int, int>> {
        TBitmap picture;
        if (!LoadPictureFromBuffer(picture, extension, file)) return std::nullopt;
        return std::pair{picture.Width(), picture.Height()};
    };
    Services.soundLength = [](ByteView file, std::string_view extension) -> std::optional<int> {
        const int seconds = GetSoundLengthFromData(extension, file);
        return seconds < 0 ? std::nullopt : std::optional<int>{seconds};
    };
}

TVelServerModule::~TVelServerModule() {
    RunIgnoringExceptions([this] { Disconnect(true); });
}

TClientDataSet2& TVelServerModule::DataSet(std::string_view provider) const {
    const auto found = byName_.find(std::string{provider});
    if (found == byName_.end()) throw EDataSetError{Format("Набор данных \"%s\" не найден"_cp, provider)};
    return *found->second;
}

void TVelServerModule::CreateDataSets() {
    for (const ModuleTable& table : kModuleTables) {
        TClientDataSet2& dataSet = AddDataSet(std::string{table.name});
        byName_.emplace(std::string{table.name}, &dataSet);
        if (table.name.starts_with("PROC_NEW_")) {
            dataSet.Tag = kNeverRefreshedTag;
            dataSet.Request.params.Set("RECORD_COUNT", 1);
        }
        if (table.gate != GateUse::None) {
            dataSet.BeforeOpen = [this, &dataSet](TDataSet&) { RunGate(dataSet, /*forApply=*/false); };
        }
        if (table.gate == GateUse::OpenAndApply || table.gate == GateUse::OpenThenPartner) {
            dataSet.BeforeApplyUpdates = [this, &dataSet](TDataSet&) { RunGate(dataSet, /*forApply=*/true); };
        }
        for (const CalculatedField& field : table.calculated) {
            dataSet.AddField({.name = std::string{field.name}, .type = field.type, .size = field.size},
                             FieldKind::Calculated);
        }
    }
}

void TVelServerModule::RunGate(const TClientDataSet2& dataSet, bool forApply) {
    const ModuleTable& table = FindModuleTable(dataSet.Name);
    if (forApply && !table.partner.empty()) {
        TClientDataSet2& partner = DataSet(table.partner);
        if (partner.ChangeCount() > 0) {
            // A refused partner keeps its changes, the user's other edits of it among them, until the user cancels
            // them: the failure may pass, and the next apply sends them all.
            partner.ApplyUpdates();
            return;
        }
        if (table.gate == GateUse::OpenThenPartner && table.partnerGateless) {
            OpenProject();
            return;
        }
    }
    OpenProject(table.database, table.server);
}

// Session.

void TVelServerModule::SetServerName(const std::string& name) {
    SetServerHost(name);
    trends_->SetServerName(name);
}

void TVelServerModule::SetProjectGUID(const std::string& guid) {
    projectGuid_ = guid;
    if (guid.empty()) return;
    trends_->SetProjectGuid(guid);
    GetTrendServerList().Add(*trends_);
}

void TVelServerModule::AfterServerConnect() {
    const auto server = GetAppServer();
    try {
        ClientID = server->ClientID();
        server->RegisterCallback(kCallbackId, callback_);
        server->SetClientName(ClientName);
    } catch (...) {
        TVelClientDataModule::Disconnect();
        throw;
    }
    callback_->DispatchCallback({.msg = kConnectedMessage, .wParam = 1});
}

bool TVelServerModule::ConnectServer(std::string_view minimumServerVersion) {
    if (IsLocalHostName(ServerName()) && !Services.localServerInstalled) {
        throw Exception{
            "Cервер проектов не установлен. Установите сервер проектов Велмора-САУ с помощью программы установки и "
            "попытайтесь снова"_cp};
    }
    const bool wasConnected = IsConnected();
    const IVelAppServer* before = wasConnected ? GetAppServer().get() : nullptr;
    try {
        Connect();
        const auto server = GetAppServer();
        const std::string version = server->GetVersionStr("FileVersion");
        if (OlderThan(version, minimumServerVersion)) {
            throw Exception{
                Format("Сервер проектов имеет устаревшую версию (версия сервера %s, требуется версия %s или выше)"_cp,
                       version, minimumServerVersion)};
        }
        return !wasConnected || server.get() != before;
    } catch (...) {
        RunIgnoringExceptions([this] { TVelClientDataModule::Disconnect(); });
        throw;
    }
}

bool TVelServerModule::OpenProject(std::string_view minimumDatabaseVersion, std::string_view minimumServerVersion) {
    const bool connected = ConnectServer(minimumServerVersion);
    const WaitCursor busy;
    GetProjectListIntf()->Open(ProjectGUID());
    const auto database = GetDatabase();
    const bool connectedHere = !database->Connected();
    if (connectedHere) database->Connect();
    // Also on a connection that is already open and has nothing left to check: a connection that another operation
    // holds busy refuses the transaction here, as the open's own failure, before the login could take it for a wrong
    // password.
    bool transactionHere = !database->InTransaction();
    const auto endTransaction = [&] {
        if (std::exchange(transactionHere, false)) RunIgnoringExceptions([&] { database->Rollback(); });
    };
    try {
        if (transactionHere) database->StartTransaction();
        if (connectedHere) {
            const std::string type = database->GetVersion("DATABASE_TYPE");
            if (type.empty()) {
                throw Exception{Format(
                    "Проект не является правильным проектом %s или доступ к нему запрещен настройками безопасности "
                    "сервера баз данных"_cp,
                    kProductName)};
            }
            if (type != std::to_string(DB_TYPE_PROJECT)) {
                throw Exception{
                    Format("Проект не является правильным проектом %s или формат не поддерживается"_cp, kProductName)};
            }
            if (database->GetVersion("DATABASE_GUID") != ProjectGUID()) {
                throw Exception{
                    "Обнаружена подмена базы данных проекта. Для продолжения работы с проектом восстановите его "
                    "оригинальную базу данных"_cp};
            }
        }
        if (!minimumDatabaseVersion.empty()) {
            const std::string version = database->GetVersion("DATABASE");
            if (OlderThan(version, minimumDatabaseVersion)) {
                throw Exception{Format(
                    "База данных проекта имеет устаревшую версию (версия проекта %s, требуется версия %s или выше)"_cp,
                    version, minimumDatabaseVersion)};
            }
        }
        // Inside the open's own transaction and connection, which the server's login then uses, rather than
        // starting a transaction of its own on a connection of its own. The transaction ends before the user is told
        // or asked anything: the windows go on working behind a prompt, and what they store must not join it.
        Login(true, 0, endTransaction);
    } catch (...) {
        endTransaction();
        if (connectedHere) RunIgnoringExceptions([&] { database->Disconnect(false); });
        throw;
    }
    endTransaction();
    if (connectedHere && keepers_ > 0) {
        kept_ = database;
    } else if (connectedHere) {
        RunIgnoringExceptions([&] { database->Disconnect(false); });
    }
    // Only a new connection needs the comparison with the last apply; later changes arrive as notifications.
    if (connected) HasConfigChanges(true);
    return connected;
}

std::string TVelServerModule::LoginName(const std::string& name) const {
    return GetComputerNameStr() + '\\' + name;
}

void TVelServerModule::Login(bool tryStored, std::int32_t requiredGrantMask) {
    Login(tryStored, requiredGrantMask, {});
}

void TVelServerModule::Login(bool tryStored, std::int32_t requiredGrantMask,
                             const std::function<void()>& beforeAsking) {
    bool asking = false;
    const auto ask = [&] {
        if (!std::exchange(asking, true) && beforeAsking) beforeAsking();
    };
    std::string name = UserName.empty() ? std::string{kAdministratorUserName} : UserName;
    std::string digest = UserName.empty() ? MD5Str("") : Password;
    const auto server = GetAppServer();
    if (OlderThan(server->GetVersionStr("FileVersion"), kFirstLoginVersion)) {
        UserName = name;
        Password = digest;
        return;
    }
    const auto database = GetDatabase();
    const auto granted = [&] { return requiredGrantMask == 0 || (requiredGrantMask & database->UserGrantMask1()); };
    std::string failure;  // what a login without a prompt fails with
    const auto refuseRights = [&](const std::string& who) {
        ask();
        failure = Format("У пользователя \"%s\" недостаточно прав для выполнения данной операции."_cp, who);
        ShowMessageBox({.text = failure, .icon = TMessageIcon::Error});
    };
    if (tryStored) {
        try {
            database->Login(LoginName(name), digest);
            if (granted()) {
                UserName = name;
                Password = digest;
                loginCancelled_ = false;
                return;
            }
            refuseRights(name);
        } catch (const Exception& error) {
            ask();
            failure = error.what();
            // The warning announces the prompt; without one the failure goes to the caller alone.
            if (!UserName.empty() && Services.changeUserPrompt) {
                ShowMessageBox(
                    {.text = Format("Не удается проверить подлинность пользователя \"%s\":\r\r%s."_cp, name, failure) +
                             "\r\r" +
                             "Для продолжения работы необходимо ввести имя пользователя и пароль повторно. В случае "
                             "отмена ввода пароля проект будет закрыт, все несохраненные изменения будут потеряны."_cp,
                     .icon = TMessageIcon::Warning});
            }
        }
    }
    ask();
    for (;;) {
        if (!Services.changeUserPrompt) {
            if (!failure.empty()) throw Exception{failure};
            Abort();
        }
        if (!Services.changeUserPrompt(*this, name, digest)) {
            if (tryStored && requiredGrantMask == 0) {
                loginCancelled_ = true;
                PostCall([this] { Disconnect(true); });
            }
            Abort();
        }
        if (granted()) break;
        refuseRights(name);
    }
    // The prompt logs in with the trimmed name, and that is the one a silent login must try again.
    UserName = std::string{Trim(name)};
    Password = digest;
    loginCancelled_ = false;
}

bool TVelServerModule::IsLoginProtected() const {
    if (!IsConnected()) return false;
    return !(UserName == kAdministratorUserName && Password == MD5Str(""));
}

void TVelServerModule::SetAdministratorPassword(const std::string& digest) {
    TClientDataSet2& users = DataSet("CFG_USERS");
    RefreshDataSet(users);
    if (!users.Locate("USER_NO", 1)) {
        throw Exception{"Не найдена учетная запись пользователя Администратор"_cp};
    }
    try {
        users.Edit();
        users.FieldByName("PASSWD").SetValue(NewPasswdStr(digest));
        users.FieldByName("F_DISABLED").SetValue(0);
        users.Post();
        users.ApplyUpdates();
    } catch (...) {
        users.Cancel();
        users.CancelUpdates();
        throw;
    }
    UserName = kAdministratorUserName;
    Password = digest;
    Notify(users, TreeChangeCode(TreeTable::Users, TreeChange::Changed), 0, 1);
}

std::shared_ptr<IVelDatabase> TVelServerModule::OpenDatabase(std::int32_t databaseType, const std::string& driverName,
                                                             const std::string& databaseName, const std::string& params,
                                                             std::int32_t attributes, std::string projectName,
                                                             std::string databaseGuid) {
    GetAppServer()->OpenDatabase(databaseType, driverName, databaseName, params, attributes, projectName, databaseGuid);
    return GetDatabase();
}

bool TVelServerModule::CheckArchiveDatabase(const std::string& projectGuid, const std::string& archiveGuid,
                                            std::string_view minimumVersion) {
    const WaitCursor busy;
    const auto database = GetDatabase();
    const bool connectedHere = !database->Connected();
    if (connectedHere) database->Connect();
    const bool transactionHere = !database->InTransaction();
    const auto finish = [&] {
        if (transactionHere) RunIgnoringExceptions([&] { database->Rollback(); });
        if (connectedHere) RunIgnoringExceptions([&] { database->Disconnect(false); });
    };
    try {
        if (transactionHere) database->StartTransaction();
        const std::string type = database->GetVersion("DATABASE_TYPE");
        if (type.empty()) {
            throw Exception{Format(
                "Архив не является правильным архивом %s или доступ к нему запрещен настройками безопасности сервера "
                "баз данных"_cp,
                kProductName)};
        }
        if (type != std::to_string(DB_TYPE_ARCHIVE)) {
            throw Exception{
                Format("Архив не является правильным архивом %s или формат не поддерживается"_cp, kProductName)};
        }
        if (database->GetVersion("DATABASE_GUID") != archiveGuid) {
            throw Exception{
                "Обнаружена подмена базы данных архива. Для продолжения работы с архивом восстановите его "
                "оригинальную базу данных"_cp};
        }
        if (!projectGuid.empty() && database->GetVersion("PROJECT_GUID") != projectGuid) {
            throw Exception{"База данных архива используется другим проектом"_cp};
        }
        const std::string version = database->GetVersion("DATABASE");
        if (OlderThan(version, minimumVersion)) {
            throw Exception{
                Format("База данных архива имеет устаревшую версию (версия архива %s, требуется версия %s или выше)"_cp,
                       version, minimumVersion)};
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return true;
}

void TVelServerModule::CloseDatabase() {
    if (IsConnected()) RunIgnoringExceptions([this] { GetAppServer()->CloseDatabase(); });
}

void TVelServerModule::CloseProject() {
    if (IsConnected()) RunIgnoringExceptions([this] { GetProjectListIntf()->Close(); });
    UserName.clear();
    Password.clear();
}

TVelServerModule::DatabaseKeep::~DatabaseKeep() {
    if (--module_.keepers_ > 0 || !module_.kept_) return;
    const std::shared_ptr<IVelDatabase> database = std::exchange(module_.kept_, nullptr);
    RunIgnoringExceptions([&] { database->Disconnect(false); });
}

void TVelServerModule::Disconnect(bool notify) {
    const WaitCursor busy;
    kept_.reset();  // the server ends it with the connection
    if (IsConnected()) {
        RunIgnoringExceptions([this] { GetAppServer()->UnregisterCallback(kCallbackId); });
    }
    RunIgnoringExceptions([this] { TVelClientDataModule::Disconnect(); });
    callback_->DispatchCallback({.msg = kModuleDisconnectedCode, .wParam = notify ? 1 : 0});
    ClientList.clear();
    CloseDataSets();
}

bool TVelServerModule::HasConfigChanges(bool now) {
    changeTimer_.Stop();
    if (!now) {
        changeTimer_.StartOnce(kChangeTestDelay, [this] { RunIgnoringExceptions([this] { HasConfigChanges(true); }); });
        return ConfigChanged;
    }
    if (!IsConnected()) return ConfigChanged;
    const WaitCursor busy;
    TClientDataSet2& diff = DataSet("PROC_APPLY_DIFF");
    bool changed = false;
    try {
        diff.Close();
        diff.Open();
        for (diff.First(); !diff.Eof() && !changed; diff.Next()) {
            changed = diff.FieldByName("TABLE_IDNO").AsInteger() != diff.FieldByName("APPLY_IDNO").AsInteger();
        }
    } catch (const std::exception&) {
        // What was read so far stands.
    }
    RunIgnoringExceptions([&] { diff.Close(); });
    ConfigChanged = changed;
    return changed;
}

void TVelServerModule::RefreshDataSet(TClientDataSet2& dataSet, bool closeFirst) {
    if (dataSet.Tag == kNeverRefreshedTag || dataSet.Tag == kRefreshingTag) return;
    dataSet.Tag = kRefreshingTag;
    try {
        if (closeFirst) dataSet.Close();
        dataSet.Open();
    } catch (...) {
        dataSet.Tag = 0;
        throw;
    }
    dataSet.Tag = 0;
}

void TVelServerModule::CloseDataSets(TClientDataSet2* dataSet) {
    if (dataSet) return dataSet->Close();
    TVelClientDataModule::CloseDataSets();
    ChangedByOthers = false;
}

std::string TVelServerModule::GetJournalUserName() const {
    return GetComputerNameStr() + '\\' + UserName;
}

void TVelServerModule::OnServerMessage(const TVelCallbackMessage& message) {
    if (message.msg == CM_SHUTDOWN_REQUEST && Services.leaveOnShutdown) {
        Disconnect(false);
        if (Services.announceShutdown && !ServerModuleList().AnyConnected(ServerName())) {
            ShowMessageBox({.text = Format("Соединение с сервером проектов \"%s\" закрыто по команде сервера. "
                                           "Сообщение от сервера:\r\r%s."_cp,
                                           DisplayHostName(ServerName()), message.sParam),
                            .icon = TMessageIcon::Warning});
        }
    }
    if (message.sParam == ProjectGUID() && !ProjectGUID().empty()) {
        if (message.msg == CM_TABLE_CHANGE) {
            ConfigChanged = true;
            if (message.senderId != ClientID) ChangedByOthers = true;
        } else if (message.msg == CM_CONFIG_APPLY) {
            ConfigChanged = false;
        }
    }
    const bool clientsChanged =
        (message.msg == CM_CLIENTS_CHANGE && (message.wParam == kClientJoined || message.wParam == kClientLeft)) ||
        message.msg == CM_DATABASE_LOGIN || (message.msg == kConnectedMessage && message.wParam != kOwnCallbackAdded) ||
        message.msg == kModuleDisconnectedCode;
    if (IsConnected() && message.senderId != 0 && clientsChanged) RebuildClientList();
}

void TVelServerModule::RebuildClientList() {
    ClientList.clear();
    try {
        TStringList lines;
        lines.SetCommaText(GetAppServer()->GetClientsInfo());
        const TMemIniFile clients{lines.Text()};
        for (const std::string& section : clients.ReadSections()) {
            const std::string guid = clients.ReadString(section, "DatabaseGUID");
            const std::string user = clients.ReadString(section, "UserName");
            if (guid.empty() || guid != ProjectGUID() || user.empty()) continue;
            const std::string client = clients.ReadString(section, "ClientName");
            const std::size_t slash = client.rfind('\\');
            std::string line = (slash == std::string::npos ? std::string{} : client.substr(0, slash + 1)) + user;
            if (section == std::to_string(ClientID)) line += " (это Вы)"_cp;
            ClientList.push_back(std::move(line));
        }
    } catch (const std::exception&) {
        // The list stays as far as it got.
    }
}

// The module list.

TVelServerModuleList& ServerModuleList() {
    static TVelServerModuleList list;
    return list;
}

TVelServerModule* TVelServerModuleList::Find(const std::string& serverName, const std::string& projectGuid) const {
    for (const auto& module : modules_) {
        if (EqualsNoCase(module->ServerName(), serverName) && EqualsNoCase(module->ProjectGUID(), projectGuid)) {
            return module.get();
        }
    }
    return nullptr;
}

TVelServerModule& TVelServerModuleList::FindOrCreate(const std::string& serverName, const std::string& projectGuid) {
    TVelServerModule* module = Find(serverName, projectGuid);
    return module ? *module : AddNew(serverName, projectGuid);
}

TVelServerModule& TVelServerModuleList::AddNew(const std::string& serverName, const std::string& projectGuid) {
    auto module = std::make_unique<TVelServerModule>();
    module->SetServerName(serverName);
    module->SetProjectGUID(projectGuid);
    return *modules_.emplace_back(std::move(module));
}

bool TVelServerModuleList::AnyConnected(const std::string& serverName) const {
    return std::ranges::any_of(modules_, [&](const auto& module) {
        return (serverName.empty() || EqualsNoCase(module->ServerName(), serverName)) && module->IsConnected();
    });
}

void TVelServerModuleList::DisconnectServer(const std::string& serverName, bool notify) {
    for (const auto& module : modules_) {
        if (!serverName.empty() && !EqualsNoCase(module->ServerName(), serverName)) continue;
        module->CloseProject();
        module->Disconnect(notify);
    }
    RunPostedCalls();
}

}  // namespace velmora
