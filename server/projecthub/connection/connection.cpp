#include "server/projecthub/connection/connection.h"

#include <atomic>
#include <utility>

#include "core/time/date_time.h"
#include "platform/firebird/statement.h"
#include "server/projecthub/connection/drivers.h"
#include "server/projecthub/connection/system_tables.h"
#include "server/projecthub/module/vel_connection.h"
#include "server/projecthub/setup/stamps.h"

namespace velmora {
namespace {

std::atomic<std::int32_t> lastModuleId = 0;

}  // namespace

TVelConnectionIB::TVelConnectionIB(Hub& hub) : hub_{hub}, moduleId_{++lastModuleId} {}

TVelConnectionIB::~TVelConnectionIB() {
    job_.ReleaseJob(kAnyJob);
    Disconnect();
    Trace("TVelConnectionIB.Destroy()");
}

void TVelConnectionIB::SetSession(const ClientSession& session) {
    if (session.address.params != session_.address.params) Disconnect();
    const ClientSession former = std::exchange(session_, session);
    const auto& [mask1, mask2, level] = session_.rights;
    if (session_.userName != former.userName)
        Trace("TVelConnectionIB.Set_UserName( [in]UserName=\"%s\" )", session_.userName);
    if (mask1 != former.rights.mask1) Trace("TVelConnectionIB.Set_UserGrantMask1( [in]GrantMask1=0x%0.8X )", mask1);
    if (mask2 != former.rights.mask2) Trace("TVelConnectionIB.Set_UserGrantMask2( [in]GrantMask2=0x%0.8X )", mask2);
    if (level != former.rights.level) Trace("TVelConnectionIB.Set_UserGrantLevel( [in]GrantLevel=0x%0.8X )", level);
}

ConnectionOptions TVelConnectionIB::Options() const {
    const auto& [driverName, databaseName, params] = session_.address;
    return DriverOptions(driverName, databaseName, params);
}

void TVelConnectionIB::Connect() {
    if (Connected()) return;
    const ConnectionOptions options = Options();
    Trace("TVelConnectionIB.Connect( [in]DatabaseName=\"%s\" )", options.database);
    module_.reset();
    try {
        database_.Open(options);
        SqlTransaction reading{database_, TransactionMode::ReadOnly};
        stored_ = ReadIdentity(reading);
    } catch (const Exception& error) {
        database_.Close();
        ServerLogCallError(session_.clientId, "TVelConnectionIB.Connect", error);
        throw;
    }
    Trace("TVelConnectionIB.Connected()");
}

void TVelConnectionIB::Disconnect() {
    if (!Connected()) return;
    database_.Close();
    stored_ = {};
    Trace("TVelConnectionIB.Disconnected()");
}

void TVelConnectionIB::StartTransaction(TransactionMode mode) {
    Trace("TVelConnectionIB.StartTransaction()");
    try {
        transaction_.Start(mode);
    } catch (const Exception&) {
        Disconnect();  // most likely the database server has gone, and the next call should connect anew
        LogAndRethrow(session_.clientId, "TVelConnectionIB.StartTransaction");
    }
}

void TVelConnectionIB::Commit() {
    Trace("TVelConnectionIB.Commit()");
    LoggedCall(session_.clientId, "TVelConnectionIB.Commit", [&] { transaction_.Commit(); });
}

void TVelConnectionIB::Rollback() {
    Trace("TVelConnectionIB.Rollback()");
    LoggedCall(session_.clientId, "TVelConnectionIB.Rollback", [&] { transaction_.Rollback(); });
}

TVelConnection& TVelConnectionIB::Module() {
    if (!module_) module_ = std::make_unique<TVelConnection>(*this);
    return *module_;
}

std::string TVelConnectionIB::GetVersion(std::string_view tableName) {
    Trace("TVelConnectionIB.GetVersion( [in]TableName=\"%s\" )", tableName);
    try {
        std::string version = ReadVersion(transaction_, tableName);
        Trace("TVelConnectionIB.GetVersion( [out]Version=\"%s\" )", version);
        return version;
    } catch (const Exception&) {
        return {};
    }
}

std::string TVelConnectionIB::SetVersion(std::string_view tableName, std::string_view newVersion) {
    Trace("TVelConnectionIB.UpdateVersion( [in]TableName=\"%s\", [in]NewVersion=\"%s\" )", tableName, newVersion);
    return LoggedCall(session_.clientId, "TVelConnection.UpdateVersion",
                      [&] { return WriteVersion(transaction_, tableName, newVersion); });
}

std::int32_t TVelConnectionIB::ReportEvent(std::int32_t category, std::string_view message, std::string_view data,
                                           double time) {
    JournalWriter journal{transaction_};
    return ReportEvent(journal, category, message, data, time);
}

std::int32_t TVelConnectionIB::ReportEvent(JournalWriter& journal, std::int32_t category, std::string_view message,
                                           std::string_view data, double time) {
    if (time < 1) time = DtGetUtcTime();
    Trace("TVelConnectionIB.ReportEvent( [in]DateTime=%g, [in]Message=\"%s\", [in]Data=\"%s\" )", time, message, data);
    const std::int32_t id = LoggedCall(session_.clientId, "TVelConnection.ReportEvent",
                                       [&] { return journal.Write(category, message, data, time); });
    Trace("TVelConnectionIB.ReportEvent( [out]EventID=%d )", id);
    return id;
}

std::int32_t TVelConnectionIB::GetChangeCount(double fromDate) {
    constexpr char kQuery[] =
        "SELECT COUNT(*) FROM SYS_EVENT_LOG WHERE (EVENT_CATEGORY IN (5, 6, 7, 8)) AND (EVENT_TIME > :FROM_DATE)";
    Trace("TVelConnectionIB.GetChangesCount( [in]FromDate=\"%s\" )", FullStamp(fromDate));
    const std::int32_t count = LoggedCall(session_.clientId, "TVelConnectionIB.GetChangeCount",
                                          [&] { return QueryValue(transaction_, kQuery, {fromDate}).AsInteger(); });
    Trace("TVelConnectionIB.GetChangesCount( [out]ChangeCount=%d )", count);
    return count;
}

std::string TVelConnectionIB::Tag() const {
    return Format("%s%s.%d: ", ClientTag(session_.clientId), session_.address.driverName, moduleId_);
}

}  // namespace velmora
