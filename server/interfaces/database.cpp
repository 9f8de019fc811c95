#include "server/interfaces/database.h"

#include "platform/data/provider/app_server_proxy.h"

namespace velmora {
namespace {

using I = IVelDatabase;

// clang-format off
using Methods = MethodList<
    Method<321, &I::ModuleID>,
    Method<315, &I::ClientID>,
    Method<315 + kPropertyPut, &I::SetClientID>,
    Method<322, &I::DatabaseGUID>,
    Method<322 + kPropertyPut, &I::SetDatabaseGUID>,
    Method<306, &I::DatabaseType>,
    Method<306 + kPropertyPut, &I::SetDatabaseType>,
    Method<313, &I::DriverName>,
    Method<313 + kPropertyPut, &I::SetDriverName>,
    Method<320, &I::DatabaseName>,
    Method<320 + kPropertyPut, &I::SetDatabaseName>,
    Method<317, &I::Params>,
    Method<317 + kPropertyPut, &I::SetParams>,
    Method<301, &I::CreateDatabase>,
    Method<302, &I::Backup>,
    Method<303, &I::Restore>,
    Method<304, &I::Update>,
    Method<305, &I::Cancel, CallStyle::Long>,
    Method<318, &I::Connect>,
    Method<319, &I::Disconnect, CallStyle::Long>,
    Method<308, &I::StartTransaction>,
    Method<309, &I::Commit, CallStyle::Long>,
    Method<310, &I::Rollback, CallStyle::Long>,
    Method<311, &I::GetVersion>,
    Method<312, &I::GetAvailableUpdates>,
    Method<314, &I::LockDatabase>,
    Method<316, &I::UnlockDatabase>,
    Method<323, &I::Connected>,
    Method<323 + kPropertyPut, &I::SetConnected>,
    Method<324, &I::InTransaction>,
    Method<325, &I::Locked>,
    Method<326, &I::InProgress>,
    Method<327, &I::ReportEvent>,
    Method<307, &I::GetChangeCount>,
    Method<328, &I::UserName>,
    Method<328 + kPropertyPut, &I::SetUserName>,
    Method<329, &I::Login>,
    Method<330, &I::Logout>,
    Method<331, &I::Forceupdate>,
    Method<332, &I::SetVersion>,
    Method<333, &I::ConfigID>,
    Method<333 + kPropertyPut, &I::SetConfigID>,
    Method<334, &I::BeginLoad, CallStyle::Long>,
    Method<335, &I::EndLoad, CallStyle::Long>,
    Method<336, &I::LoadFile, CallStyle::Long>,
    Method<337, &I::UserGrantMask1>,
    Method<337 + kPropertyPut, &I::SetUserGrantMask1>,
    Method<338, &I::UserGrantMask2>,
    Method<338 + kPropertyPut, &I::SetUserGrantMask2>,
    Method<339, &I::UserGrantLevel>,
    Method<339 + kPropertyPut, &I::SetUserGrantLevel>>;
// clang-format on

class VelDatabaseProxy final : public AppServerProxy<I, Methods> {
    std::int32_t ModuleID() override { return Call<&I::ModuleID>(); }
    std::int32_t ClientID() override { return Call<&I::ClientID>(); }
    void SetClientID(std::int32_t value) override { Call<&I::SetClientID>(value); }
    std::string DatabaseGUID() override { return Call<&I::DatabaseGUID>(); }
    void SetDatabaseGUID(const std::string& value) override { Call<&I::SetDatabaseGUID>(value); }
    std::int32_t DatabaseType() override { return Call<&I::DatabaseType>(); }
    void SetDatabaseType(std::int32_t value) override { Call<&I::SetDatabaseType>(value); }
    std::string DriverName() override { return Call<&I::DriverName>(); }
    void SetDriverName(const std::string& value) override { Call<&I::SetDriverName>(value); }
    std::string DatabaseName() override { return Call<&I::DatabaseName>(); }
    void SetDatabaseName(const std::string& value) override { Call<&I::SetDatabaseName>(value); }
    std::string Params() override { return Call<&I::Params>(); }
    void SetParams(const std::string& value) override { Call<&I::SetParams>(value); }
    std::int32_t CreateDatabase(const std::string& adminPwd, const std::string& options,
                                Out<std::string> logFile) override {
        return Call<&I::CreateDatabase>(adminPwd, options, logFile);
    }
    std::int32_t Backup(const std::string& comment, Out<std::string> zipFile, Out<std::string> logFile) override {
        return Call<&I::Backup>(comment, zipFile, logFile);
    }
    std::int32_t Restore(const std::string& comment, const std::string& options, const std::string& zipFile,
                         Out<std::string> logFile) override {
        return Call<&I::Restore>(comment, options, zipFile, logFile);
    }
    std::int32_t Update(const std::string& toVersion, Out<std::string> logFile) override {
        return Call<&I::Update>(toVersion, logFile);
    }
    std::int32_t Cancel(std::int32_t cancelId) override { return Call<&I::Cancel>(cancelId); }
    void Connect() override { Call<&I::Connect>(); }
    void Disconnect(bool force) override { Call<&I::Disconnect>(force); }
    void StartTransaction() override { Call<&I::StartTransaction>(); }
    void Commit() override { Call<&I::Commit>(); }
    void Rollback() override { Call<&I::Rollback>(); }
    std::string GetVersion(const std::string& tableName) override { return Call<&I::GetVersion>(tableName); }
    std::string GetAvailableUpdates(Out<std::string> currentVersion) override {
        return Call<&I::GetAvailableUpdates>(currentVersion);
    }
    void LockDatabase(const std::string& reason) override { Call<&I::LockDatabase>(reason); }
    void UnlockDatabase() override { Call<&I::UnlockDatabase>(); }
    bool Connected() override { return Call<&I::Connected>(); }
    void SetConnected(bool value) override { Call<&I::SetConnected>(value); }
    bool InTransaction() override { return Call<&I::InTransaction>(); }
    bool Locked() override { return Call<&I::Locked>(); }
    std::int32_t InProgress() override { return Call<&I::InProgress>(); }
    std::int32_t ReportEvent(double dateTime, std::int32_t category, const std::string& message,
                             const std::string& data) override {
        return Call<&I::ReportEvent>(dateTime, category, message, data);
    }
    std::int32_t GetChangeCount(double fromDate) override { return Call<&I::GetChangeCount>(fromDate); }
    std::string UserName() override { return Call<&I::UserName>(); }
    void SetUserName(const std::string& value) override { Call<&I::SetUserName>(value); }
    void Login(const std::string& userName, const std::string& password) override {
        Call<&I::Login>(userName, password);
    }
    void Logout() override { Call<&I::Logout>(); }
    std::string Forceupdate() override { return Call<&I::Forceupdate>(); }
    std::string SetVersion(const std::string& tableName, const std::string& newVersion) override {
        return Call<&I::SetVersion>(tableName, newVersion);
    }
    std::int32_t ConfigID() override { return Call<&I::ConfigID>(); }
    void SetConfigID(std::int32_t value) override { Call<&I::SetConfigID>(value); }
    std::int32_t BeginLoad(std::int32_t flags) override { return Call<&I::BeginLoad>(flags); }
    std::int32_t EndLoad(std::int32_t flags) override { return Call<&I::EndLoad>(flags); }
    std::int32_t LoadFile(const std::string& fileName, std::int32_t fileType, std::int32_t fileVersion,
                          std::string& fileError, std::int32_t& errCount) override {
        return Call<&I::LoadFile>(fileName, fileType, fileVersion, fileError, errCount);
    }
    std::int32_t UserGrantMask1() override { return Call<&I::UserGrantMask1>(); }
    void SetUserGrantMask1(std::int32_t value) override { Call<&I::SetUserGrantMask1>(value); }
    std::int32_t UserGrantMask2() override { return Call<&I::UserGrantMask2>(); }
    void SetUserGrantMask2(std::int32_t value) override { Call<&I::SetUserGrantMask2>(value); }
    std::int32_t UserGrantLevel() override { return Call<&I::UserGrantLevel>(); }
    void SetUserGrantLevel(std::int32_t value) override { Call<&I::SetUserGrantLevel>(value); }
};

}  // namespace

const InterfaceInfo& IVelDatabase::Interface() {
    return VelDatabaseProxy::Describe<VelDatabaseProxy>("{786B80A3-1214-4232-8FE6-F05E562BE13C}");
}

}  // namespace velmora
