// The workbench's conversation with one project of one project server: the session, a client data set per provider
// with the rules that every edit runs, the operations that create and link project objects, the name look-ups and
// caches, the configuration check, file transfer and the local purges after deletions.
// A module belongs to the main thread; the server's notifications reach it through the main loop's queue.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/records/display.h"
#include "core/records/event.h"
#include "desktop/common/client/client_data_module.h"
#include "desktop/common/client/name_caches.h"
#include "desktop/common/client/server_callback.h"
#include "desktop/trends/servers/trend_server.h"
#include "desktop/workbench/server/design_stores.h"
#include "desktop/workbench/server/field_lines.h"
#include "platform/controls/services/timer.h"
#include "platform/os/bytes.h"

namespace velmora {

inline constexpr std::size_t kStatusTableSize = 34;  // severities and status bits of a project

class TVelServerModule;

// A name shown in a list, with the ID of its object, or 0 where the list has none.
struct NamedId {
    std::string name;
    std::int32_t id = 0;

    bool operator==(const NamedId&) const = default;
};
using NameList = std::vector<NamedId>;

// The kinds of object payloads on the clipboard and in export files.
enum class TransferKind {
    Unknown,
    Point,
    Program,
    Scheme,
    Template,
    Media,
    Image,
    Sound,
    User,
    Group,
    Device,
    Server,
    Aggregate,
    Event,
};
std::string TransferFormatName(TransferKind kind);

struct TrendPointInfo {
    std::int32_t pointId = 0;
    bool found = false;  // the project has the point
    std::string pointName;
    std::string description;
    std::int16_t daType = 0;
    std::string euUnits;
    std::string euFormat;
    double euMin = 0, euMax = 0, llLimit = 0, lLimit = 0, hhLimit = 0, hLimit = 0;
};

struct ConfigCheckCounts {
    std::int32_t hints = 0;
    std::int32_t warnings = 0;
    std::int32_t errors = 0;
};

// Whether this installation has the project server's socket service beside its programs.
bool LocalServerInstalled();

// What the workbench's settings and its windows give the module; without a display the prompt is absent.
struct ServerModuleServices {
    // Asks for another user until the server accepts one; false when the user gives up. Receives the name to
    // propose, and returns the name as typed with the digest of the password.
    std::function<bool(TVelServerModule& module, std::string& userName, std::string& digest)> changeUserPrompt;
    std::function<void(const std::string& line)> output;  // of the configuration check
    // A picture's width and height, and a sound's length in whole seconds; nothing when unknown.
    std::function<std::optional<std::pair<int, int>>(ByteView file, std::string_view extension)> imageSize;
    std::function<std::optional<int>(ByteView file, std::string_view extension)> soundLength;
    std::string deviceDelimiter = "\\";
    bool showWarnings = true;
    // A box tells that the server closed the connection; a program that follows the server by itself goes without.
    bool announceShutdown = true;
    // The server's shutdown request drops the connection; a program that answers the request by itself turns it off.
    bool leaveOnShutdown = true;
    bool showHints = true;
    bool localServerInstalled = LocalServerInstalled();
};

class TVelServerModule : public TVelClientDataModule {
public:
    TVelServerModule();
    ~TVelServerModule() override;

    ServerModuleServices Services;

    // Session.
    std::int32_t ClientID = 0;
    std::string ProjectName;
    std::string UserName;
    std::string Password;  // the MD5 digest, 32 hexadecimal digits
    bool ChangedByOthers = false;
    bool ConfigChanged = false;
    std::vector<std::string> ClientList;

    const std::string& ServerName() const { return ServerHost(); }
    const std::string& ProjectGUID() const { return projectGuid_; }
    void SetServerName(const std::string& name);
    void SetProjectGUID(const std::string& guid);
    TVelServerCallback& Callback() { return *callback_; }
    TDesignImageStore& ImageStore() { return *images_; }
    TDesignSoundStore& SoundStore() { return *sounds_; }
    TCustomTrendServer& TrendServer() { return *trends_; }

    bool ConnectServer(std::string_view minimumServerVersion = {});
    bool OpenProject(std::string_view minimumDatabaseVersion = {}, std::string_view minimumServerVersion = {});
    // While one lives, the database connection that an open of the project makes, and checks, stays open for the
    // opens and stores that follow, which then neither connect nor check the database again; logins go on as ever.
    // The last one to end closes it. For a run of many stores, each in its own transaction.
    class DatabaseKeep {
    public:
        explicit DatabaseKeep(TVelServerModule& module) : module_{module} { ++module_.keepers_; }
        DatabaseKeep(const DatabaseKeep&) = delete;
        DatabaseKeep& operator=(const DatabaseKeep&) = delete;
        ~DatabaseKeep();

    private:
        TVelServerModule& module_;
    };
    void Login(bool tryStored, std::int32_t requiredGrantMask);
    // The name under which the server knows the user: the computer's, a backslash and the user's.
    std::string LoginName(const std::string& name) const;
    // Before an archive of the project is made, replaced, updated or marked as the project's on a node's server: that
    // server lets a user of another computer change an archive only after a login, with the right to edit the
    // archives, on a project of its own. Where it lists this project, the archive's connection logs in on it with this
    // connection's login; elsewhere nothing happens, and the server decides by itself.
    void LogInForArchive(TVelServerModule& archive) const;
    // Set when the user cancelled the prompt of an opening login, until a login succeeds or ForgetLoginCancel: the
    // project tree then leaves the project closed instead of asking again on each of its own loads.
    bool LoginCancelled() const { return loginCancelled_; }
    void ForgetLoginCancel() { loginCancelled_ = false; }
    bool IsLoginProtected() const;
    void SetAdministratorPassword(const std::string& digest);
    std::shared_ptr<IVelDatabase> OpenDatabase(std::int32_t databaseType, const std::string& driverName,
                                               const std::string& databaseName, const std::string& params,
                                               std::int32_t attributes, std::string projectName,
                                               std::string databaseGuid);
    bool CheckArchiveDatabase(const std::string& projectGuid, const std::string& archiveGuid,
                              std::string_view minimumVersion);
    void CloseDatabase();
    void CloseProject();
    void Disconnect(bool notify);
    bool HasConfigChanges(bool now);
    void RefreshDataSet(TClientDataSet2& dataSet, bool closeFirst = false);
    void CloseDataSets(TClientDataSet2* dataSet = nullptr);
    std::string GetJournalUserName() const;

    // Data sets, by provider name; an unknown one throws.
    TClientDataSet2& DataSet(std::string_view provider) const;
    void DataChanged(const ChangeNotice& notice);

    // New records. An ID of 0 asks the server for one and applies at once; a given ID leaves the insert unapplied.
    std::int32_t InsertNode(std::int32_t id, const FieldLines& lines);
    std::int32_t InsertDevice(std::int32_t id, const FieldLines& lines, std::int32_t* taskId = nullptr);
    std::int32_t InsertPoint(std::int32_t id, const FieldLines& lines);
    std::int32_t InsertProgram(std::int32_t id, const FieldLines& lines);
    std::int32_t InsertScheme(std::int32_t id, const FieldLines& lines);
    std::int32_t InsertMedia(std::int32_t id, const FieldLines& lines);
    std::int32_t InsertAggr(std::int32_t id, const FieldLines& lines);
    std::int32_t InsertArchive(std::int32_t id, const FieldLines& lines);
    std::int32_t InsertUser(std::int32_t id, const FieldLines& lines);
    std::int32_t InsertGroup(std::int32_t id, const FieldLines& lines);
    std::int32_t InsertEvent(std::int32_t id, const FieldLines& lines);
    std::int32_t InsertCondition(std::int32_t id, const FieldLines& lines);

    std::int32_t NewNode(std::int32_t nodeType, std::int32_t nodeOs, const std::string& name = {});
    std::int32_t NewDevice(std::int32_t addrId, std::int32_t nodeId, std::int32_t& taskId, const std::string& sIndex,
                           std::int32_t parentId, std::int32_t ieType);
    std::int32_t AddDefaultDevices(std::int32_t addrId, std::int32_t nodeId, std::int32_t parentId,
                                   std::int32_t ieType);
    std::int32_t NewPoint(std::int32_t ioType, std::int32_t daType, const std::string& name = {});
    std::int32_t NewProgram(std::int32_t srcLang, const std::string& name = {}, const std::string& source = {});
    std::int32_t NewScheme(std::int32_t schemeType, std::int32_t templateId, const std::string& name = {});
    std::int32_t NewMedia(std::int32_t mediaType, const std::string& name, ByteView file, const std::string& extension);
    std::int32_t NewAggr(std::int32_t parentId, const std::string& name = {});
    std::int32_t NewArchive(std::int32_t nodeId, const std::string& name, bool active, const std::string& params,
                            const std::string& databaseName, const std::string& driverName,
                            const std::string& archiveGuid);
    std::int32_t NewUser(std::int32_t userType, const std::string& name = {});
    std::int32_t NewGroup(const std::string& name = {});
    std::int32_t NewEvent(std::int32_t eventType, const std::string& name = {});
    std::int32_t NewCondition(std::int32_t eventId, std::int32_t conditionType);
    std::int32_t AddDefaultConditions(std::int32_t eventId, std::int32_t eventType);
    std::int32_t AddTask(std::int32_t taskId, std::int32_t nodeId);
    std::int32_t AddTasks(const std::vector<std::int32_t>& taskIds, std::int32_t nodeId);
    std::int32_t AddNodeTypeTasks(std::int32_t nodeId, std::int32_t nodeType);

    // Links between objects; each applies at once and announces the change.
    void SetConditionSourcePoint(std::int32_t conditionId, std::int32_t pointId);
    void SetConditionStatePoint(std::int32_t conditionId, std::int32_t pointId);
    void SetDevicePoint(std::int32_t deviceId, std::int32_t pointId);
    void SetEventAggr(std::int32_t eventId, std::int32_t aggrId);
    void SetEventSourcePoint(std::int32_t eventId, std::int32_t pointId);
    void SetEventStatePoint(std::int32_t eventId, std::int32_t pointId);
    void SetPointAggr(std::int32_t pointId, std::int32_t aggrId);
    void SetProgramAggr(std::int32_t programId, std::int32_t aggrId);
    void SetSchemeAggr(std::int32_t schemeId, std::int32_t aggrId);
    void SetPointDevice(std::int32_t pointId, std::int32_t deviceId, std::int32_t nodeId);
    void SetPointNode(std::int32_t pointId, std::int32_t nodeId, bool force);
    void SetPointOutDevices(const std::string& deviceIds, std::int32_t pointId);
    void SetDevicePoints(const std::string& pointIds, std::int32_t deviceId, std::int32_t nodeId);
    void SetEventsAggr(const std::vector<TBookmark>& events, std::int32_t aggrId);
    void SetPointsAggr(const std::vector<TBookmark>& points, std::int32_t aggrId);
    void SetProgramsAggr(const std::vector<TBookmark>& programs, std::int32_t aggrId);
    void SetSchemesAggr(const std::vector<TBookmark>& schemes, std::int32_t aggrId);
    void SetProgramNode(std::int32_t programId, std::int32_t signedNodeId);
    void SetSchemeNode(std::int32_t schemeId, std::int32_t signedNodeId);
    void SetProgramsNode(const std::vector<TBookmark>& rows, std::int32_t nodeId);
    void SetSchemesNode(const std::vector<TBookmark>& rows, std::int32_t nodeId);
    void SetProgramNodes(std::int32_t programId, const std::string& nodeIds);
    void SetSchemeNodes(std::int32_t schemeId, const std::string& nodeIds);
    std::int32_t AttachArchive(std::int32_t nodeId, const std::string& nodeName, const std::string& params,
                               const std::string& databaseName, const std::string& driverName,
                               const std::string& archiveGuid, const std::string& archiveName,
                               const std::string& serverName);

    // Sections of object payloads.
    void WriteHeaderSection(TransferKind kind, FieldLines& lines);
    void WriteRecordSection(const TDataSet& dataSet, std::string_view section, FieldLines& lines);
    void WriteMediaListSection(std::int32_t mediaType, std::string_view section, FieldLines& lines);
    void WritePointListSection(std::string_view section, FieldLines& lines);
    void WriteTemplateListSection(std::string_view section, FieldLines& lines);

    // Look-ups. The Find and Get forms report absence by their result and leave the output alone then.
    bool GetFieldList(TClientDataSet2& dataSet, std::string_view field, NameList& list, std::string_view filter = {},
                      std::string_view orderFields = {}, std::string_view idField = {});
    // As GetFieldList, throwing the failure's message.
    void ReadFieldList(TClientDataSet2& dataSet, std::string_view field, NameList& list, std::string_view filter = {},
                       std::string_view orderFields = {}, std::string_view idField = {});
    bool LookupFields(TClientDataSet2& dataSet, std::string_view filter, Variant& values, std::string_view resultFields,
                      const Variant& keyValues, std::string_view keyFields);
    // The id of the record whose name is the text, else of the one whose number it is; without a number field the name
    // alone decides.
    bool FindRecordId(TClientDataSet2& dataSet, std::string_view filter, std::int32_t& id, std::string_view idField,
                      std::string_view numberField, std::string_view text, std::string_view nameField);
    bool GetRecordName(TClientDataSet2& dataSet, std::string_view filter, std::string& text, std::string_view nameField,
                       std::int32_t id, std::string_view idField);

    bool FindNodeId(std::string_view text, std::int32_t& nodeId);
    bool GetNodeName(std::int32_t nodeId, std::string& name);
    bool FindProgramId(std::string_view text, std::int32_t& programId);
    bool FindSchemeId(std::string_view text, std::int32_t& schemeId);
    bool GetSchemeName(std::int32_t schemeId, std::string& name);
    // By name alone, as an object of another project is matched here: a template, never an ordinary scheme of that
    // name, and no fall-back to a number.
    bool FindTemplateIdByName(std::string_view name, std::int32_t& templateId);
    bool FindMediaIdByName(std::int32_t mediaType, std::string_view name, std::int32_t& mediaId);
    bool FindPointIdByName(std::string_view name, std::int32_t& pointId);
    bool FindArchiveId(std::string_view text, std::int32_t& archiveId);
    bool GetArchiveName(std::int32_t archiveId, std::string& name);
    bool FindMediaId(std::int32_t mediaType, std::string_view text, std::int32_t& mediaId);
    bool GetMediaName(std::int32_t mediaId, std::string& name);
    bool FindSeverity(std::string_view text, std::int32_t& severity);
    bool GetPointDataType(std::int32_t pointId, std::int32_t& daType);
    bool GetPointIoType(std::int32_t pointId, std::int32_t& ioType);
    bool GetPointDescription(std::int32_t pointId, std::string& description);
    bool GetMaxRows(std::int32_t tableId, std::int32_t& maxRows);
    bool FindPointId(std::string_view text, std::int32_t& pointId);
    bool GetPointName(std::int32_t pointId, std::string& name);
    bool GetPointNameAndNo(std::int32_t pointId, std::string& name, std::int32_t& number);
    bool GetPointNo(std::int32_t pointId, std::int32_t& number);
    bool FindEventId(std::string_view text, std::int32_t& eventId);
    bool FindDeviceId(std::string_view path, std::int32_t ieType, std::int32_t& deviceId, std::int32_t& nodeId);
    bool GetDevicePath(std::int32_t deviceId, std::int32_t ieType, std::string& path);

    // ";" lists; each gives the number of items.
    int GetDevicePointNames(std::int32_t deviceId, std::string& names);
    int GetPointDeviceIds(std::int32_t pointId, std::int32_t ieType, std::string& ids);
    int GetPointDevicePaths(std::int32_t pointId, std::int32_t ieType, std::string& paths);
    int GetProgramNodeNames(std::int32_t programId, std::string& names);
    int GetSchemeNodeNames(std::int32_t schemeId, std::string& names);
    // These throw on the first unknown item.
    int NodeNamesToIds(std::string_view names, std::string& ids);
    int PointNamesToIds(std::string_view names, std::string& ids);
    int DeviceNamesToIds(std::string_view paths, std::int32_t ieType, std::string& ids);

    // Name lists and pick lists.
    bool GetArchiveList(NameList& list);
    bool GetEuFormatList(std::int32_t daType, NameList& list);
    bool GetEuUnitList(NameList& list);
    bool GetGrantList(NameList& list);
    // As GetGrantList, throwing the failure's message.
    void ReadGrantList(NameList& list);
    bool GetMediaList(std::int32_t mediaType, NameList& list);
    bool GetSchemeList(std::int32_t schemeType, NameList& list);
    bool GetSeverityList(NameList& list);
    bool GetNodeList(NameList& list);
    bool GetPointList(NameList& list);
    bool GetServerProjectList(std::vector<std::string>& list);
    bool GetDeviceTree(std::int32_t nodeId, std::int32_t ioType, std::int32_t ieType, NameList& list);
    bool GetNodeDeviceTree(std::int32_t ioType, std::int32_t ieType, NameList& list);
    std::string GetCachedDevicePath(int cacheIndex) const;
    void GetCatalogueDevice(std::int32_t addrId, FieldLines& lines);
    std::string GetProjectTimeZone();
    bool GetPointInfo(TrendPointInfo& info);
    // Fills a channel of the module's trend server from its point.
    void UpdateTrendChannel(TTrendServerChannel& channel);
    int GetSeverityTable(std::span<SeverityRecord, kStatusTableSize> table);
    int GetStatusBitTable(std::span<StatusBitRecord, kStatusTableSize> table);
    void BuildDeviceCache();
    void BuildPointCache();
    void BuildEventCache();
    void InvalidateDeviceCache() { deviceCacheValid_ = false; }
    void InvalidatePointCache() { pointCacheValid_ = false; }
    void InvalidateEventCache() { eventCacheValid_ = false; }
    void InvalidateSeverityCache() { severityCount_ = 0; }

    // Configuration check; true when it found no error.
    bool CheckConfiguration(ConfigCheckCounts& counts);

    // Copies, the current archive and the purges that follow deletions on the server.
    std::int32_t CopyEvent(std::int32_t aggrId, std::int32_t newId, std::int32_t eventId);
    std::int32_t CopyMedia(std::int32_t newId, std::int32_t mediaId, std::int32_t mediaType);
    std::int32_t CopyPoint(std::int32_t aggrId, std::int32_t deviceId, std::int32_t newId, std::int32_t pointId);
    std::int32_t CopyProgram(std::int32_t aggrId, std::int32_t newId, std::int32_t programId);
    std::int32_t CopyScheme(std::int32_t aggrId, std::int32_t newId, std::int32_t schemeId, std::int32_t schemeType);
    std::int32_t CopyUser(std::int32_t newId, std::int32_t userId);
    void SetCurrentArchive(std::int32_t nodeId, std::int32_t archiveId, bool current);
    void PurgeAggr(std::int32_t aggrId);
    void PurgeDevice(std::int32_t deviceId);
    void PurgeEvent(std::int32_t eventId);
    void PurgeMedia(std::int32_t mediaId, std::int32_t mediaType);
    void PurgeNode(std::int32_t nodeId);
    void PurgePoint(std::int32_t pointId);
    void PurgeProgram(std::int32_t programId);
    void PurgeScheme(std::int32_t schemeId);

    // Clipboard payloads.
    void SetClipboardLines(TransferKind kind, const FieldLines& lines);
    bool ClipboardHasFormat(TransferKind kind, FieldLines* lines = nullptr);
    bool GetClipboardLines(FieldLines& lines);

private:
    struct DeviceCaches;
    struct Gate;

    void CreateDataSets();
    void BindRules();
    void OnServerMessage(const TVelCallbackMessage& message);
    void AfterServerConnect();
    void RebuildClientList();
    void RunGate(const TClientDataSet2& dataSet, bool forApply);
    // `beforeAsking` runs once, before the user is told or asked anything.
    void Login(bool tryStored, std::int32_t requiredGrantMask, const std::function<void()>& beforeAsking);

    // What a post checks and works out, table by table.
    void BeforePostRules(TDataSet& dataSet);
    void MarkCachesOnPost(const TDataSet& dataSet);
    void CalcDevice(TDataSet& dataSet);
    void CalcPoint(TDataSet& dataSet);
    void CalcProgram(TDataSet& dataSet);
    void CalcScheme(TDataSet& dataSet);
    void CalcBinding(TDataSet& dataSet, std::string_view master, std::string_view idField);
    void CalcMedia(TDataSet& dataSet);
    void CalcEvent(TDataSet& dataSet);
    void CalcCondition(TDataSet& dataSet);
    void BindTextHooks(TClientDataSet2& dataSet);
    TField* LimitFieldOfCondition(const TDataSet& condition);
    bool StandsForPointLimit(const TDataSet& condition);
    TField* AlarmZoneOfEvent(const TDataSet& event);
    void WriteThrough(TClientDataSet2& master, TField& field, const std::string& text);

    // How new records, links and bindings are stored and announced.
    std::int32_t InsertRecord(std::string_view table, std::int32_t id, const FieldLines& lines);
    std::vector<std::int32_t> NewIds(std::string_view procedure, std::int32_t count);
    void ApplyOrCancel(TClientDataSet2& dataSet);
    void Notify(TDataSet& dataSet, int code, std::int32_t parentId, std::int32_t itemId);
    void Locate(TClientDataSet2& dataSet, std::string_view idField, std::int32_t id, std::string_view missing);
    void SetLink(std::string_view table, std::string_view idField, std::int32_t id, std::string_view linkField,
                 std::int32_t value, std::string_view missing, std::span<const int> codes, int moveCode);
    void SetAggrs(std::string_view table, const std::vector<TBookmark>& rows, std::int32_t aggrId, int code);
    void SetBinding(std::string_view master, std::string_view binding, std::string_view idField,
                    std::string_view missing, std::int32_t objectId, std::int32_t signedNodeId, int code);
    void SetBindings(std::string_view master, std::string_view binding, std::string_view idField,
                     const std::vector<TBookmark>& rows, std::int32_t nodeId, int code);
    void SetNodeList(std::string_view master, std::string_view binding, std::string_view idField, std::int32_t objectId,
                     const std::string& nodeIds, int code, std::int32_t neededTask);
    FieldLines CopyLines(std::string_view table, std::string_view idField, std::int32_t id, std::string_view missing,
                         std::int32_t newId);
    void PurgePoints(const std::unordered_set<std::int32_t>& points);
    std::int32_t CountDefaultDevices(std::int32_t addrId);
    std::vector<std::int32_t> DefaultChildren(std::int32_t addrId);
    void CreateDefaultDevices(std::int32_t addrId, std::int32_t parentId, std::int32_t nodeId, std::int32_t ieType,
                              const std::vector<std::int32_t>& ids, std::size_t& next);
    bool AddDeviceBranch(TClientDataSet2& clone, std::int32_t nodeId, std::int32_t ioType, std::int32_t ieType,
                         std::int32_t parentId, const std::string& indent, NameList& list);

    std::string projectGuid_;
    int keepers_ = 0;
    bool loginCancelled_ = false;
    std::shared_ptr<IVelDatabase> kept_;  // the connection that an open made while a DatabaseKeep lived
    std::shared_ptr<TVelServerCallback> callback_;
    Owned<TDesignImageStore> images_ = NewOwned<TDesignImageStore>();
    Owned<TDesignSoundStore> sounds_ = NewOwned<TDesignSoundStore>();
    Owned<TCustomTrendServer> trends_ = NewOwned<TCustomTrendServer>();
    std::unordered_map<std::string, TClientDataSet2*> byName_;
    TTimer changeTimer_;

    TDeviceCache deviceCache_;
    TIntegerHash deviceById_;
    TStringMultiHash devicesByName_;
    TIntegerMultiHash devicesByPoint_;
    bool deviceCacheValid_ = false;
    TPointCache pointCache_;
    TIntegerHash pointById_, pointByNo_;
    TStringHash pointByName_;
    TIntegerMultiHash pointsByDevice_;
    bool pointCacheValid_ = false;
    TEventCache eventCache_;
    TIntegerHash eventById_, eventByNo_;
    TStringHash eventByName_;
    bool eventCacheValid_ = false;
    std::array<SeverityRecord, kStatusTableSize> severities_{};
    int severityCount_ = 0;
    std::unordered_map<std::uint32_t, std::optional<std::pair<int, int>>> pictureSizes_;  // by FILE_CRC32
};

// Every module of the workbench, one per pair of server and project, kept until the program ends.
class TVelServerModuleList {
public:
    TVelServerModule& FindOrCreate(const std::string& serverName, const std::string& projectGuid);
    TVelServerModule& FindOrCreateServer(const std::string& serverName) { return FindOrCreate(serverName, {}); }
    TVelServerModule* Find(const std::string& serverName, const std::string& projectGuid) const;
    TVelServerModule& AddNew(const std::string& serverName, const std::string& projectGuid);
    bool AnyConnected(const std::string& serverName) const;
    void DisconnectServer(const std::string& serverName, bool notify);
    // Forgets the modules, which the program then destroys.
    void Clear() { modules_.clear(); }

private:
    std::vector<std::unique_ptr<TVelServerModule>> modules_;
};

TVelServerModuleList& ServerModuleList();

}  // namespace velmora
