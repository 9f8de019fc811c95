// Creates, fills and applies a project through the project server, with the calls that the workbench makes.
// Every change is sent at once, and whatever the server refuses throws. The local server starts on demand.
//
//     ProjectBuilder project;
//     const int node = project.AddNode("plc");
//     const int port = project.AddDevice(node, kNoParent, templateId, {{"S_INDEX", "COM2"}});
//     project.AddPoint("level", {{"NODE_ID", node}});
//     project.Apply();
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/records/node.h"
#include "desktop/common/client/database_modules.h"
#include "desktop/workbench/server/server_module.h"
#include "platform/os/cp1251.h"

namespace velmora {

inline constexpr const char* kAdministratorName = "Администратор"_cp;
inline constexpr char kEmbeddedDriver[] = "Firebird Embedded";
inline constexpr std::int32_t kNoParent = 0;

// Values by column name.
using Columns = Params;

struct ProjectOptions {
    std::string name = "Plant";
    std::string host{};  // empty for the local socket
    std::string adminPassword{};
    std::string guid{};          // empty for a new one
    std::string databaseName{};  // empty for a file named after the project in the server's projects folder
    std::string driverName = kEmbeddedDriver;
    std::string params{};
    bool existing = false;  // open the project of `guid` as it is, instead of making it
};

// A device of AddDevices. `parentId` may be one of those that ReserveIds gave, for a device before it in the list.
struct NewDevice {
    std::int32_t parentId = kNoParent;
    std::int32_t addrId = 0;
    Columns columns{};
};

struct BuiltArchive {
    std::int32_t id = 0;
    std::string guid;
    std::string databaseName;
};

// What a client sends in place of a password, and what CFG_USERS.PASSWD then holds.
std::string PasswordDigest(std::string_view password);
std::string StoredPassword(std::string_view password);

class ProjectBuilder {
public:
    // Replaces the database if there is one, unless told to open it, and logs in as the administrator.
    explicit ProjectBuilder(ProjectOptions options = {});

    const std::string& Guid() const { return options_.guid; }
    const std::string& DatabaseName() const { return options_.databaseName; }
    const std::string& Name() const { return options_.name; }
    TVelProjectDataModule& Client() { return client_; }
    // Closes the project, then the connection. Closing the connection alone leaves the server to notice it later, so a
    // test that needs the project free of this builder, as a rename or a restore does, lets go of it this way.
    void LetGo() {
        client_.CloseProject();
        client_.Disconnect();
    }
    // Takes the project out of the server's list and lets go of it, for a caller whose making of it failed half-way.
    // Its file stays, and the next project made under its name replaces it.
    void Discard();
    // The workbench's module on this project, logged in as this builder is; made on first use.
    TVelServerModule& Module();
    IVelDatabase& Database() { return *client_.GetDatabase(); }

    void Login(const std::string& userName, std::string_view password = {});
    // A new project holds only 100 points.
    void SetLimit(VELDBTABLE table, std::int32_t limit);

    // These start from the catalogue's row or the workbench's defaults, and give the new object's _ID.
    // A node comes with its kind's default tasks, and lives at 127.0.0.1.
    std::int32_t AddNode(const std::string& name, NodeType type = NodeType::Plc, const Columns& columns = {});
    // With the other task of its pair; the columns are for this one. A task that the node has is left as it is.
    void AddTask(std::int32_t nodeId, std::int32_t taskId, const Columns& columns = {});
    // `addrId` names a device template. Its task is added too, but not its default children.
    std::int32_t AddDevice(std::int32_t nodeId, std::int32_t parentId, std::int32_t addrId,
                           const Columns& columns = {});
    // Many devices of one node in one packet, then the tasks that they need in one more. The result is in their order.
    std::vector<std::int32_t> AddDevices(std::int32_t nodeId, const std::vector<NewDevice>& devices);
    // An LREAL input unless told otherwise.
    std::int32_t AddPoint(const std::string& name, const Columns& columns = {});
    // Many points in one packet, each with its POINT_NAME among the columns. The result is in their order.
    std::vector<std::int32_t> AddPoints(const std::vector<Columns>& points);
    // Also creates its database, beside the project's.
    BuiltArchive AddArchive(std::int32_t nodeId, const std::string& name);

    // Any provider's rows, in one packet. CONFIG_ID, and an object's _ID and _NO, are filled in when not given;
    // the result has each row's _ID, or 0 in a table without one.
    std::vector<std::int32_t> InsertAll(const std::string& provider, const std::vector<Columns>& rows);
    // Identifiers of a numbered table's provider for rows that are yet to be made, so that they can name each other.
    std::vector<std::int32_t> ReserveIds(const std::string& provider, std::size_t count);
    std::int32_t Insert(const std::string& provider, const Columns& row) { return InsertAll(provider, {row}).front(); }
    // These three take the first row that has the values of `key`, and throw when there is none.
    void Update(const std::string& provider, const Columns& key, const Columns& changes);
    // Many rows changed in one packet, each found by the values of its key, which all name the same columns.
    void UpdateAll(const std::string& provider, const std::vector<std::pair<Columns, Columns>>& changes);
    void Delete(const std::string& provider, const Columns& key);
    Columns Find(const std::string& provider, const Columns& key);
    DataPacket Query(const std::string& sql);

    // Applies the configuration, tells the running nodes, and gives the new apply GUID.
    std::string Apply(const std::string& comment = {});

private:
    void CreateProject();
    std::vector<std::int32_t> NewIds(const std::string& procedure, std::size_t count);
    void OpenAt(TClientDataSet& rows, const std::string& provider, const Columns& key);
    void Attach(TClientDataSet& rows, const std::string& provider);
    std::vector<Columns> RowsWith(const std::string& provider, const Param& value);
    // The rows of a catalogue provider, read once, and again after this builder has changed the provider.
    const std::vector<Columns>& CatalogueRows(const std::string& provider);
    Columns CatalogueRow(const std::string& provider, const Param& value);
    Columns DeviceRow(std::int32_t nodeId, const NewDevice& device);

    ProjectOptions options_;
    std::shared_ptr<CallbackQueue> callbacks_ = std::make_shared<CallbackQueue>();
    TVelProjectDataModule client_;
    std::map<std::string, std::vector<Columns>, std::less<>> catalogue_;
    std::string userName_;
    std::string digest_;
    std::unique_ptr<TVelServerModule> module_;
};

}  // namespace velmora
