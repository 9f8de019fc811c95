#include "platform/firebird/connection.h"

#include <type_traits>

#include "platform/firebird/client_call.h"
#include "platform/firebird/engine.h"
#include "platform/firebird/error.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

static_assert(std::is_same_v<FirebirdHandle, isc_db_handle>);

ParameterBlock AttachParameters(const ConnectionOptions& options) {
    ParameterBlock block;
    block.AddTag(isc_dpb_version1);
    block.AddText(isc_dpb_utf8_filename, "");
    block.AddText(isc_dpb_user_name, ToUtf8(options.userName));
    if (!options.password.empty()) block.AddText(isc_dpb_password, ToUtf8(options.password));
    if (!options.charSet.empty()) block.AddText(isc_dpb_lc_ctype, options.charSet);
    block.AddNumber(isc_dpb_sql_dialect, options.dialect);
    return block;
}

FirebirdHandle Attach(std::string_view database, const ParameterBlock& block) {
    PrepareEngine();
    const Utf8FileNames fileNames;
    FirebirdHandle handle = 0;
    CallStatus status;
    const ISC_STATUS result =
        isc_attach_database(status, 0, ToUtf8(database).c_str(), &handle, block.Size(), block.Data());
    EndEngineAtExit();
    status.Check(result);
    return handle;
}

int InfoNumber(FirebirdHandle& database, char item) {
    constexpr int kLengthSize = 2;
    char reply[16]{};  // the item, the length of the value, the value
    CallStatus status;
    status.Check(isc_database_info(status, &database, 1, &item, sizeof reply, reply));
    const auto length = static_cast<short>(isc_vax_integer(reply + 1, kLengthSize));
    return isc_vax_integer(reply + 1 + kLengthSize, length);
}

void KeepFirstLine(void* target, const char* line) {
    constexpr std::size_t kLongestLine = 255;
    auto& text = *static_cast<std::string*>(target);
    if (text.empty()) text = std::string_view{line}.substr(0, kLongestLine);
}

}  // namespace

void SqlConnection::Open(const ConnectionOptions& options) {
    Close();
    handle_ = Attach(options.database, AttachParameters(options));
    dialect_ = options.dialect;
}

void SqlConnection::Create(const ConnectionOptions& options, int pageSize) {
    Close();
    PrepareEngine();
    ParameterBlock block = AttachParameters(options);
    block.AddNumber(isc_dpb_page_size, pageSize);
    if (!options.charSet.empty()) block.AddText(isc_dpb_set_db_charset, options.charSet);
    const std::string name = ToUtf8(options.database);
    const Utf8FileNames fileNames;
    CallStatus status;
    const ISC_STATUS result = isc_create_database(status, 0, name.c_str(), &handle_, block.Size(), block.Data(), 0);
    EndEngineAtExit();
    status.Check(result);
    dialect_ = options.dialect;
}

void SqlConnection::Close() noexcept {
    if (!IsOpen()) return;
    AbandonTransactions();
    isc_detach_database(CallStatus{}, &handle_);
    handle_ = 0;  // A lost server fails the detach; the connection is gone all the same.
}

void SqlConnection::Drop() {
    AbandonTransactions();
    CallStatus status;
    status.Check(isc_drop_database(status, &handle_));
}

void SqlConnection::CancelOperation() noexcept {
    FirebirdHandle handle = handle_;
    if (handle == 0) return;
    fb_cancel_operation(CallStatus{}, &handle, fb_cancel_raise);
}

// Forbidding cancels drops the one pending; allowing them again leaves none.
void SqlConnection::DiscardCancel() noexcept {
    if (handle_ == 0) return;
    fb_cancel_operation(CallStatus{}, &handle_, fb_cancel_disable);
    fb_cancel_operation(CallStatus{}, &handle_, fb_cancel_enable);
}

bool SqlConnection::Lost() {
    if (!IsOpen()) return false;
    try {
        InfoNumber(handle_, isc_info_page_size);
        return false;
    } catch (const EConnectionLost&) {
        return true;
    } catch (const EIBError&) {
        return false;
    }
}

DatabaseInfo SqlConnection::Info() {
    return {.pageSize = InfoNumber(handle_, isc_info_page_size),
            .allocatedPages = InfoNumber(handle_, isc_info_allocation),
            .odsMajor = InfoNumber(handle_, isc_info_ods_version),
            .odsMinor = InfoNumber(handle_, isc_info_ods_minor_version),
            .dialect = InfoNumber(handle_, isc_info_db_sql_dialect)};
}

std::string SqlConnection::ServerVersion() {
    std::string version;
    if (isc_version(&handle_, KeepFirstLine, &version) != 0 && version.empty()) {
        throw EIBError{0, "The database server did not tell its version"};
    }
    return version;
}

void SqlConnection::AbandonTransactions() noexcept {
    for (SqlTransaction* transaction : transactions_) transaction->Abandon();
}

void SetForcedWrites(const ConnectionOptions& options, bool forced) {
    ParameterBlock block = AttachParameters(options);
    block.AddNumber(isc_dpb_force_write, forced);
    FirebirdHandle handle = Attach(options.database, block);
    CallStatus status;
    status.Check(isc_detach_database(status, &handle));
}

SqlTransaction::SqlTransaction(SqlConnection& connection) : connection_{connection} {
    connection_.transactions_.push_back(this);
}

SqlTransaction::SqlTransaction(SqlConnection& connection, TransactionMode mode) : SqlTransaction{connection} {
    Start(mode);
}

SqlTransaction::~SqlTransaction() {
    Abandon();
    std::erase(connection_.transactions_, this);
}

void SqlTransaction::Start(TransactionMode mode) {
    if (IsActive()) throw EInvalidOperation{"Transaction is active"};
    const char access = mode == TransactionMode::ReadOnly ? isc_tpb_read : isc_tpb_write;
    std::vector<char> parameters{isc_tpb_version3, access, isc_tpb_concurrency, isc_tpb_wait};
    if (lockTimeout_.count() > 0) {
        const auto seconds = static_cast<std::uint32_t>(lockTimeout_.count());
        parameters.insert(parameters.end(), {isc_tpb_lock_timeout, sizeof seconds});
        for (std::size_t shift = 0; shift < 8 * sizeof seconds; shift += 8) {
            parameters.push_back(static_cast<char>((seconds >> shift) & 0xFF));  // least significant byte first
        }
    }
    CallStatus status;
    status.Check(isc_start_transaction(status, &handle_, 1, &connection_.handle_, static_cast<int>(parameters.size()),
                                       parameters.data()));
    writes_ = mode == TransactionMode::ReadWrite;
}

TransactionStanding SqlTransaction::Standing() const {
    constexpr int kLengthSize = 2;
    constexpr int kLongestValue = 8;
    const char items[] = {isc_info_tra_id, isc_info_tra_oldest_active};
    char reply[64]{};  // each item, the length of its value, the value; then the end
    CallStatus status;
    FirebirdHandle handle = handle_;
    status.Check(isc_transaction_info(status, &handle, int{sizeof items}, items, int{sizeof reply}, reply));
    TransactionStanding standing;
    for (const char* item = reply; item + 1 + kLengthSize <= std::end(reply) && *item != isc_info_end;) {
        const auto length = static_cast<short>(isc_vax_integer(item + 1, kLengthSize));
        const char* value = item + 1 + kLengthSize;
        if (length < 0 || length > kLongestValue || value + length > std::end(reply)) break;
        const std::int64_t number = isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(value), length);
        if (*item == isc_info_tra_id) standing.number = number;
        if (*item == isc_info_tra_oldest_active) standing.oldestActive = number;
        item = value + length;
    }
    if (standing.number == 0 || standing.oldestActive == 0) throw EInvalidOperation{"Transaction standing not given"};
    return standing;
}

void SqlTransaction::Commit() {
    CallStatus status;
    status.Check(isc_commit_transaction(status, &handle_));
}

void SqlTransaction::Rollback() {
    CallStatus status;
    const ISC_STATUS result = isc_rollback_transaction(status, &handle_);
    handle_ = 0;
    rollbacks_ += writes_ ? 1 : 0;
    status.Check(result);
}

void SqlTransaction::Abandon() noexcept {
    if (!IsActive()) return;
    isc_rollback_transaction(CallStatus{}, &handle_);
    handle_ = 0;
    rollbacks_ += writes_ ? 1 : 0;
}

}  // namespace velmora
