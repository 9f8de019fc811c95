#include "desktop/viewers/tableprint/text/table_session.h"

#include <chrono>

#include "platform/base/exception.h"
#include "platform/data/provider/data_set_provider.h"
#include "platform/data/sql/query_source.h"
#include "platform/firebird/statement.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::chrono::seconds kLockTimeout{5};

// The rows of a file: nothing is applied anywhere, and a row is never read again.
class PacketProvider final : public IProvider {
public:
    explicit PacketProvider(DataPacket packet) : packet_(std::move(packet)) {}

    DataPacket GetRecords(const RecordRequest&) override { return packet_; }
    ApplyResult ApplyUpdates(const ChangePacket&) override { return {}; }
    DataPacket RowRequest(const DataPacket& row) override { return {.fields = row.fields}; }
    Params Execute(const RecordRequest&) override { return {}; }
    Params GetParams() override { return {}; }
    Variant DataRequest(const Variant&) override { return {}; }

private:
    DataPacket packet_;
};

}  // namespace

TableSession::TableSession() : source_{std::make_shared<QuerySource>(transaction_, std::string{})} {
    transaction_.SetLockTimeout(kLockTimeout);
    data_.SetReadOnly(true);
    UseDatabase();
}

TableSession::~TableSession() {
    data_.Close();
    connection_.Close();
}

void TableSession::UseDatabase() {
    data_.SetProvider(std::make_shared<TDataSetProvider>(source_));
    fromFile_ = false;
}

void TableSession::Connect(const ConnectionOptions& options) {
    Disconnect();
    connection_.Open(options);
}

void TableSession::Disconnect() {
    data_.Close();
    connection_.Close();
    UseDatabase();
}

void TableSession::LoadPacket(DataPacket packet) {
    Disconnect();
    data_.SetProvider(std::make_shared<PacketProvider>(std::move(packet)));
    fromFile_ = true;
    data_.Open();
}

bool TableSession::Execute(const std::string& sql) {
    data_.Close();
    transaction_.Start(TransactionMode::ReadWrite);
    try {
        bool query = false;
        {
            // As typed: a value that the statement would leave to a parameter would go in as NULL.
            SqlStatement statement{transaction_, sql, kVerbatimSql};
            if (!statement.ParameterNames().empty()) throw Exception{"Запрос с параметрами не может быть выполнен"_cp};
            query = statement.IsQuery();
            if (!query) statement.Execute();
        }
        if (query) {
            transaction_.Rollback();
            source_->SetSql(sql);
            source_->SetTransactionMode(TransactionMode::ReadOnly);
            data_.Open();
        } else {
            transaction_.Commit();
        }
        return query;
    } catch (...) {
        if (transaction_.IsActive()) transaction_.Rollback();
        throw;
    }
}

void TableSession::ApplyChanges() {
    if (fromFile_ || data_.ChangeCount() == 0) return;
    source_->SetTransactionMode(TransactionMode::ReadWrite);
    try {
        data_.ApplyUpdates();
    } catch (...) {
        data_.CancelUpdates();
        source_->SetTransactionMode(TransactionMode::ReadOnly);
        throw;
    }
    source_->SetTransactionMode(TransactionMode::ReadOnly);
}

}  // namespace velmora
