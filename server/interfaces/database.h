// The database side of a client's connection: the providers of the bound project or archive, transactions, login,
// locks and long jobs. A client gets it from IVelAppServer::ActiveDatabase.
#pragma once

#include <cstdint>
#include <string>

#include "platform/data/provider/provider.h"
#include "server/interfaces/constants.h"

namespace velmora {

class IVelDatabase : public virtual IAppServer {
public:
    static const InterfaceInfo& Interface();

    virtual std::int32_t ModuleID() = 0;
    virtual std::int32_t ClientID() = 0;
    virtual void SetClientID(std::int32_t value) = 0;
    virtual std::string DatabaseGUID() = 0;
    virtual void SetDatabaseGUID(const std::string& value) = 0;
    virtual std::int32_t DatabaseType() = 0;
    virtual void SetDatabaseType(std::int32_t value) = 0;
    virtual std::string DriverName() = 0;
    virtual void SetDriverName(const std::string& value) = 0;
    virtual std::string DatabaseName() = 0;
    virtual void SetDatabaseName(const std::string& value) = 0;
    virtual std::string Params() = 0;
    virtual void SetParams(const std::string& value) = 0;

    // These four start a job and give the number that cancels it. Progress comes as CM_PROGRESS_STATE.
    virtual std::int32_t CreateDatabase(const std::string& adminPwd, const std::string& options,
                                        Out<std::string> logFile) = 0;
    virtual std::int32_t Backup(const std::string& comment, Out<std::string> zipFile, Out<std::string> logFile) = 0;
    virtual std::int32_t Restore(const std::string& comment, const std::string& options, const std::string& zipFile,
                                 Out<std::string> logFile) = 0;
    virtual std::int32_t Update(const std::string& toVersion, Out<std::string> logFile) = 0;
    virtual std::int32_t Cancel(std::int32_t cancelId) = 0;

    virtual void Connect() = 0;
    virtual void Disconnect(bool force) = 0;
    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;

    virtual std::string GetVersion(const std::string& tableName) = 0;
    virtual std::string GetAvailableUpdates(Out<std::string> currentVersion) = 0;

    virtual void LockDatabase(const std::string& reason) = 0;
    virtual void UnlockDatabase() = 0;

    virtual bool Connected() = 0;
    virtual void SetConnected(bool value) = 0;
    virtual bool InTransaction() = 0;
    virtual bool Locked() = 0;
    // A VELDBPROGRESS value; 0 when no job runs.
    virtual std::int32_t InProgress() = 0;
    // Adds a journal row of a VELEVENTCATS category and gives its ID.
    virtual std::int32_t ReportEvent(double dateTime, std::int32_t category, const std::string& message,
                                     const std::string& data) = 0;
    virtual std::int32_t GetChangeCount(double fromDate) = 0;

    virtual std::string UserName() = 0;
    virtual void SetUserName(const std::string& value) = 0;
    virtual void Login(const std::string& userName, const std::string& password) = 0;
    virtual void Logout() = 0;

    // Tells the running nodes to load the applied configuration, and gives their list.
    virtual std::string Forceupdate() = 0;
    // Gives the old version.
    virtual std::string SetVersion(const std::string& tableName, const std::string& newVersion) = 0;
    // 1 is the edited configuration and 0 the applied one.
    virtual std::int32_t ConfigID() = 0;
    virtual void SetConfigID(std::int32_t value) = 0;

    // Archive data files; their type is a VELFILETYPE.
    virtual std::int32_t BeginLoad(std::int32_t flags) = 0;
    virtual std::int32_t EndLoad(std::int32_t flags) = 0;
    virtual std::int32_t LoadFile(const std::string& fileName, std::int32_t fileType, std::int32_t fileVersion,
                                  std::string& fileError, std::int32_t& errCount) = 0;

    // The rights of the logged-in user. Only Login and Logout change them.
    virtual std::int32_t UserGrantMask1() = 0;
    virtual void SetUserGrantMask1(std::int32_t value) = 0;
    virtual std::int32_t UserGrantMask2() = 0;
    virtual void SetUserGrantMask2(std::int32_t value) = 0;
    virtual std::int32_t UserGrantLevel() = 0;
    virtual void SetUserGrantLevel(std::int32_t value) = 0;
};

}  // namespace velmora
