#include "tests/support/project/project_builder.h"

#include <algorithm>
#include <functional>

#include "core/digest/digests.h"
#include "core/digest/password.h"
#include "core/records/basic_type.h"
#include "core/time/date_time.h"
#include "desktop/common/client/server_callback.h"
#include "platform/base/exception_handler.h"
#include "platform/base/guid.h"
#include "platform/base/system_info.h"

namespace velmora {
namespace {

constexpr std::chrono::minutes kJobPatience{3};
constexpr std::int32_t kEditedConfiguration = 1;
constexpr std::int32_t kInputPoint = 1;  // IO_TYPE

// A table whose rows have the columns <prefix>_ID and <prefix>_NO.
struct Numbering {
    std::string_view provider;
    std::string_view prefix;
    std::string_view procedure;
};

constexpr Numbering kNumberings[] = {
    {"CFG_NODES", "NODE", "PROC_NEW_NODE_ID"},       {"CFG_DEVICES", "DEVICE", "PROC_NEW_DEVICE_ID"},
    {"CFG_POINTS", "POINT", "PROC_NEW_POINT_ID"},    {"CFG_PROGRAMS", "PROGRAM", "PROC_NEW_PROGRAM_ID"},
    {"CFG_SCHEMES", "SCHEME", "PROC_NEW_SCHEME_ID"}, {"CFG_MEDIA", "MEDIA", "PROC_NEW_MEDIA_ID"},
    {"CFG_AGGRS", "AGGR", "PROC_NEW_AGGR_ID"},       {"CFG_ARCHIVES", "ARCHIVE", "PROC_NEW_ARCHIVE_ID"},
    {"CFG_USERS", "USER", "PROC_NEW_USER_ID"},       {"CFG_GROUPS", "GROUP", "PROC_NEW_GROUP_ID"},
    {"CFG_EVENTS", "EVENT", "PROC_NEW_EVENT_ID2"},   {"CFG_CONDITIONS", "CONDITION", "PROC_NEW_CONDITION_ID"},
};

Columns Merged(Columns base, const Columns& changes) {
    for (const auto& [name, value] : changes.Items()) base.Set(name, value);
    return base;
}

Columns Without(const Columns& row, std::initializer_list<std::string_view> names) {
    std::vector<Param> kept = row.Items();
    std::erase_if(kept, [&](const Param& column) { return std::ranges::count(names, column.name) > 0; });
    return Columns{std::move(kept)};
}

void Write(TDataSet& rows, const Columns& columns) {
    for (const auto& [name, value] : columns.Items()) rows.FieldByName(name).SetValue(value);
}

// Nulls are left out, so that a row made from this one gets the database's defaults.
Columns Read(const TDataSet& rows) {
    Columns columns;
    for (const TField* field : rows.Fields()) {
        if (!field->IsNull()) columns.Set(field->FieldName(), field->Value());
    }
    return columns;
}

// Creates the database that the client has open and locked, and lets go of it. Only the last notice tells the outcome.
void CreateOpenDatabase(TVelClientDataModule& client, const std::shared_ptr<CallbackQueue>& queue,
                        const std::string& adminPassword) {
    const auto server = client.GetAppServer();
    const auto database = client.GetDatabase();
    const auto callback = std::make_shared<TVelServerCallback>(queue);
    std::optional<TVelCallbackMessage> outcome;
    callback->OnCallback = [&, ownId = server->ClientID()](TVelServerCallback&, const TVelCallbackMessage& message) {
        const bool running = message.wParam == DB_PROGRESS_STILL_ACTIVE || message.wParam == DB_PROGRESS_CANT_CANCEL;
        if (message.msg == CM_PROGRESS_STATE && message.senderId == ownId && !running) outcome = message;
    };
    server->RegisterCallback(0, callback);

    std::string logFile;
    database->SetUserName(GetComputerNameStr() + '\\' + kAdministratorName);
    database->CreateDatabase(StoredPassword(adminPassword), {}, logFile);
    const Deadline deadline{kJobPatience};
    while (!outcome && client.IsConnected() && WaitFor(queue->Fd(), {deadline}) == IoStatus::Ok) queue->RunPending();
    callback->OnCallback = nullptr;
    if (!outcome) throw Exception{"The server did not finish creating the database"};
    if (outcome->wParam != DB_PROGRESS_COMPLETE) throw Exception{outcome->sParam};

    server->UnregisterCallback(0);
    server->FileDelete(logFile);
    database->Disconnect(/*force=*/false);
    database->UnlockDatabase();
}

}  // namespace

std::string PasswordDigest(std::string_view password) {
    return MD5ToStr(MD5String(password));
}

std::string StoredPassword(std::string_view password) {
    return NewPasswd(PasswordDigest(password));
}

ProjectBuilder::ProjectBuilder(ProjectOptions options)
    : options_(std::move(options)), client_({.callbacks = callbacks_, .onLost = {}}) {
    client_.SetServerHost(options_.host);
    client_.Connect();
    if (!options_.existing) CreateProject();
    client_.ProjectGUID = options_.guid;
    if (options_.existing) client_.OpenProject();
    Login(kAdministratorName, options_.adminPassword);
}

void ProjectBuilder::CreateProject() {
    if (options_.guid.empty()) options_.guid = CreateGUIDText();
    if (options_.databaseName.empty()) {
        const std::filesystem::path folder = client_.GetAppServer()->GetProjectsDir();
        options_.databaseName = folder / (options_.name + ".fdb");
    }
    client_.GetProjectListIntf()->AddNew(options_.driverName, options_.databaseName, options_.params,
                                         /*addLocked=*/true, options_.name, options_.guid);
    try {
        CreateOpenDatabase(client_, callbacks_, options_.adminPassword);
    } catch (const std::exception&) {
        Discard();
        throw;
    }
}

void ProjectBuilder::Discard() {
    // The workbench's module has the project open too, and a project open elsewhere is not removed.
    if (module_) {
        module_->CloseProject();
        RunIgnoringExceptions([this] { module_->Disconnect(false); });
        module_.reset();
    }
    RunIgnoringExceptions([this] { client_.GetProjectListIntf()->Remove(options_.guid, /*deleteFile=*/true); });
    LetGo();
}

// Logs in as the workbench does, with this computer's name in front, so that the journal names the user alike
// whichever of the builder's two connections wrote the row.
void ProjectBuilder::Login(const std::string& userName, std::string_view password) {
    Database().Login(GetComputerNameStr() + '\\' + userName, PasswordDigest(password));
    userName_ = userName;
    digest_ = PasswordDigest(password);
    if (module_) {
        module_->UserName = userName_;
        module_->Password = digest_;
    }
}

TVelServerModule& ProjectBuilder::Module() {
    if (!module_) {
        module_ = std::make_unique<TVelServerModule>();
        module_->SetServerName(options_.host);
        module_->SetProjectGUID(options_.guid);
        module_->UserName = userName_;
        module_->Password = digest_;
    }
    return *module_;
}

void ProjectBuilder::SetLimit(VELDBTABLE table, std::int32_t limit) {
    Update("SYS_MAX_ROWS", {{"TABLE_ID", std::int32_t{table}}}, {{"MAX_ROWS", limit}});
}

// The node record is the workbench's own; its tasks are those of its kind, with the catalogue's settings.
std::int32_t ProjectBuilder::AddNode(const std::string& name, NodeType type, const Columns& columns) {
    const Param ofType{"NODE_TYPE", static_cast<std::int32_t>(type)};
    const std::int32_t nodeOs = CatalogueRow("INF_NODES", ofType).Get("NODE_OS").AsInt();
    const std::int32_t nodeId = Module().NewNode(ofType.value.AsInt(), nodeOs, name);
    Update("CFG_NODES", {{"NODE_ID", nodeId}}, Merged({{"TCP_A1", "127.0.0.1"}}, columns));
    for (const Columns& task : RowsWith("INF_TASK_NODES", ofType)) {
        AddTask(nodeId, task.Get("TASK_ID").AsInt(), Without(task, {"NODE_TYPE", "NODE_OS"}));
    }
    return nodeId;
}

void ProjectBuilder::AddTask(std::int32_t nodeId, std::int32_t taskId, const Columns& columns) {
    const Variant pairId = CatalogueRow("INF_TASKS", {"TASK_ID", taskId}).Get("PAIR_ID");
    std::vector<Columns> tasks = RowsWith("INF_TASKS", {"PAIR_ID", pairId});
    for (Columns& task : tasks) {
        task = Merged(task, {{"NODE_ID", nodeId}, {"TASK_NO", 0}});
        if (task.Get("TASK_ID").AsInt() == taskId) task = Merged(task, columns);
    }
    InsertAll("CFG_TASKS", tasks);
}

std::int32_t ProjectBuilder::AddDevice(std::int32_t nodeId, std::int32_t parentId, std::int32_t addrId,
                                       const Columns& columns) {
    return AddDevices(nodeId, {{.parentId = parentId, .addrId = addrId, .columns = columns}}).front();
}

std::vector<std::int32_t> ProjectBuilder::AddDevices(std::int32_t nodeId, const std::vector<NewDevice>& devices) {
    std::vector<Columns> rows;
    std::vector<std::int32_t> tasks;
    for (const NewDevice& device : devices) {
        rows.push_back(DeviceRow(nodeId, device));
        const Variant* task = rows.back().Find("TASK_ID");
        if (task && task->AsInt() != 0 && std::ranges::count(tasks, task->AsInt()) == 0) tasks.push_back(task->AsInt());
    }
    std::vector<std::int32_t> ids = InsertAll("CFG_DEVICES", rows);
    for (const std::int32_t task : tasks) AddTask(nodeId, task);
    return ids;
}

Columns ProjectBuilder::DeviceRow(std::int32_t nodeId, const NewDevice& device) {
    const Columns place{{"NODE_ID", nodeId},
                        {"PARENT_ID", device.parentId == kNoParent ? Variant::Null() : device.parentId}};
    const Columns kind =
        Without(CatalogueRow("INF_DEVICES", {"ADDR_ID", device.addrId}), {"GROUP_NAME", "ADDR_PARENT"});
    return Merged(Merged(kind, place), device.columns);
}

std::int32_t ProjectBuilder::AddPoint(const std::string& name, const Columns& columns) {
    return AddPoints({Merged({{"POINT_NAME", name}}, columns)}).front();
}

std::vector<std::int32_t> ProjectBuilder::AddPoints(const std::vector<Columns>& points) {
    const Columns input{{"IO_TYPE", kInputPoint},
                        {"DA_TYPE", static_cast<std::int32_t>(TBasicType::Lreal)},
                        {"EU_MIN", 0},
                        {"EU_MAX", 100}};
    std::vector<Columns> rows;
    rows.reserve(points.size());
    for (const Columns& point : points) rows.push_back(Merged(input, point));
    return InsertAll("CFG_POINTS", rows);
}

BuiltArchive ProjectBuilder::AddArchive(std::int32_t nodeId, const std::string& name) {
    const std::filesystem::path project = options_.databaseName;
    BuiltArchive archive{.guid = CreateGUIDText(),
                         .databaseName = project.parent_path() / (project.stem().string() + '.' + name + ".fdb")};
    TVelClientDataModule creator{{.callbacks = callbacks_, .onLost = {}}};
    creator.SetServerHost(options_.host);
    std::string listedName = name;
    creator.OpenDatabase(DB_TYPE_ARCHIVE, options_.driverName, archive.databaseName, options_.params,
                         DB_ATTRIBUTE_NORMAL, listedName, archive.guid);
    CreateOpenDatabase(creator, callbacks_, {});
    creator.GetDatabase()->SetVersion("PROJECT_GUID", Guid());
    creator.CloseArchive();

    archive.id = Insert("CFG_ARCHIVES", {{"NODE_ID", nodeId},
                                         {"ARCHIVE_NAME", name},
                                         {"ARCHIVE_GUID", archive.guid},
                                         {"DRIVER_NAME", options_.driverName},
                                         {"DATABASE_NAME", archive.databaseName},
                                         {"PARAMS", options_.params},
                                         {"F_ACTIVE", 1}});
    return archive;
}

std::vector<std::int32_t> ProjectBuilder::ReserveIds(const std::string& provider, std::size_t count) {
    const auto* numbering = std::ranges::find(kNumberings, provider, &Numbering::provider);
    if (numbering == std::end(kNumberings)) throw Exception{provider + " has no identifiers"};
    return NewIds(std::string{numbering->procedure}, count);
}

std::vector<std::int32_t> ProjectBuilder::InsertAll(const std::string& provider, const std::vector<Columns>& rows) {
    catalogue_.erase(provider);
    const auto* numbering = std::ranges::find(kNumberings, provider, &Numbering::provider);
    const bool numbered = numbering != std::end(kNumberings);
    std::vector<std::int32_t> ids(rows.size());
    if (numbered) {
        const std::string id = std::string{numbering->prefix} + "_ID";
        const auto given = [&](const Columns& row) { return row.Find(id) != nullptr; };
        const auto missing = static_cast<std::size_t>(std::ranges::count_if(rows, std::not_fn(given)));
        const std::vector<std::int32_t> fresh =
            missing == 0 ? std::vector<std::int32_t>{} : ReserveIds(provider, missing);
        for (std::size_t i = 0, next = 0; i < rows.size(); ++i) {
            ids[i] = given(rows[i]) ? rows[i].Get(id).AsInt() : fresh.at(next++);
        }
    }

    TClientDataSet table;
    Attach(table, provider);
    table.Request.maxRows = 0;
    table.Open();
    const std::string prefix{numbered ? numbering->prefix : ""};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        table.Append();
        if (TField* configuration = table.FindField("CONFIG_ID")) configuration->SetValue(kEditedConfiguration);
        if (numbered) Write(table, {{prefix + "_ID", ids.at(i)}, {prefix + "_NO", 0}});
        Write(table, rows[i]);
        if (numbered) ids[i] = table.FieldByName(prefix + "_ID").AsInteger();
        table.Post();
    }
    table.ApplyUpdates();
    return ids;
}

void ProjectBuilder::Update(const std::string& provider, const Columns& key, const Columns& changes) {
    catalogue_.erase(provider);
    TClientDataSet table;
    OpenAt(table, provider, key);
    table.Edit();
    Write(table, changes);
    table.ApplyUpdates();
}

void ProjectBuilder::UpdateAll(const std::string& provider, const std::vector<std::pair<Columns, Columns>>& changes) {
    if (changes.empty()) return;
    catalogue_.erase(provider);
    TClientDataSet table;
    Attach(table, provider);
    table.Open();
    const std::vector<Param> keyColumns = changes.front().first.Items();
    const auto keyText = [&](const auto& valueOf) {
        std::string text;
        for (const Param& column : keyColumns) text += valueOf(column.name).AsString() + '\x1f';
        return text;
    };
    std::map<std::string, const Columns*> wanted;
    for (const auto& [key, columns] : changes) {
        wanted[keyText([&key](const std::string& name) { return key.Get(name); })] = &columns;
    }
    std::size_t found = 0;
    for (; !table.Eof(); table.Next()) {
        const auto change =
            wanted.find(keyText([&](const std::string& name) { return table.FieldByName(name).Value(); }));
        if (change == wanted.end()) continue;
        table.Edit();
        Write(table, *change->second);
        table.Post();
        ++found;
    }
    if (found < wanted.size()) throw EDataSetError{provider + ": " + kRecordNotFoundText};
    table.ApplyUpdates();
}

void ProjectBuilder::Delete(const std::string& provider, const Columns& key) {
    catalogue_.erase(provider);
    TClientDataSet table;
    OpenAt(table, provider, key);
    table.Delete();
    table.ApplyUpdates();
}

Columns ProjectBuilder::Find(const std::string& provider, const Columns& key) {
    TClientDataSet table;
    OpenAt(table, provider, key);
    return Read(table);
}

DataPacket ProjectBuilder::Query(const std::string& sql) {
    return Database().AS_GetRecords("SQL_COMMAND", {.commandText = sql});
}

std::string ProjectBuilder::Apply(const std::string& comment) {
    std::string applyGuid = CreateGUIDText();
    Database().AS_Execute("PROC_CFG_APPLY", {.params = {{"APPLY_GUID", applyGuid},
                                                        {"APPLY_TIME", DtGetUtcTime()},
                                                        {"APPLY_USER", Database().UserName()},
                                                        {"APPLY_COMMENT", comment}}});
    // As the workbench does: the open workbenches no longer show the configuration as changed.
    client_.GetAppServer()->Broadcast(0, CM_CONFIG_APPLY, 0, 0, options_.guid);
    Database().Forceupdate();
    return applyGuid;
}

std::vector<std::int32_t> ProjectBuilder::NewIds(const std::string& procedure, std::size_t count) {
    const DataPacket given =
        Database().AS_GetRecords(procedure, {.params = {{"RECORD_COUNT", static_cast<std::int32_t>(count)}}});
    std::vector<std::int32_t> ids;
    for (const Record& row : given.rows) ids.push_back(row[0].Integer());
    return ids;
}

void ProjectBuilder::Attach(TClientDataSet& rows, const std::string& provider) {
    rows.Name = provider;
    rows.ProviderName = provider;
    rows.RemoteServer = [this] { return client_.GetDatabase(); };
}

void ProjectBuilder::OpenAt(TClientDataSet& rows, const std::string& provider, const Columns& key) {
    Attach(rows, provider);
    rows.Request.params = key;
    rows.Open();
    const auto matches = [&](const Param& column) {
        return CompareVariants(rows.FieldByName(column.name).Value(), column.value) == 0;
    };
    while (!rows.Eof() && !std::ranges::all_of(key.Items(), matches)) rows.Next();
    if (rows.Eof()) throw EDataSetError{provider + ": " + kRecordNotFoundText};
}

std::vector<Columns> ProjectBuilder::RowsWith(const std::string& provider, const Param& value) {
    std::vector<Columns> rows;
    for (const Columns& row : CatalogueRows(provider)) {
        const Variant* cell = row.Find(value.name);
        if (CompareVariants(cell ? *cell : Variant::Null(), value.value) == 0) rows.push_back(row);
    }
    return rows;
}

const std::vector<Columns>& ProjectBuilder::CatalogueRows(const std::string& provider) {
    if (const auto known = catalogue_.find(provider); known != catalogue_.end()) return known->second;
    TClientDataSet table;
    Attach(table, provider);
    std::vector<Columns> rows;
    for (table.Open(); !table.Eof(); table.Next()) rows.push_back(Read(table));
    return catalogue_[provider] = std::move(rows);
}

Columns ProjectBuilder::CatalogueRow(const std::string& provider, const Param& value) {
    std::vector<Columns> rows = RowsWith(provider, value);
    if (rows.empty()) throw EDataSetError{provider + ": " + kRecordNotFoundText};
    return std::move(rows.front());
}

}  // namespace velmora
